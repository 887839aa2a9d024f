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

  // The page's icons are named once the game's first frame has shown (or the page has said
  // why it cannot), not in the head: a browser fetches them at once, and on a slow line their
  // 7 kB would share it with the program and the pictures the first frame waits for.
  var iconsNamed = false;
  function nameIcons() {
    if (iconsNamed) return;
    iconsNamed = true;
    var none = document.getElementById('no-icon');
    if (none) none.remove();
    [['image/png', 'icons/tavrimo-64.png'], ['image/svg+xml', 'icons/tavrimo.svg']].forEach(function (icon) {
      var link = document.createElement('link');
      link.rel = 'icon';
      link.type = icon[0];
      link.href = icon[1];
      document.head.appendChild(link);
    });
  }

  function say(text, withRestart) {
    stopped = true;
    nameIcons();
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

  // A phone: a touch screen whose shorter side is at most 500 CSS pixels. Held sideways, the
  // header above the board would take a tenth of its height; the header then goes beside the
  // board (the page's `side` layout, site.css) when the board comes out larger so, and the
  // board takes the whole height. A desktop's window and a tablet keep the header above.
  var root = document.documentElement;
  var touch = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  function phone() {
    return !!touch && touch.matches && Math.min(root.clientWidth, window.innerHeight) <= 500;
  }
  function upright() { return window.innerHeight > root.clientWidth; }
  // The room for the board with the header beside it (as much again on the other side, to
  // keep the board in the middle) or above it.
  function room(side) {
    root.classList.toggle('side', side);
    return side ? [root.clientWidth - 2 * header.offsetWidth, window.innerHeight]
                : [root.clientWidth, window.innerHeight - header.offsetHeight];
  }
  function scaleIn(space) { return Math.min(space[0] / WIDTH, space[1] / HEIGHT, 1); }

  // The largest size with the game's aspect that fits the window (or the screen in full
  // screen), never larger than the game's own in the window.
  function fit() {
    var full = document.fullscreenElement === stage;
    var scale;
    if (full) {
      scale = Math.min(stage.clientWidth / WIDTH, stage.clientHeight / HEIGHT);
    } else {
      var side = phone() && !upright() && scaleIn(room(true)) > scaleIn(room(false));
      scale = scaleIn(room(side));
    }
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

  // Keys on the header's controls are theirs (Enter or Space to press, Tab to go on), not the
  // game's, which takes every key that reaches the window.
  ['keydown', 'keypress', 'keyup'].forEach(function (type) {
    header.addEventListener(type, function (event) { event.stopPropagation(); });
  });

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
    // The data packages of the late files, asked for at the first frame (platform/web/pre.js).
    tavLate: ['late'],
    // Called by the program (platform/web/browser_loop.cpp).
    tavFirstFrame: function () {
      window.tavFirstFrameMs = performance.now();
      status.textContent = '';
      nameIcons();
      hintTurning();
      loadLate();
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

  function addScript(name) {
    var script = document.createElement('script');
    script.src = name;
    script.async = false;
    script.onerror = function () {
      say('The game could not be loaded: ' + name + ' is missing. Reload the page to try again.');
    };
    document.body.appendChild(script);
  }
  // The program, which fetches the pictures of the density index.html chose (pre.js).
  addScript('tavrimo.js');

  // The late files: what the title does not need, asked for once its first frame is there, so
  // that they do not share the network with what that frame needs. Each package's data is
  // asked for with its script, not after it. A download that fails is said as any other
  // (the error handlers above); the offline copy is set up once they are in, taking them from
  // the browser's cache as it takes the rest.
  function loadLate() {
    // The pictures the title does not draw (platform/web/pre.js), one package of this density.
    Module.tavLoadLatePictures();
    Module.tavLate.forEach(function (name) {
      var link = document.createElement('link');
      link.rel = 'preload';
      link.href = name + '.data';
      link.as = 'fetch';
      link.crossOrigin = 'anonymous';
      document.head.appendChild(link);
      addScript(name + '.js');
    });
    var lateIn = function () {
      window.tavLateFilesMs = performance.now();
      keepOffline();
    };
    if (Module.tavWhenLateFilesIn(lateIn)) lateIn();
  }

  // On a phone held upright the board is as wide as the screen, and larger turned sideways:
  // the page says so once in this browser (where it cannot keep that it did, once a visit), at
  // the first frame, below the board. The hint goes after a few seconds, at the first tap,
  // click or key (which still go where they were meant to), or when the phone turns.
  var HINT_KEPT = 'tavrimo-turn-hint-shown';
  function hintTurning() {
    var hint = document.getElementById('turn');
    if (!phone() || !upright()) return;
    try {
      if (localStorage.getItem(HINT_KEPT)) return;
      localStorage.setItem(HINT_KEPT, '1');
    } catch (e) {
      // no storage: this visit's hint all the same
    }
    var events = ['pointerdown', 'keydown', 'resize'];
    function hide(event) {
      if (event && event.type === 'resize' && upright()) return;
      hint.hidden = true;
      clearTimeout(timer);
      events.forEach(function (type) { window.removeEventListener(type, hide, true); });
    }
    var timer = setTimeout(hide, 8000);
    events.forEach(function (type) { window.addEventListener(type, hide, true); });
    hint.hidden = false;
  }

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

  // The offline copy is set up once the game shows and the late files are in, so that it never
  // competes with the start; its worker takes the files this visit fetched from the browser's
  // cache. Every visit asks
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
