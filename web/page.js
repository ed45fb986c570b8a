// Runs one program on its page: the canvas, the transcript of its text lines,
// ?pace=, ?seed= and ?log-every= as its command line (the log is always kept
// in memory), the answer field with the question above it and the key buttons
// for a page without a keyboard, the files it keeps in the browser's storage,
// and the notice when it ends.
(function() {
  'use strict';
  var body = document.body;
  var program = body.dataset.program;
  var persist = body.dataset.files ? body.dataset.files.split(' ') : [];
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var area = document.getElementById('program');  // what full screen shows
  var transcript = document.getElementById('transcript');
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var hint = document.getElementById('hint');
  var answer = document.getElementById('answer'), answerText = document.getElementById('answer-text');
  var question = document.getElementById('question');
  // Characters an answer can hold: the program's line, within the key queue's room.
  var kAnswerRoom = Number(body.dataset.answerRoom) || 79;
  answerText.maxLength = kAnswerRoom;
  var kMostLines = 2000;  // transcript lines kept on the page
  var kServeCommand = 'scripts/web';
  var kServeAddress = 'http://127.0.0.1:8480/';
  var kWideLayout = '(min-width: 980px)';  // style.css: the controls beside the picture
  var kPhoneSideways = '(max-width: 979px) and (orientation: landscape)';  // style.css: likewise
  var kSideWidth = 304;                     // CSS pixels the controls take beside it, gap included
  var kPhoneSideWidth = 224;                // likewise on a phone on its side
  var kSharpFrom = 2;  // whole-number scales from here up; below, the picture fills smoothly

  function storageKey(name) { return 'statmech-demos/' + name; }

  function loadStored(name) {
    var text = null;
    try {
      text = localStorage.getItem(storageKey(name));
    } catch (e) {}
    if (text === null) return null;
    var raw = atob(text), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  function store(name, bytes) {
    var raw = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    try {
      localStorage.setItem(storageKey(name), btoa(raw));
    } catch (e) {
      say(name + ' could not be kept in the browser: ' + e.message, true);
    }
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  function say(text, isError) {
    var line = document.createElement('span');
    line.textContent = text + '\n';
    if (isError) line.className = 'err';
    transcript.appendChild(line);
    while (transcript.childNodes.length > kMostLines) transcript.removeChild(transcript.firstChild);
    transcript.scrollTop = transcript.scrollHeight;
  }

  // A notice on the page, over the place of the picture, for a program that cannot start.
  function tell(lines) {
    notice.textContent = '';
    lines.forEach(function(text) {
      var p = document.createElement('p');
      p.textContent = text;
      notice.appendChild(p);
    });
    var command = document.createElement('pre');
    command.textContent = kServeCommand;
    notice.insertBefore(command, notice.childNodes[1] || null);
    notice.hidden = false;
  }

  // The picture fills the room it has: the page's width, and beside the
  // controls the height below what is above it (in full screen, the screen's).
  // Whole-number scales keep sharp pixels from 2x up; below they would leave
  // it at 1x, so it is scaled smoothly.
  function fit() {
    var full = document.fullscreenElement === area, scale;
    var wide = window.matchMedia(kWideLayout).matches, sideways = window.matchMedia(kPhoneSideways).matches;
    var beside = wide || sideways;
    var style = getComputedStyle(full ? area : body);
    var margins = parseFloat(style.marginLeft) + parseFloat(style.marginRight) +
                  (full ? parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) : 0);
    var width = (full ? window.innerWidth : document.documentElement.clientWidth) - margins;
    if (beside) width -= wide ? kSideWidth : kPhoneSideWidth;
    var height = Infinity;
    if (beside || full) {
      var top = full ? stage.getBoundingClientRect().top : stage.getBoundingClientRect().top + window.scrollY;
      height = window.innerHeight - top - parseFloat(style.marginBottom) - (full ? parseFloat(style.paddingBottom) : 0);
    }
    scale = Math.max(0.25, Math.min(width / 640, height / 480));
    if (!full && !beside) scale = Math.min(scale, Math.max(1, Math.floor(scale)));
    if (scale >= kSharpFrom) scale = Math.floor(scale);
    canvas.classList.toggle('smooth', scale !== Math.floor(scale));
    canvas.style.width = Math.floor(640 * scale) + 'px';
    canvas.style.height = Math.floor(480 * scale) + 'px';
  }

  // Full screen holds the whole program: picture, question, field, keys and panel.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (area.requestFullscreen) {
      area.requestFullscreen().then(function() { canvas.focus(); }, function() {});
    }
  }

  function commandLine() {
    var query = new URLSearchParams(location.search), args = [];
    if (query.has('pace')) args.push('--pace', query.get('pace'));
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    args.push('--log', program + '.csv');  // kept in memory (Module.logText), thinned as it grows
    if (query.has('log-every')) args.push('--log-every', query.get('log-every'));
    return window.pageSetup ? args.concat(pageSetup.args()) : args;
  }

  var kNoteMs = 5000;  // a program's note stays highlighted this long
  var noteTimer = 0;
  var ended = false;
  function end(code, why) {
    if (ended) return;
    ended = true;
    var text = program + ' has ended' + (why ? ' (' + why + ')' : ' (exit code ' + code + ')');
    status.textContent = text + '.';
    status.dataset.exitCode = String(code);
    body.classList.add('ended');
    showAnswer(false);
    if (pending && code !== 0) refusePending();
    document.getElementById('again').hidden = false;
    document.getElementById('again').focus();
  }

  // ---- keys without a keyboard ----------------------------------------------

  function press(key, ctrl) {
    if (!ctrl) lastKey = key;
    if (Module.webKey && !ended) Module.webKey(key, ctrl);
  }

  // The buttons under the picture and the list of keys, from the program's table.
  function buildKeys() {
    var table = (window.kProgramKeys || {})[program] || [];
    var row = document.getElementById('keys'), list = document.getElementById('keylist');
    table.forEach(function(entry) {
      var button = document.createElement('button');
      button.type = 'button';
      button.className = 'key';
      button.dataset.key = (entry.ctrl ? 'Ctrl+' : '') + entry.key;
      button.title = entry.face + ': ' + entry.says;
      var face = document.createElement('span');
      face.className = 'face';
      face.textContent = entry.face;
      var says = document.createElement('span');
      says.className = 'says';
      says.textContent = entry.says;
      button.append(face, says);
      button.addEventListener('click', function() {
        press(entry.key, entry.ctrl);
        canvas.focus();
      });
      if (row) row.appendChild(button);
      if (list) {
        var term = document.createElement('dt'), meaning = document.createElement('dd');
        term.textContent = entry.face;
        meaning.textContent = entry.says;
        list.append(term, meaning);
      }
    });
  }

  // The answer field: what is typed there reaches the program as keys, an
  // edit as Backspaces and the new characters; no more than the program can
  // take, so a huge paste costs nothing.
  var typed = '';
  function showAnswer(shown) {
    if (answer.hidden === !shown) return;
    answer.hidden = !shown;
    typed = answerText.value = '';
    if (!shown) question.textContent = '';
    if (!shown && document.activeElement === answerText) canvas.focus();
  }

  // The question line the program waits on, as page text above the field; a
  // program that asks inside its picture is named by the key that asked.
  var lastKey = null;
  function showQuestion(line) {
    if (!line) {
      var table = (window.kProgramKeys || {})[program] || [];
      var entry = table.filter(function(k) { return !k.ctrl && k.key === lastKey; })[0];
      line = entry ? entry.face + ': ' + entry.says : '';
    }
    question.textContent = line;
  }
  canvas.addEventListener('keydown', function(e) { lastKey = e.key; });

  // With an on-screen keyboard up, the question and the field stay in what is left of the screen.
  function keepAnswerInView() {
    if (document.activeElement !== answerText || answer.hidden) return;
    var view = window.visualViewport, r = answer.getBoundingClientRect();
    var top = view ? view.offsetTop : 0, bottom = top + (view ? view.height : window.innerHeight);
    if (r.bottom > bottom) window.scrollBy(0, r.bottom - bottom);
    else if (r.top < top) window.scrollBy(0, r.top - top);
  }
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', keepAnswerInView);
    window.visualViewport.addEventListener('scroll', keepAnswerInView);
  }
  answerText.addEventListener('focus', function() { setTimeout(keepAnswerInView, 0); });

  answerText.addEventListener('input', function() {
    if (answerText.value.length > kAnswerRoom) answerText.value = answerText.value.slice(0, kAnswerRoom);
    var now = Array.from(answerText.value), before = Array.from(typed), same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) ++same;
    for (var i = same; i < before.length; ++i) press('Backspace');
    for (var j = same; j < now.length; ++j) press(now[j]);
    typed = answerText.value;
  });
  answerText.addEventListener('keydown', function(e) {
    if (e.ctrlKey && /^(ArrowUp|ArrowDown|End|Home)$/.test(e.key)) {
      press(e.key, true);  // the pace chords work here too
      e.preventDefault();
    } else if (e.key === 'Enter' || e.key === 'Escape' || (e.key === 'Backspace' && answerText.value === '')) {
      press(e.key);
      typed = answerText.value = '';
      e.preventDefault();
    }
  });
  // An on-screen keyboard may end the line as a submit, without a key.
  answer.addEventListener('submit', function(e) {
    e.preventDefault();
    press('Enter');
    typed = answerText.value = '';
  });

  // ---- the three mouse steps of a set-up on the page ------------------------

  var mouseStep = 0;  // 0 before the first press, 1 placing, 2 running
  // What the page sees of the set-up: the box's half-size in screen pixels
  // once dragged out, and whether a press came inside it (which places a disk).
  var kCentreX = 320, kCentreY = 240;
  var setUp = {left: false, boxHalf: 0, diskInside: false, x: kCentreX, y: kCentreY};
  function watchSetUp(left, right, x, y) {
    var half = Math.max(Math.abs(x - kCentreX), Math.abs(y - kCentreY));
    if (left && !setUp.left && setUp.boxHalf > 0 && half < setUp.boxHalf) setUp.diskInside = true;
    if (!left && setUp.left && setUp.boxHalf === 0 && half >= 2) setUp.boxHalf = half;
    setUp.left = left;
    setUp.x = x;
    setUp.y = y;
  }
  function showStep(step) {
    if (!hint || step <= mouseStep) return;
    mouseStep = step;
    if (step >= 2 && pointer) pointer.hidden = true;  // the run has no pointer of the keys
    hint.querySelectorAll('[data-step]').forEach(function(line) {
      line.classList.toggle('now', Number(line.dataset.step) === step);
      line.classList.toggle('done', Number(line.dataset.step) < step);
    });
  }

  // ---- the kept files ------------------------------------------------------

  // A file loaded from the computer waits in the program's file system; it
  // replaces the kept one once the program has read it and runs.
  var pending = null;  // {name, bytes, from, read}

  function acceptPending() {
    store(pending.name, pending.bytes);
    status.textContent = pending.from + ' is now the kept ' + pending.name + '.';
    pending = null;
  }

  function refusePending() {
    say(pending.from + ' was not taken; the kept ' + pending.name + ' is unchanged.', true);
    pending = null;
  }

  var download = document.getElementById('download'), upload = document.getElementById('upload');
  if (download) {
    download.addEventListener('click', function() {
      var name = persist[0], bytes = loadStored(name);
      canvas.focus();
      if (!bytes) {
        status.textContent = 'No ' + name + ' yet: the program writes it when asked at the end of a run.';
        return;
      }
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = name;
      link.click();
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
    });
    upload.addEventListener('change', function() {
      var file = upload.files[0], name = persist[0];
      if (!file) return;
      file.arrayBuffer().then(function(buffer) {
        var bytes = new Uint8Array(buffer);
        pending = {name: name, bytes: bytes, from: file.name, read: false};
        if (Module.calledRun && !ended) Module.FS.writeFile(name, bytes);
        status.textContent = file.name + ' is loaded as ' + name + ' (' + bytes.length +
            ' bytes); the program reads it when a run starts from the file, and then it is kept.';
        upload.value = '';
        canvas.focus();
      });
    });
  }

  // The program read a kept file.
  function watchReads(FS) {
    var open = FS.open;
    FS.open = function(path, flags) {
      var stream = open.apply(this, arguments);
      var readOnly = typeof flags === 'number' ? (flags & 3) === 0 : flags === 'r';  // O_ACCMODE
      if (pending && readOnly && typeof path === 'string' && path.split('/').pop() === pending.name) {
        pending.read = true;
      }
      return stream;
    };
  }

  // ---- the log, the live panel and the picture ------------------------------

  var query = new URLSearchParams(location.search);
  var panel = query.get('panel') === '0' || !window.makeLivePanel ? null :
      window.makeLivePanel(document.getElementById('panels-live'), program);
  var logName = program + '.csv';  // as the command line names it (the rows stay in memory)
  var kept = null;    // the log's texts and the picture, taken as the program ends
  var rowsSeen = 0;
  var rowsSaved = 0;  // rows in the last downloaded log: a page with more asks before it goes

  function saveAs(blob, name) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
  }

  function logTexts() {
    if (kept) return kept;
    if (!Module.logText) return {csv: '', meta: '', recording: false};
    return {csv: Module.logText(), meta: Module.logMetadata(), recording: Module.logRecording()};
  }

  // As Print Screen names its files natively: screen-YYYYMMDD-HHMMSS.png.
  function pictureName() {
    var now = new Date(), two = function(n) { return String(n).padStart(2, '0'); };
    return 'screen-' + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + '-' +
           two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds()) + '.png';
  }

  function downloadLogPart(part) {
    var texts = logTexts();
    canvas.focus();
    if (!texts.recording) {
      status.textContent = 'No log is recorded.';
    } else if (part === 'csv' && texts.csv === '') {
      status.textContent = 'No rows yet: the log begins with the run\'s first row.';
    } else {
      var text = part === 'csv' ? texts.csv : texts.meta;
      if (part === 'csv') rowsSaved = rowsSeen;
      saveAs(new Blob([text], {type: part === 'csv' ? 'text/csv' : 'text/plain'}),
             part === 'csv' ? logName : logName + '.meta');
    }
  }
  // A recorded run not yet downloaded is not dropped without a question.
  window.addEventListener('beforeunload', function(e) {
    if (rowsSeen <= rowsSaved) return;
    e.preventDefault();
    e.returnValue = '';
  });
  document.getElementById('download-log').addEventListener('click', function() { downloadLogPart('csv'); });
  document.getElementById('download-meta').addEventListener('click', function() { downloadLogPart('meta'); });

  document.getElementById('save-picture').addEventListener('click', function() {
    var rgb = kept ? kept.picture : Module.webPicture && Module.webPresents ? Module.webPicture() : null;
    canvas.focus();
    if (!rgb) {
      status.textContent = 'No picture yet.';
      return;
    }
    window.encodePng(rgb, 640, 480).then(function(blob) { saveAs(blob, pictureName()); });
  });

  // ---- page controls -------------------------------------------------------

  // The runtime ends a finished program by a throw that nobody needs to see.
  window.addEventListener('error', function(e) {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('resize', function() {
    fit();
    keepAnswerInView();
  });
  document.addEventListener('fullscreenchange', function() {
    body.classList.toggle('full', document.fullscreenElement === area);
    document.getElementById('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
    if (Module.webPush) Module.webPush(Module.webEvent.redraw);
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('again').addEventListener('click', function() {
    if (window.pageSetup) pageSetup.startAgain(); else location.reload();
  });
  document.getElementById('stop').addEventListener('click', function() {
    if (Module.webPush && !ended) Module.webPush(Module.webEvent.quit);
    canvas.focus();
  });
  var right = document.getElementById('right');
  if (right) {
    // A finger has no right button to name; a mouse has.
    var touchScreen = window.matchMedia('(pointer: coarse)').matches;
    right.textContent = touchScreen ? 'Start the run' : 'Start the run (right button)';
    right.addEventListener('click', function() {
      if (Module.webRightClick && !ended) Module.webRightClick();
      canvas.focus();
    });
  }

  // On a phone the charts come up under (or beside) the picture, the rest after them.
  var swap = document.getElementById('swap');
  swap.addEventListener('click', function() {
    var up = !body.classList.contains('charts-up');
    body.classList.toggle('charts-up', up);
    swap.setAttribute('aria-pressed', String(up));
    swap.textContent = up ? 'Charts back under the controls' : 'Charts by the picture';
    fit();
    // The picture stays where the eye is, the charts come up under it.
    window.scrollTo(0, area.getBoundingClientRect().top + window.scrollY);
  });

  // ensembox's set-up by keyboard: the arrows move the pointer (Shift: ten
  // pixels), the space bar held is the left button, Enter the right one.
  var pointer = document.getElementById('pointer');
  var kPointerStep = 1, kPointerBigStep = 10;  // screen pixels
  var pointerKeys = {ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1]};
  var spaceDown = false;
  function pushPointer(left, rightButton) {
    Module.webPush(Module.webEvent.mouse, setUp.x, setUp.y, left ? 1 : 0, rightButton ? 1 : 0);
    if (pointer) {
      pointer.hidden = false;
      pointer.style.left = (setUp.x + 0.5) / 640 * 100 + '%';
      pointer.style.top = (setUp.y + 0.5) / 480 * 100 + '%';
    }
  }
  function settingUpByKeys(e) {
    return pointer && mouseStep < 2 && !ended && Module.webPush && !e.ctrlKey && !e.altKey && !e.metaKey;
  }
  canvas.addEventListener('keydown', function(e) {
    if (!settingUpByKeys(e)) return;
    var step = pointerKeys[e.key];
    if (step) {
      var size = e.shiftKey ? kPointerBigStep : kPointerStep;
      setUp.x = Math.max(0, Math.min(639, setUp.x + step[0] * size));
      setUp.y = Math.max(0, Math.min(479, setUp.y + step[1] * size));
      pushPointer(spaceDown, false);
    } else if (e.key === ' ') {
      if (!spaceDown) pushPointer(spaceDown = true, false);
    } else if (e.key === 'Enter') {
      if (!e.repeat) {
        pushPointer(false, true);
        pushPointer(false, false);
      }
    } else {
      return;
    }
    e.preventDefault();
    e.stopImmediatePropagation();
  });
  canvas.addEventListener('keyup', function(e) {
    if (e.key === ' ' && spaceDown) {
      spaceDown = false;
      pushPointer(false, false);
    }
  });

  var Module = window.Module = {
    canvas: canvas,
    thisProgram: program,
    arguments: commandLine(),
    webPersist: persist,
    // Files the program wrote; a loaded file it has not read yet is not kept.
    webStore: function(name, bytes) {
      if (pending && pending.name === name) {
        if (sameBytes(bytes, pending.bytes)) return;
        pending = null;
      }
      store(name, bytes);
    },
    toggleFullscreen: toggleFullscreen,
    print: function(text) { say(text, false); },
    printErr: function(text) { say(text, true); },
    onTitle: function(title) {
      document.getElementById('title').textContent = title;
      canvas.setAttribute('aria-label', program + ' picture: ' + title);
      // A set-up in the address (a lesson) may have started the run without the page's mouse.
      if (mouseStep < 2 && Module.webRunStarted && Module.webRunStarted()) showStep(2);
    },
    onQuestion: showQuestion,
    // A note of the program (a refused key, the value just taken): in the panel for a while.
    onProgramNote: function(text) {
      var note = document.getElementById('note');
      note.textContent = text;
      note.hidden = false;
      note.classList.add('fresh');
      clearTimeout(noteTimer);
      noteTimer = setTimeout(function() { note.classList.remove('fresh'); }, kNoteMs);
    },
    onWaiting: function(waiting) {
      showAnswer(waiting && !ended);
      if (!waiting && pending && pending.read) acceptPending();
    },
    // A tap while a question waits opens the answer field (and the on-screen keyboard).
    onTap: function() {
      if (!answer.hidden) answerText.focus();
    },
    onMouseEvent: function(left, right, x, y) {
      watchSetUp(left, right, x, y);
      if (right) showStep(2);
      else if (left) showStep(1);
    },
    // A still finger starts the run only once a disk is placed; before, it is a tap.
    longPressClicksRight: function() { return !right || mouseStep >= 2 || setUp.diskInside; },
    preRun: [function() {
      if (window.pageSetup) pageSetup.preRun(Module.FS);
      watchReads(Module.FS);
      persist.forEach(function(name) {
        var bytes = pending && pending.name === name ? pending.bytes : loadStored(name);
        if (bytes) Module.FS.writeFile(name, bytes);
      });
    }],
    // A restart starts the log afresh: rows not downloaded go only when the user says so.
    webMayRestart: function() {
      if (rowsSeen > rowsSaved &&
          !window.confirm('The log has rows not downloaded; a restart drops them. Restart anyway?'))
        return false;
      rowsSaved = rowsSeen;
      return true;
    },
    // Every finished row of the log, recorded or not.
    onLogRow: function(row) {
      ++rowsSeen;
      if (panel) panel.take(row, Module.logHeader);
    },
    // What the page offers after the end is taken before the runtime goes:
    // its exit handlers free the log's memory.
    onProgramEnded: function() {
      var texts = logTexts();
      kept = {csv: texts.csv, meta: texts.meta, recording: texts.recording,
              picture: Module.webPresents ? Module.webPicture() : null};
      Module.logText = function() { return kept.csv; };
      Module.logMetadata = function() { return kept.meta; };
      Module.logRecording = function() { return kept.recording; };
    },
    onExit: function(code) {
      end(Module.webExitCode !== undefined ? Module.webExitCode : code);
    },
    // The .wasm fetched here, so that a failure to load it is told on the page.
    instantiateWasm: function(imports, receive) {
      var file = program + '.wasm';
      fetch(file, {credentials: 'same-origin'}).then(function(response) {
        if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
        if (WebAssembly.instantiateStreaming && response.headers.get('Content-Type') === 'application/wasm') {
          return WebAssembly.instantiateStreaming(response, imports);
        }
        return response.arrayBuffer().then(function(bytes) { return WebAssembly.instantiate(bytes, imports); });
      }).then(function(result) {
        receive(result.instance, result.module);
      }, function(error) {
        cannotStart(file + ' did not load (' + (error && error.message || error) + ')');
      });
      return {};
    },
    onAbort: function(what) {
      if (!Module.webPresents) cannotStart(program + ' stopped before its first picture (' + what + ')');
      end(1, 'stopped by an error: ' + what);
    },
  };

  if (window.pageSetup) pageSetup.install(Module);

  function cannotStart(why) {
    tell([program + ' could not start: ' + why + '.',
          'The programs need a web server. In the project\'s folder run the command above ' +
              'and open the address it prints (' + kServeAddress + ').']);
    end(1, why);
  }

  buildKeys();
  fit();
  canvas.focus();
  if (location.protocol === 'file:') {
    tell([program + ' needs a web server: a page opened from the disk cannot load the program.',
          'In the project\'s folder run the command above, then open ' + kServeAddress +
              program + '.html in the browser.']);
    end(1, 'no web server');
    return;
  }
  var script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = function() { cannotStart(program + '.js did not load'); };
  if (!window.pageSetup) return document.body.appendChild(script);
  pageSetup.ready(function() { document.body.appendChild(script); }, cannotStart);
})();
