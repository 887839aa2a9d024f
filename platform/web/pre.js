// Runs in the program's module before it starts: the player's folder is the browser's
// IndexedDB copy, read in full before the game loads its table and options (H.score and OPT)
// and written back by Module.tavSyncPlayerFiles after each save.
//
// The data package unpacked into the file system and the player's files read leave marks on
// the page's timeline (performance.mark, read by bench/web/run.js).
//
// The player's files are read as soon as the program's script has run (preInit), while the
// program is instantiated and the data unpacked, not after them. They are put in place in the
// file system only from preRun on, once the program's memory exists (the file system copies
// what it writes through it; the read may well answer before the instantiation ends). main()
// does not wait for them: it opens the game, then asks Module.tavWhenPlayerFilesRead whether
// they are there, and if not, is called back once they are (browser_loop.cpp).
(function () {
  var answer = null;    // the page's read, once it has answered: { found }
  var started = false;  // preRun has come: the program's memory is there
  var read = false;
  var then = null;      // what main() left to do once they are read
  function done(err) {
    // Without IndexedDB (a private window may refuse it) the game starts with the default
    // table and keeps its files for this visit only.
    if (err) console.warn('player files: IndexedDB could not be read: ' + err);
    performance.mark('tav-idb-read');
    read = true;
    if (then) {
      var go = then;
      then = null;
      go();
    }
  }
  // True when the files are in place; otherwise go is called once they are.
  Module['tavWhenPlayerFilesRead'] = function (go) {
    if (!read) then = go;
    return read;
  };
  // The page opened the database and read its files as it began (index.html's head), or
  // found there was none; the files are used when it is laid out as this file system keeps
  // its own: each file and folder put in place as the file system's own read would (parents
  // first), and the database kept for the writes. Else the file system opens and reads its
  // own.
  // Its answer's fields are named in quotes: the page's script is not compiled with this one,
  // and Closure Compiler would rename them otherwise.
  function putInPlace(found) {
    // No database yet (a first visit): no file to put in place; the first save makes it.
    if (found && found['none']) {
      done(null);
      return;
    }
    var db = found && found['db'];
    var ours = db && IDBFS.DB_VERSION === db.version &&
      db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) && !IDBFS.dbs['/save'];
    if (ours) {
      IDBFS.dbs['/save'] = db;
    } else if (db) {
      db.close();
    }
    var paths = ours && found['paths'];
    var entries = ours && found['entries'];
    if (!paths || !entries || paths.length !== entries.length) {
      FS.syncfs(true, done);
      return;
    }
    var order = paths.map(function (path, i) { return i; });
    order.sort(function (a, b) { return paths[a] < paths[b] ? -1 : paths[a] > paths[b] ? 1 : 0; });
    // One that cannot be put in place is reported, and the rest are put in place all the
    // same: a file left out would be taken for one deleted, and deleted at the next save.
    var failed = null;
    order.forEach(function (i) {
      IDBFS.storeLocalEntry(paths[i], entries[i], function (err) { failed = failed || err; });
    });
    done(failed);
  }
  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    Promise.resolve(Module['tavPlayerFiles']).then(function (found) {
      answer = { found: found };
      if (started) putInPlace(found);
    });
  });
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    started = true;
    if (answer) putInPlace(answer.found);
  });
})();
// The game finds its files by their gfx folder; a visitor of a denser screen has only the
// denser pictures (gfx-2x), from the package the page chose.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree('/share/games/tavrimo/Data/gfx');
});
// The late files: the data packages the page names in Module.tavLate ("late" for late.data
// and its script late.js), which it asks for once the first frame has shown. Their files are
// in once each package's script has unpacked it (its "datafile_" run dependency goes, the
// program running by then); a page that names none has them all from the start.
// Module.tavWhenLateFilesIn(go) is true when they are in; otherwise go is called once they
// are, each go once, in the order given (the program's, browser_loop.cpp, then the page's).
var tavLateLeft = (Module['tavLate'] || []).map(function (name) { return 'datafile_' + name + '.data'; });
var tavLateThen = [];
Module['tavWhenLateFilesIn'] = function (go) {
  if (tavLateLeft.length && go) tavLateThen.push(go);
  return !tavLateLeft.length;
};

