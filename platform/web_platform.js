// The browser side of web_backend.cpp: the canvas, its keys and
// mouse, the clock of the day, the yields, and copies of written files.
// The page (page.js) hands in Module.canvas and the file hooks.
mergeInto(LibraryManager.library, {
  $WebScreen__deps: ['$WebEvent'],
  $WebScreen: {
    kWidth: 640,
    kHeight: 480,
    queue: [],
    listening: false,
    ctx: null,
    image: null,
    sleepWake: null,
    sleepTimer: 0,
    yieldWake: null,
    holdWake: null,
    channel: null,
    mouseX: 0,
    mouseY: 0,
    // Extended keys by KeyboardEvent.key (the keypad without Num Lock reports
    // these too) and the keys of plain codes, from the platform's one table.
    scanCodes: {},
    plainCodes: {},
    readNamedKeys: function() {
      for (var i = 0; i < _web_named_key_count(); ++i) {
        var key = UTF8ToString(_web_named_key(i)), code = _web_named_key_code(i);
        var scan = _web_named_key_scan(i);
        if (scan) WebScreen.scanCodes[key] = scan;
        // No program uses Tab: it moves the focus on to the page's controls;
        // the space bar types a character.
        else if (key !== 'Tab' && key !== ' ') WebScreen.plainCodes[key] = code;
      }
    },
    chords: {ArrowUp: 0, ArrowDown: 1, End: 2, Home: 3},  // faster, slower, full speed, default
    pauseChord: 4,  // PaceChord::pauseOrResume; 5 is restart

    push: function(kind, a, b, c, d) {
      WebScreen.queue.push([kind, a | 0, b | 0, c | 0, d | 0]);
      if (kind === WebEvent.mouse && Module.onMouseEvent) Module.onMouseEvent(c !== 0, d !== 0, a | 0, b | 0);
      WebScreen.wake();
    },
    // A sleeping program comes back at once when an event arrives.
    wake: function() {
      if (!WebScreen.sleepWake) return;
      clearTimeout(WebScreen.sleepTimer);
      WebScreen.sleepTimer = setTimeout(WebScreen.endSleep, 0);
    },
    endSleep: function() {
      var wake = WebScreen.sleepWake;
      WebScreen.sleepWake = null;
      if (wake) wake();
    },
    onKeyDown: function(e) {
      var S = WebScreen, ctrl = e.ctrlKey, alt = e.altKey, key = e.key;
      if (key === 'Enter' && alt) {
        if (!e.repeat && Module.toggleFullscreen) Module.toggleFullscreen();
        e.preventDefault();
        return;
      }
      if (ctrl && !alt && key in S.chords) {
        S.push(WebEvent.chord, S.chords[key]);
        e.preventDefault();
        return;
      }
      if (key === 'Pause' && !ctrl && !alt) {
        if (!e.repeat) S.push(WebEvent.chord, S.pauseChord);
        e.preventDefault();
        return;
      }
      // The browser's own print and reload: the page's Pause and Restart buttons do ours.
      if (ctrl && !alt && (key === 'p' || key === 'P' || key === 'r' || key === 'R')) return;
      if (key in S.plainCodes) {
        S.push(WebEvent.code, S.plainCodes[key]);
      } else if (key in S.scanCodes) {
        S.push(WebEvent.extended, S.scanCodes[key]);
      } else if (ctrl && !alt && /^[a-zA-Z]$/.test(key)) {
        S.push(WebEvent.code, key.toLowerCase().charCodeAt(0) - 96);  // control codes 1..26
      } else if ((!ctrl || alt) && !e.metaKey && Array.from(key).length === 1) {
        S.push(WebEvent.character, key.codePointAt(0));  // Ctrl+Alt is AltGr on many layouts
      } else {
        return;  // dead keys, lone modifiers and the browser's own chords
      }
      e.preventDefault();
    },
    // The program's mouse: where the pointer is, and its buttons.
    mouse: function(clientX, clientY, left, right) {
      var S = WebScreen, r = Module.canvas.getBoundingClientRect();
      if (r.width <= 0 || r.height <= 0) return;
      var x = Math.floor((clientX - r.left) * S.kWidth / r.width);
      var y = Math.floor((clientY - r.top) * S.kHeight / r.height);
      S.mouseX = Math.max(0, Math.min(S.kWidth - 1, x));
      S.mouseY = Math.max(0, Math.min(S.kHeight - 1, y));
      S.push(WebEvent.mouse, S.mouseX, S.mouseY, left ? 1 : 0, right ? 1 : 0);
    },
    // A right click where the mouse last was: the long press and the page's control.
    rightClick: function() {
      var S = WebScreen;
      S.push(WebEvent.mouse, S.mouseX, S.mouseY, 0, 1);
      S.push(WebEvent.mouse, S.mouseX, S.mouseY, 0, 0);
    },
    kLongPressMs: 500,
    kTouchSlop: 10,  // CSS pixels a finger may wander and still tap or long-press
    touch: null,     // the finger on the canvas: where it came down, and what it does
    // A finger is a left button once it moves; a tap is a left click, a
    // press held still a right click.
    onTouch: function(e) {
      var S = WebScreen, t = S.touch;
      if (e.type === 'pointerdown') {
        if (t || !e.isPrimary) return;
        t = S.touch = {id: e.pointerId, x: e.clientX, y: e.clientY, state: 'down', timer: 0};
        S.mouse(t.x, t.y, false, false);
        t.timer = setTimeout(function() {
          if (S.touch !== t || t.state !== 'down') return;
          // The page may keep a still finger a tap (nothing yet for a right click to start).
          if (Module.longPressClicksRight && !Module.longPressClicksRight()) return;
          t.state = 'long';
          S.rightClick();
        }, S.kLongPressMs);
        return;
      }
      if (!t || e.pointerId !== t.id) return;
      if (e.type === 'pointermove') {
        if (t.state === 'down' && Math.hypot(e.clientX - t.x, e.clientY - t.y) > S.kTouchSlop) {
          clearTimeout(t.timer);
          t.state = 'drag';
          S.mouse(t.x, t.y, true, false);
        }
        if (t.state === 'drag') S.mouse(e.clientX, e.clientY, true, false);
        return;
      }
      clearTimeout(t.timer);  // up or cancelled
      if (t.state === 'down' && e.type === 'pointerup') {
        S.mouse(t.x, t.y, true, false);
        S.mouse(t.x, t.y, false, false);
        if (Module.onTap) Module.onTap();
      } else if (t.state === 'drag' && e.type === 'pointerup') {
        S.mouse(e.clientX, e.clientY, false, false);
      } else if (t.state === 'drag') {
        S.push(WebEvent.mouse, S.mouseX, S.mouseY, 0, 0);  // a cancel may carry no place
      }
      S.touch = null;
    },
    onPointer: function(e) {
      var S = WebScreen, canvas = Module.canvas;
      if (e.type === 'pointerdown') {
        canvas.focus();
        if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
      }
      if (e.pointerType === 'touch') {
        S.onTouch(e);
      } else if (e.type !== 'pointercancel') {
        S.mouse(e.clientX, e.clientY, (e.buttons & 1) !== 0, (e.buttons & 2) !== 0);
      }
      // No scrolling, zooming or text selection while a finger or a button is on the picture.
      if (e.type !== 'pointermove' || e.buttons) e.preventDefault();
    },
    listen: function(canvas) {
      var S = WebScreen;
      canvas.addEventListener('keydown', S.onKeyDown);
      ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function(type) {
        canvas.addEventListener(type, S.onPointer);
      });
      canvas.addEventListener('touchstart', function(e) { e.preventDefault(); }, {passive: false});
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      S.channel = new MessageChannel();
      S.channel.port1.onmessage = function() {
        var wake = S.yieldWake;
        S.yieldWake = null;
        if (wake) wake();
      };
      S.listening = true;
    },
  },

  web_open__deps: ['$WebScreen'],
  web_open: function(titlePtr) {
    var S = WebScreen, canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 0;
    canvas.width = S.kWidth;
    canvas.height = S.kHeight;
    S.ctx = canvas.getContext('2d', {alpha: false});
    if (!S.ctx) return 0;
    S.image = S.ctx.createImageData(S.kWidth, S.kHeight);
    if (!Object.keys(S.scanCodes).length) S.readNamedKeys();
    if (!S.listening) S.listen(canvas);
    Module.webPush = S.push;
    Module.webEvent = WebEvent;  // the kinds webPush takes, by name
    // The page's key buttons and answer field press keys through the keyboard's path.
    Module.webKey = function(key, ctrl) {
      S.onKeyDown({key: key, ctrlKey: !!ctrl, altKey: false, metaKey: false, repeat: false,
                   preventDefault: function() {}});
    };
    Module.webRightClick = S.rightClick;
    Module.webRelease = function() {
      var wake = S.holdWake;
      S.holdWake = null;
      Module.webHeld = false;
      if (wake) setTimeout(wake, 0);
    };
    Module.webPresents = 0;
    canvas.focus();
    return 1;
  },

  web_close__deps: ['$WebScreen'],
  web_close: function() {
    WebScreen.queue.length = 0;
  },

  web_next_event__deps: ['$WebScreen'],
  web_next_event: function(fields) {
    var e = WebScreen.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 5; ++i) HEAP32[(fields >> 2) + i] = e[i];
    return 1;
  },

  web_present__deps: ['$WebScreen'],
  web_present: function(rgba) {
    var S = WebScreen;
    S.image.data.set(HEAPU8.subarray(rgba, rgba + S.kWidth * S.kHeight * 4));
    S.ctx.putImageData(S.image, 0, 0);
    if (!Module.webPresents) Module.webFirstPresent = performance.now();
    Module.webPresents = (Module.webPresents || 0) + 1;
  },

  web_set_title: function(titlePtr) {
    var title = UTF8ToString(titlePtr);
    document.title = title;
    if (Module.onTitle) Module.onTitle(title);
  },

  // A note of the program (why a key was refused, the value a prompt took) for the page.
  web_show_note: function(textPtr) {
    var text = UTF8ToString(textPtr);
    if (Module.onProgramNote) Module.onProgramNote(text);
  },

  web_local_time: function(fields) {
    var now = new Date(), base = fields >> 2;
    HEAP32[base] = now.getHours();
    HEAP32[base + 1] = now.getMinutes();
    HEAP32[base + 2] = now.getSeconds();
    HEAP32[base + 3] = Math.floor(now.getMilliseconds() / 10);
  },

  web_set_cursor: function(visible) {
    if (Module.canvas) Module.canvas.style.cursor = visible ? 'default' : 'none';
  },

  web_set_waiting: function(waiting) {
    if (Module.onWaiting) Module.onWaiting(waiting !== 0);
  },

  web_set_question: function(line) {
    if (Module.onQuestion) Module.onQuestion(UTF8ToString(line));
  },

  // Called before the runtime ends: what the page still wants of the program
  // (the log, the picture) it takes in Module.onProgramEnded.
  web_program_ended__deps: ['$WebPicture'],
  web_program_ended: function(code) {
    Module.webExitCode = code;
    if (Module.onProgramEnded) Module.onProgramEnded(code);
  },

  // Module.webPicture(): the visible picture as Print Screen saves it, RGB
  // bytes of 640 x 480 pixels in the standard palette.
  $WebPicture__postset: 'WebPicture.install();',
  $WebPicture: {
    install: function() {
      Module.webPicture = function() {
        var size = WebScreen.kWidth * WebScreen.kHeight, rgb = new Uint8Array(size * 3), colours = [];
        for (var c = 0; c < 16; ++c) colours.push(_web_palette_rgb(c));
        var at = _web_picture(), indices = HEAPU8.subarray(at, at + size);
        for (var i = 0, j = 0; i < size; ++i) {
          var colour = colours[indices[i] & 15];
          rgb[j++] = colour >>> 16 & 255;
          rgb[j++] = colour >>> 8 & 255;
          rgb[j++] = colour & 255;
        }
        return rgb;
      };
    },
  },
  $WebPicture__deps: ['$WebScreen'],

  // Files the page keeps (Module.webPersist) go to its storage when they changed.
  web_sync_files__deps: ['$FS', '$WebScreen'],
  web_sync_files: function() {
    var names = Module.webPersist || [], S = WebScreen;
    S.synced = S.synced || {};
    names.forEach(function(name) {
      var stat;
      try {
        stat = FS.stat(name);
      } catch (e) {
        return;  // not written yet
      }
      var stamp = stat.mtime.getTime() + ':' + stat.size;
      if (S.synced[name] === stamp) return;
      S.synced[name] = stamp;
      if (Module.webStore) Module.webStore(name, FS.readFile(name));
    });
  },

  web_yield__deps: ['$WebScreen'],
  web_yield: function() {
    Asyncify.handleSleep(function(wakeUp) {
      WebScreen.yieldWake = wakeUp;
      WebScreen.channel.port2.postMessage(0);
    });
  },

  web_sleep__deps: ['$WebScreen'],
  web_sleep: function(milliseconds) {
    Asyncify.handleSleep(function(wakeUp) {
      var S = WebScreen;
      S.sleepWake = wakeUp;
      if (S.queue.length) milliseconds = 0;
      S.sleepTimer = setTimeout(S.endSleep, milliseconds);
    });
  },

  web_hold__deps: ['$WebScreen'],
  web_hold: function() {
    Asyncify.handleSleep(function(wakeUp) {
      WebScreen.holdWake = wakeUp;
      Module.webHeld = true;
    });
  },

  // The observables log for the page. Every finished row goes to
  // Module.onLogRow(row) whether or not a log is recorded (?log=1 records one);
  // Module.logText(), Module.logMetadata() and Module.logHeader() give the CSV
  // so far (as the native program writes it), its .meta lines and the header row.
  $WebLog__postset: 'WebLog.install();',
  $WebLog: {
    install: function() {
      Module.logText = function() { return UTF8ToString(_platform_log_csv()); };
      Module.logMetadata = function() { return UTF8ToString(_platform_log_meta()); };
      Module.logHeader = function() { return UTF8ToString(_platform_log_header()); };
      Module.logRecording = function() { return _platform_log_recording() !== 0; };
      // The run's set-up and seed for the page (web/setup.js), whether it is paused,
      // and whether the run proper has begun.
      Module.webRunSetup = function() { return UTF8ToString(_web_run_setup()); };
      Module.webStartAgainSetup = function() { return UTF8ToString(_web_start_again_setup()); };
      Module.webRunSeed = function() { return _web_run_seed(); };
      Module.webPaused = function() { return _web_paused() !== 0; };
      Module.webRunStarted = function() { return _web_run_started() !== 0; };
    },
  },
  web_log_row__deps: ['$WebLog'],
  web_log_row: function(text, length) {
    if (Module.onLogRow) Module.onLogRow(UTF8ToString(text, length));
  },
});
