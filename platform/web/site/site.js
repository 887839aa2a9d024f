// The page around the game: checks what the browser must offer, fits the 896 x 768 canvas
// into the window (the game maps the pointer through the canvas's shown size), starts the
// program and says what happened when it cannot start, fails or ends.
'use strict';
(function () {
  var WIDTH = 896, HEIGHT = 768;
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var message = document.getElementById('message');
  var status = document.getElementById('status');
  var header = document.querySelector('header');
  var errors = [];
  var stopped = false;

  function say(text, withRestart) {
    stopped = true;
    message.textContent = '';
    var line = document.createElement('p');
    line.textContent = text;
    message.appendChild(line);
    if (withRestart) {
      var again = document.createElement('button');
      again.type = 'button';
      again.id = 'restart';
      again.textContent = 'Play again';
      again.addEventListener('click', function () { location.reload(); });
      message.appendChild(again);
    }
    message.hidden = false;
    status.textContent = '';
  }

  // The largest size with the game's aspect that fits the window (or the screen in full
  // screen), never larger than the game's own.
  function fit() {
    var full = document.fullscreenElement === stage;
    var roomW = full ? stage.clientWidth : document.documentElement.clientWidth;
    var roomH = full ? stage.clientHeight : window.innerHeight - header.offsetHeight;
    var scale = Math.min(roomW / WIDTH, roomH / HEIGHT);
    if (!full) scale = Math.min(scale, 1);
    scale = Math.max(scale, 0.1);
    canvas.style.width = Math.floor(WIDTH * scale) + 'px';
    canvas.style.height = Math.floor(HEIGHT * scale) + 'px';
    if (!full) stage.style.height = Math.floor(HEIGHT * scale) + 'px';
    else stage.style.height = '';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  document.getElementById('fullscreen').addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    canvas.focus();
  });
  // The right button is the game's; the browser's menu would cover the board.
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  function webglWorks() {
    try {
      var probe = document.createElement('canvas');
      return !!(window.WebGLRenderingContext &&
                (probe.getContext('webgl') || probe.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run WebAssembly, which the game needs. ' +
        'A current Firefox, Chrome, Edge or Safari can.');
    return;
  }
  if (!webglWorks()) {
    say('This browser offers no WebGL, which the game draws with. ' +
        'Turn on hardware acceleration, or try another browser.');
    return;
  }

  window.addEventListener('error', function (event) {
    if (stopped) return;
    say('The game could not be loaded: ' + (event.message || 'a file failed to load') +
        '. Reload the page to try again.');
  });

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); errors.push(text); },
    setStatus: function (text) { if (!stopped) status.textContent = text; },
    monitorRunDependencies: function (left) {
      if (!stopped) status.textContent = left ? 'Loading…' : '';
    },
    onAbort: function (what) {
      if (!stopped) say('The game stopped: ' + (errors.length ? errors.join(' ') : what) +
                        '. Reload the page to try again.');
    },
    // Called by the program (main_web.cpp).
    tavFirstFrame: function () {
      window.tavFirstFrameMs = performance.now();
      status.textContent = '';
    },
    tavFailed: function () {
      say('The game could not start: ' + errors.join(' '));
    },
    tavEnded: function () {
      if (document.fullscreenElement) document.exitFullscreen();
      say('The game has ended; your scores are kept in this browser.', true);
    }
  };

  var script = document.createElement('script');
  script.src = 'tavrimo.js';
  script.onerror = function () {
    say('The game could not be loaded: tavrimo.js is missing. Reload the page to try again.');
  };
  document.body.appendChild(script);

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    // Every visit asks for a new version at once, rather than when the browser next thinks
    // of it; offline the question fails quietly and the cached copy plays.
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      return registration.update().catch(function () {});
    }).catch(function (e) {
      console.warn('offline copy unavailable: ' + e);
    });
  }
})();
