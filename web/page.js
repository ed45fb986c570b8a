// Runs one program on its page: the canvas, the transcript of its text lines,
// ?pace=, ?seed=, ?log=1 and ?log-every= as its command line, the files it keeps in the browser's
// storage, and the notice when it ends.
(function() {
  'use strict';
  var body = document.body;
  var program = body.dataset.program;
  var persist = body.dataset.files ? body.dataset.files.split(' ') : [];
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var transcript = document.getElementById('transcript');
  var status = document.getElementById('status');
  var kMostLines = 2000;  // transcript lines kept on the page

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

  function say(text, isError) {
    var line = document.createElement('span');
    line.textContent = text + '\n';
    if (isError) line.className = 'err';
    transcript.appendChild(line);
    while (transcript.childNodes.length > kMostLines) transcript.removeChild(transcript.firstChild);
    transcript.scrollTop = transcript.scrollHeight;
  }

  // Whole-number scale that fits the free space (or the screen in full screen).
  function fit() {
    var full = document.fullscreenElement === stage;
    var width = full ? window.innerWidth : stage.parentElement.clientWidth;
    var height = full ? window.innerHeight : window.innerHeight - 120;
    var scale = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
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
    return args;
  }

  var ended = false;
  function end(code, why) {
    if (ended) return;
    ended = true;
    var text = program + ' has ended' + (why ? ' (' + why + ')' : ' (exit code ' + code + ')');
    status.textContent = text + '.';
    status.dataset.exitCode = String(code);
    body.classList.add('ended');
    document.getElementById('again').hidden = false;
    document.getElementById('again').focus();
  }

  // The runtime ends a finished program by a throw that nobody needs to see.
  window.addEventListener('error', function(e) {
    if (e.error && e.error.name === 'ExitStatus') e.preventDefault();
  });
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', function() {
    fit();
    if (Module.webPush) Module.webPush(6);
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('again').addEventListener('click', function() { location.reload(); });
  document.getElementById('stop').addEventListener('click', function() {
    if (Module.webPush && !ended) Module.webPush(8);
    canvas.focus();
  });

  // The kept files: download, or load one from the computer.
  var download = document.getElementById('download'), upload = document.getElementById('upload');
  if (download) {
    download.addEventListener('click', function() {
      var name = persist[0], bytes = loadStored(name);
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
        store(name, bytes);
        if (Module.calledRun && !ended) Module.FS.writeFile(name, bytes);
        status.textContent = file.name + ' is now ' + name + ' (' + bytes.length +
            ' bytes); the program reads it when a run starts from the file.';
        upload.value = '';
        canvas.focus();
      });
    });
  }

  var Module = window.Module = {
    canvas: canvas,
    thisProgram: program,
    arguments: commandLine(),
    webPersist: persist,
    webStore: store,
    toggleFullscreen: toggleFullscreen,
    print: function(text) { say(text, false); },
    printErr: function(text) { say(text, true); },
    onTitle: function(title) { document.getElementById('title').textContent = title; },
    preRun: [function() {
      persist.forEach(function(name) {
        var bytes = loadStored(name);
        if (bytes) Module.FS.writeFile(name, bytes);
      });
    }],
    onExit: function(code) {
      end(Module.webExitCode !== undefined ? Module.webExitCode : code);
    },
    onAbort: function(what) { end(1, 'stopped by an error: ' + what); },
  };

  fit();
  canvas.focus();
  var script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = function() { end(1, program + '.js could not be loaded'); };
  document.body.appendChild(script);
})();
