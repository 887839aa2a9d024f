// The page around the game: checks what the browser must offer, fits the 896 x 768 canvas
// into the window (the program gives the canvas as many pixels as it shows screen pixels,
// draws the game into them and maps the pointer back), starts the program with the pictures
// index.html chose and says what happened when it cannot start, fails or ends.
'use strict';
performance.mark('tav-page');
(function () {
  var WIDTH = 896, HEIGHT = 768;
  var canvas = window.tavCanvas;  // made by index.html, WebGL already asked for
  var stage = document.getElementById('stage');
  var message = document.getElementById('message');
  stage.insertBefore(canvas, message);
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
  fit();
  // The program sizes the canvas's pixels (its shown size times devicePixelRatio) when the
  // window says resize, after fit. Full screen and a change of density (zoom, a screen of
  // another density) need not come with one, so they are announced as one.
  function resized() { window.dispatchEvent(new Event('resize')); }
  document.addEventListener('fullscreenchange', resized);
  (function followDensity() {
    if (!window.matchMedia) return;
    var query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
    var changed = function () {
      query.removeEventListener('change', changed);
      resized();
      followDensity();
    };
    query.addEventListener('change', changed);
  })();

  document.getElementById('fullscreen').addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(function () {});
    canvas.focus();
  });
  // The right button is the game's; the browser's menu would cover the board.
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // The context index.html asked for, the one the program takes.
  function webglWorks() {
    try {
      return !!(window.WebGLRenderingContext &&
                canvas.getContext('webgl', window.tavWebGLAttributes));
    } catch (e) {
      return false;
    }
  }

  // The program is fetched and compiled while the rest loads (the page also asks for it
  // first thing, index.html); the program's script then only instantiates it.
  var compiled = null;
  if (typeof WebAssembly === 'object' && typeof WebAssembly.compile === 'function') {
    var wasm = function () { return fetch('tavrimo.wasm', { credentials: 'same-origin' }); };
    var whole = function (response) {
      if (!response.ok) throw new Error('tavrimo.wasm: ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    };
    // Streaming compilation needs the host to name the type application/wasm; without it,
    // the whole file is compiled once fetched.
    compiled = WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(wasm()).catch(function () { return wasm().then(whole); })
      : wasm().then(whole);
    // A failure is reported when the program asks for it.
    compiled.then(function () { performance.mark('tav-compiled'); }, function () {});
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

  function notLoaded(what) {
    if (stopped) return;
    say('The game could not be loaded: ' + (what || 'a file failed to load') +
        '. Reload the page to try again.');
  }
  window.addEventListener('error', function (event) { notLoaded(event.message); });
  // A data package's script that downloads with fetch() (Emscripten 3.1.69's, on Debian 13)
  // leaves a failed download as a promise rejected with nobody to handle it, where one that
  // downloads with XMLHttpRequest (3.1.6's, on Debian 12) throws.
  window.addEventListener('unhandledrejection', function (event) {
    var reason = event.reason;
    notLoaded(reason && reason.message ? reason.message : String(reason));
  });

  window.Module = {
    canvas: canvas,
    tavPlayerFiles: window.tavPlayerFiles,
    tavPictures: window.tavPictures,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); errors.push(text); },
    // No setStatus: given one, the program's script would start main() a timer's tick later,
    // to show its "Running..." first. The page says "Loading…" until the first frame, and
    // nothing else on it changes meanwhile: each change is a new picture of the page for the
    // browser to make, beside its work for the game's first frame.
    instantiateWasm: function (imports, done) {
      performance.mark('tav-script-run');
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          performance.mark('tav-instantiated');
          done(instance, module);
        });
      }).catch(function (e) {
        if (!stopped) say('The game could not be loaded: ' + e.message + '. Reload the page to try again.');
      });
      return {};
    },
    onAbort: function (what) {
      if (!stopped) say('The game stopped: ' + (errors.length ? errors.join(' ') : what) +
                        '. Reload the page to try again.');
    },
    // Called by the program (platform/web/browser_loop.cpp).
    tavFirstFrame: function () {
      window.tavFirstFrameMs = performance.now();
      status.textContent = '';
      keepOffline();
    },
    tavNameEntered: function () { keepPlayerFiles(); },
    tavFailed: function () {
      say('The game could not start: ' + errors.join(' '));
    },
    tavEnded: function () {
      if (document.fullscreenElement) document.exitFullscreen();
      say('The game has ended; your scores are kept in this browser.', true);
    }
  };

  // The program, which fetches the pictures of the density index.html chose (pre.js).
  var script = document.createElement('script');
  script.src = 'tavrimo.js';
  script.onerror = function () {
    say('The game could not be loaded: tavrimo.js is missing. Reload the page to try again.');
  };
  document.body.appendChild(script);

  // The table and the volume are kept in the site's IndexedDB, which a browser may clear to
  // make room, or after some days without a visit. Once the player has put a name in the
  // table, something they chose to keep, the browser is asked to keep the site's storage:
  // once a visit at most, and not when it keeps it already. Where it says no, or cannot be
  // asked, the files are kept as before; the game knows nothing of the answer.
  var keepAsked = false;
  function keepPlayerFiles() {
    if (keepAsked) return;
    keepAsked = true;
    var storage = navigator.storage;
    if (!storage || typeof storage.persist !== 'function') return;
    Promise.resolve().then(function () {
      return typeof storage.persisted === 'function' ? storage.persisted() : false;
    }).then(function (kept) {
      return kept || storage.persist();
    }).catch(function (e) {
      console.warn('player files: the browser could not be asked to keep them: ' + e);
    });
  }

  // The offline copy is set up once the game shows, so that it never competes with the start;
  // its worker takes the files this visit fetched from the browser's cache. Every visit asks
  // for a new version at once, rather than when the browser next thinks of it; offline the
  // question fails quietly and the cached copy plays.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js?density=' + window.tavPictures.density).then(function (registration) {
      // A new version's worker that has installed takes over at once (sw.js), but the browser
      // can leave it waiting: a second after its install, and at once for one found waiting,
      // it is asked again, once a second for as long as it waits (at most a minute).
      var asked = 0;
      function askToTakeOver() {
        var waiting = registration.waiting;
        if (!waiting || asked++ >= 60) return;
        waiting.postMessage('take-over');
        setTimeout(askToTakeOver, 1000);
      }
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed') setTimeout(askToTakeOver, 1000);
        });
      });
      askToTakeOver();
      return registration.update().catch(function () {});
    }).catch(function (e) {
      console.warn('offline copy unavailable: ' + e);
    });
  }
})();