// The pictures: the package of the density the page chose (Module.tavPictures, from
// index.html, which asked for it first thing) holds each as lossless WebP
// (cmake/web/pictures.js), which the browser decodes off the main thread. Each one's pixels are
// then read back through WebGL, exactly as stored: unpremultiplied, no colour conversion (a 2D
// canvas would premultiply them and lose the colour of the barely opaque). main() waits for
// them all (a run dependency); the platform takes them by their path in the file system, where
// the PNG would be (platform/web/picture_files.cpp). A picture that did not come or does not
// decode is said on the page's error output, and the game then fails to start with the
// message a broken picture gives.
(function () {
  var pictures = {};  // by path: { width, height, pixels } or { error }
  Module['tavPicture'] = function (path) { return pictures[path]; };

  // Each picture read back in a task of its own, so that none makes the start's tasks longer.
  var waiting = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { waiting.shift()(); };
  function inATaskOfItsOwn(run) {
    return new Promise(function (resolve, reject) {
      waiting.push(function () {
        try {
          resolve(run());
        } catch (e) {
          reject(e);
        }
      });
      channel.port2.postMessage(0);
    });
  }

  // The texture's texels as uploaded, through a framebuffer, on the game's own WebGL context
  // (made by index.html and not yet the program's): each object made here is deleted and each
  // setting put back as WebGL starts, so the program finds the context as new.
  function readBack(bitmap) {  // an ImageBitmap or an Image
    var gl = Module['canvas'].getContext('webgl');
    if (!gl || gl.isContextLost()) throw new Error('WebGL is not there to read it');
    var width = bitmap.naturalWidth || bitmap.width, height = bitmap.naturalHeight || bitmap.height;
    var texture = gl.createTexture();
    var framebuffer = gl.createFramebuffer();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var pixels = new Uint8Array(width * height * 4);
    var complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
    if (complete) gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    var glError = gl.getError();
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.bindTexture(gl.TEXTURE_2D, null);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.BROWSER_DEFAULT_WEBGL);
    if (bitmap.close) bitmap.close();
    if (!complete || glError) throw new Error('WebGL could not read it back (error ' + glError + ')');
    return { 'width': width, 'height': height, 'pixels': pixels };
  }

  // Two ways to have the browser decode a picture. A bitmap is decoded off the main thread,
  // and Chromium's and Firefox's keep the pixels as they are; WebKit's are premultiplied all
  // the same, losing the colour of the barely opaque. An Image is decoded as WebGL takes it,
  // unpremultiplied in every browser, but on the main thread. The bitmap is used where it is
  // exact, which a probe shows: a 2 x 1 WebP of two such pixels.
  var PROBE = 'UklGRiAAAABXRUJQVlA4TBQAAAAvAQAAEDjg7wH/p5JsgDJVGMXGAw==';
  var PROBE_PIXELS = [255, 191, 0, 4, 128, 128, 149, 12];
  function asBitmap(blob) {
    return createImageBitmap(blob, { 'premultiplyAlpha': 'none', 'colorSpaceConversion': 'none' });
  }
  function asImage(blob) {
    return new Promise(function (resolve, reject) {
      var image = new Image();
      var address = URL.createObjectURL(blob);
      image.onload = function () {
        URL.revokeObjectURL(address);
        resolve(image);
      };
      image.onerror = function () {
        URL.revokeObjectURL(address);
        reject(new Error('not a picture it knows'));
      };
      image.src = address;
    });
  }
  function webpBlob(bytes) { return new Blob([bytes], { 'type': 'image/webp' }); }
  var decoder;  // a promise of asBitmap or asImage, from the probe
  function probe() {
    if (typeof createImageBitmap !== 'function') return Promise.resolve(asImage);
    var text = atob(PROBE);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return asBitmap(webpBlob(bytes)).then(function (bitmap) {
      var got = readBack(bitmap)['pixels'];
      var exact = PROBE_PIXELS.every(function (value, i) { return got[i] === value; });
      return exact ? asBitmap : asImage;
    }).catch(function () { return asImage; });
  }

  // The bitmap is asked for at once, beside the probe, and used if the probe finds it exact.
  function decode(webp) {
    var blob = webpBlob(webp);
    var bitmap = typeof createImageBitmap === 'function' ? asBitmap(blob) : null;
    if (bitmap) bitmap.catch(function () {});  // when unused, its failure is nobody's
    return decoder.then(function (as) { return as === asBitmap ? bitmap : asImage(blob); })
      .then(function (decoded) { return inATaskOfItsOwn(function () { return readBack(decoded); }); });
  }

  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    addRunDependency('tav-pictures');
    decoder = probe();
    var chosen = Module['tavPictures'];
    var file = chosen['name'] + '.data';
    var folder = '/share/games/tavrimo/Data/gfx' +
      (chosen['density'] > 1 ? '-' + chosen['density'] + 'x' : '') + '/';
    fetch(file, { 'credentials': 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (buffer) {
      performance.mark('tav-pictures-fetched');
      var bytes = new Uint8Array(buffer);
      var end = bytes.indexOf(10);
      var list = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
      var at = end + 1;
      return Promise.all(list.map(function (entry) {
        var name = entry[0], webp = bytes.subarray(at, at + entry[1]);
        at += entry[1];
        return decode(webp).then(function (picture) {
          pictures[folder + name] = picture;
        }, function (e) {
          var why = 'the browser could not decode its WebP copy: ' + (e && e.message || e);
          pictures[folder + name] = { 'error': why };
          err('Tavrimo: ' + folder + name + ': ' + why);
        });
      }));
    }).catch(function (e) {
      err('Tavrimo: the pictures could not be downloaded: ' + file + ': ' + (e && e.message || e));
    }).then(function () {
      performance.mark('tav-pictures-decoded');
      removeRunDependency('tav-pictures');
    });
  });
})();
// Emscripten runs this list last first: this runs before the data package's own step.
// Marked before the dependency goes: the last one to go starts main() within this call.
Module['preRun'].push(function () {
  var remove = Module['removeRunDependency'];
  Module['removeRunDependency'] = function (id) {
    var late = tavLateLeft.indexOf(id);
    remove(id);
    if (late < 0) return;
    tavLateLeft.splice(late, 1);
    if (tavLateLeft.length) return;
    performance.mark('tav-late-unpacked');
    var then = tavLateThen;
    tavLateThen = [];
    then.forEach(function (go) { go(); });
  };
});

// Module.tavInATask(go): go() in a task of its own, once the browser has done what came
// before (a message to the page itself, which no timer's delay holds), so that the program's
// start is several short tasks (browser_loop.cpp), the calls in the order given.
(function () {
  var waiting = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { waiting.shift()(); };
  Module['tavInATask'] = function (go) {
    waiting.push(go);
    channel.port2.postMessage(0);
  };
})();

(function () {
  var running = false;
  var again = false;
  function run() {
    running = true;
    again = false;
    FS.syncfs(false, function (err) {
      if (err) console.warn('player files: IndexedDB could not be written: ' + err);
      running = false;
      if (again) run();
      else if (Module['tavPlayerFilesSynced']) Module['tavPlayerFilesSynced']();
    });
  }
  Module['tavSyncPlayerFiles'] = function () {
    if (running) again = true;
    else run();
  };
})();
