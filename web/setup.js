// The page's set-ups: ?setup= (a script in the runner's format) or
// ?lesson=NAME (a shipped lesson's set-up) taken as if typed; the Pause /
// Resume, Restart and Copy link buttons; Start again after an answer that
// ended the program, with the answers before it.
(function() {
  'use strict';

  var kSetupFile = 'setup.script';  // where the program finds it in its file system
  var kMostSetupBytes = 1 << 20;    // as a set-up file natively
  var kPauseChord = 4, kRestartChord = 5;  // PaceChord::pauseOrResume, PaceChord::restart

  var query = new URLSearchParams(location.search);
  var lesson = query.get('lesson');
  var given = query.has('setup') || query.has('lesson');
  var text = query.has('setup') ? query.get('setup') : null;
  var kept = {startAgain: ''};

  // The address of this page with a set-up (and the seed, if any), other options kept.
  function linkWith(setupText, seed) {
    var params = new URLSearchParams();
    ['pace', 'log', 'log-every'].forEach(function(name) {
      if (query.has(name)) params.set(name, query.get(name));
    });
    if (seed !== null && seed !== undefined) params.set('seed', String(seed));
    params.set('setup', setupText);
    return location.origin + location.pathname + '?' + params.toString();
  }

  function say(message) {
    var status = document.getElementById('status');
    if (status) status.textContent = message;
  }

  window.pageSetup = {
    // Calls start once the set-up is known, or fail with the reason.
    ready: function(start, fail) {
      if (query.has('setup') && query.has('lesson')) return fail('give ?setup= or ?lesson=, not both');
      if (text !== null) {
        if (new TextEncoder().encode(text).length > kMostSetupBytes) {
          return fail('the set-up is longer than ' + kMostSetupBytes + ' bytes');
        }
        return start();
      }
      if (lesson === null) return start();
      // Only a lesson of this server, by a plain name: no path of the address's choosing.
      if (!/^[a-z0-9-]+$/.test(lesson)) return fail('a lesson name is lower-case letters, digits and -');
      fetch('lessons/' + lesson + '.script', {credentials: 'same-origin'}).then(function(response) {
        if (!response.ok) throw new Error('the server answered ' + response.status);
        return response.text();
      }).then(function(body) {
        if (new TextEncoder().encode(body).length > kMostSetupBytes) throw new Error('it is too long');
        text = body;
        start();
      }, function(error) {
        fail('the lesson ' + lesson + ' did not load (' + (error && error.message || error) + ')');
      });
    },
    // The program's command line for the set-up.
    args: function() { return given ? ['--setup', kSetupFile] : []; },
    preRun: function(FS) {
      if (text !== null) FS.writeFile(kSetupFile, text);
    },
    install: function(Module) {
      var pause = document.getElementById('pause');
      var restart = document.getElementById('restart');
      var copy = document.getElementById('copy-link');
      var chord = function(which) {
        if (Module.webPush && !document.body.classList.contains('ended')) {
          Module.webPush(Module.webEvent.chord, which);
        }
        Module.canvas.focus();
      };
      if (pause) pause.addEventListener('click', function() { chord(kPauseChord); });
      // The page may keep a run's rows from being dropped unasked (Module.webMayRestart).
      if (restart) {
        restart.addEventListener('click', function() {
          if (!Module.webMayRestart || Module.webMayRestart()) chord(kRestartChord);
        });
      }
      if (copy) {
        copy.addEventListener('click', function() {
          if (!Module.webRunSetup) return;
          var link = linkWith(Module.webRunSetup(), Module.webRunSeed());
          copy.dataset.link = link;
          if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(link).then(function() { say('Link copied.'); },
                                                     function() { say('Link: ' + link); });
          } else {
            say('Link: ' + link);
          }
        });
      }
      // The button says what a press does: the title says "paused" while paused.
      var onTitle = Module.onTitle;
      Module.onTitle = function(title) {
        onTitle(title);
        if (pause && Module.webPaused) pause.textContent = Module.webPaused() ? 'Resume' : 'Pause';
      };
      var onEnded = Module.onProgramEnded;
      Module.onProgramEnded = function() {
        if (Module.webStartAgainSetup) kept.startAgain = Module.webStartAgainSetup();
        onEnded();
      };
    },
    // After an answer that ended the program, the answers before it; else every question.
    startAgain: function() {
      if (kept.startAgain === '') return location.reload();
      location.href = linkWith(kept.startAgain, query.has('seed') ? query.get('seed') : null);
    },
  };
})();
