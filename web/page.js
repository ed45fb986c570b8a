// Runs one program on its page: the canvas, the transcript of its text lines,
// ?pace=, ?seed=, ?log=1 and ?log-every= as its command line, the answer
// field and the key buttons for a page without a keyboard, the files it keeps
// in the browser's storage, and the notice when it ends.
(function() {
  'use strict';
  var body = document.body;
  var program = body.dataset.program;
  var persist = body.dataset.files ? body.dataset.files.split(' ') : [];
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var transcript = document.getElementById('transcript');
  var status = document.getElementById('status');
  var notice = document.getElementById('notice');
  var hint = document.getElementById('hint');
  var answer = document.getElementById('answer'), answerText = document.getElementById('answer-text');
  var kMostLines = 2000;  // transcript lines kept on the page
  var kServeCommand = 'scripts/web';
  var kServeAddress = 'http://127.0.0.1:8480/';
  var kWideLayout = '(min-width: 980px)';  // style.css: the controls beside the picture
  var kSideWidth = 304;                     // CSS pixels the controls take beside it, gap included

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

  // The picture fits the page's width whole: whole-number scales from 1x up
  // (as far as the height allows), smooth ones below.
  function fit() {
    var full = document.fullscreenElement === stage, scale;
    if (full) {
      scale = Math.min(window.innerWidth / 640, window.innerHeight / 480);
    } else {
      var style = getComputedStyle(body);
      var margins = parseFloat(style.marginLeft) + parseFloat(style.marginRight);
      var width = document.documentElement.clientWidth - margins;
      if (window.matchMedia(kWideLayout).matches) {
        var top = stage.getBoundingClientRect().top + window.scrollY;
        var height = window.innerHeight - top - parseFloat(style.marginBottom);
        scale = Math.max(1, Math.min((width - kSideWidth) / 640, height / 480));
      } else {
        // A phone on its side: the whole picture in the screen's height, down to half size.
        var tall = window.innerHeight - parseFloat(style.marginTop) - parseFloat(style.marginBottom);
        scale = Math.min(1, width / 640, Math.max(0.5, tall / 480));
      }
    }
    if (scale >= 1) scale = Math.floor(scale);
    canvas.classList.toggle('smooth', scale < 1);
    canvas.style.width = 640 * scale + 'px';
    canvas.style.height = 480 * scale + 'px';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().then(function() { canvas.focus(); }, function() {});
    }
  }

  function commandLine() {
    var query = new URLSearchParams(location.search), args = [];
    if (query.has('pace')) args.push('--pace', query.get('pace'));
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    if (query.get('log') === '1') args.push('--log', program + '.csv');  // kept in memory (Module.logText)
    if (query.has('log-every')) args.push('--log-every', query.get('log-every'));
    return window.pageSetup ? args.concat(pageSetup.args()) : args;
  }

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
  // edit as Backspaces and the new characters.
  var typed = '';
  function showAnswer(shown) {
    if (answer.hidden === !shown) return;
    answer.hidden = !shown;
    typed = answerText.value = '';
    if (!shown && document.activeElement === answerText) canvas.focus();
  }

  answerText.addEventListener('input', function() {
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
  function showStep(step) {
    if (!hint || step <= mouseStep) return;
    mouseStep = step;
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

  var record = document.getElementById('record');
  record.checked = query.get('log') === '1';
  // The log is chosen on the command line: a change before the first row starts the program again with it.
  record.addEventListener('change', function() {
    if (rowsSeen > 0 || ended) {
      record.checked = !record.checked;
      status.textContent = 'The log is chosen before the run starts: Start again to change it.';
      return;
    }
    if (record.checked) query.set('log', '1'); else query.delete('log');
    location.search = query.toString();
  });

  function downloadLogPart(part) {
    var texts = logTexts();
    canvas.focus();
    if (!texts.recording) {
      status.textContent = 'No log is recorded: tick Record log before the run starts.';
    } else if (part === 'csv' && texts.csv === '') {
      status.textContent = 'No rows yet: the log begins with the run\'s first row.';
    } else {
      var text = part === 'csv' ? texts.csv : texts.meta;
      saveAs(new Blob([text], {type: part === 'csv' ? 'text/csv' : 'text/plain'}),
             part === 'csv' ? logName : logName + '.meta');
    }
  }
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
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function() {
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
    right.addEventListener('click', function() {
      if (Module.webRightClick && !ended) Module.webRightClick();
      canvas.focus();
    });
  }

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
    onTitle: function(title) { document.getElementById('title').textContent = title; },
    onWaiting: function(waiting) {
      showAnswer(waiting && !ended);
      if (!waiting && pending && pending.read) acceptPending();
    },
    // A tap while a question waits opens the answer field (and the on-screen keyboard).
    onTap: function() {
      if (!answer.hidden) answerText.focus();
    },
    onMouseEvent: function(left, right) {
      if (right) showStep(2);
      else if (left) showStep(1);
    },
    preRun: [function() {
      if (window.pageSetup) pageSetup.preRun(Module.FS);
      watchReads(Module.FS);
      persist.forEach(function(name) {
        var bytes = pending && pending.name === name ? pending.bytes : loadStored(name);
        if (bytes) Module.FS.writeFile(name, bytes);
      });
    }],
    // Every finished row of the log, recorded or not.
    onLogRow: function(row) {
      ++rowsSeen;
      if (rowsSeen === 1) record.disabled = true;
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
