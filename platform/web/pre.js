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
// Something the program waits for that comes once (the player's files read, the pictures
// decoded): when(go) is true once it has come; before then go is called as it comes. come()
// says it has.
function tavComing() {
  var come = false;
  var waiting = [];
  return {
    when: function (go) {
      if (!come) waiting.push(go);
      return come;
    },
    come: function () {
      come = true;
      var now = waiting;
      waiting = [];
      now.forEach(function (go) { go(); });
    }
  };
}
(function () {
  var answer = null;    // the page's read, once it has answered: { found }
  var started = false;  // preRun has come: the program's memory is there
  var read = tavComing();
  function done(err) {
    // Without IndexedDB (a private window may refuse it) the game starts with the default
    // table and keeps its files for this visit only.
    if (err) console.warn('player files: IndexedDB could not be read: ' + err);
    performance.mark('tav-idb-read');
    read.come();
  }
  // True when the files are in place; otherwise go is called once they are.
  Module['tavWhenPlayerFilesRead'] = read.when;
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
// and its script late.js), which it asks for once the first frame has shown, and the pictures
// the title does not draw (below). Their files are in once each package's script has unpacked
// it (its "datafile_" run dependency goes, the program running by then) and those pictures are
// decoded; a page that names none has them all from the start.
// Module.tavWhenLateFilesIn(go) is true when they are in; otherwise go is called once they
// are, each go once, in the order given (the program's, browser_loop.cpp, then the page's).
var tavLateLeft = (Module['tavLate'] || []).map(function (name) { return 'datafile_' + name + '.data'; });
var tavLateThen = [];
Module['tavWhenLateFilesIn'] = function (go) {
  if (tavLateLeft.length && go) tavLateThen.push(go);
  return !tavLateLeft.length;
};
// One of them in: a package's run dependency, or the late pictures ('tav-late-pictures').
function tavLateIn(id) {
  var late = tavLateLeft.indexOf(id);
  if (late < 0) return;
  tavLateLeft.splice(late, 1);
  if (tavLateLeft.length) return;
  performance.mark('tav-late-unpacked');
  var then = tavLateThen;
  tavLateThen = [];
  then.forEach(function (go) { go(); });
}

// The pictures: the package of the density the page chose (Module.tavPictures, from
// index.html, which asked for it first thing) holds each as lossless WebP
// (cmake/web/pictures.js), which the browser decodes off the main thread. The package names
// the pictures the title never draws, which come in a second one, asked for with the late
// files (Module.tavLoadLatePictures, called by the page at the first frame) and counted among
// them.
//
// The platform takes each by its path in the file system, where the PNG would be
// (platform/web/picture_files.cpp): its size, then the browser's decoded copy uploaded
// straight into the texture the program made for it, exactly as stored, unpremultiplied, no
// colour conversion (browser_platform.cpp); the pixels never pass through the program, nor
// through a 2D canvas, which would premultiply them and lose the colour of the barely opaque.
// The decoded copies are kept: at another whole scale the program uploads them again. A
// picture that did not come or does not decode is said on the page's error output, and the
// game then fails to start (or, for a late one, stops) with the message a broken picture gives.
(function () {
  var pictures = {};  // by path: { width, height, image } or { error } or { later }
  Module['tavPicture'] = function (path) { return pictures[path]; };
  // main() does not wait for them: the program opens its window meanwhile, then asks
  // Module.tavWhenPicturesIn(go) whether they are in; if not, go is called once they are.
  var decoded = tavComing();
  Module['tavWhenPicturesIn'] = decoded.when;

  // Two ways to have the browser decode a picture. A bitmap is decoded off the main thread,
  // and Chromium's and Firefox's keep the pixels as they are; WebKit's are premultiplied all
  // the same, losing the colour of the barely opaque. An Image is decoded as WebGL takes it,
  // unpremultiplied in every browser, but on the main thread. The bitmap is used where it is
  // exact, which a probe shows: a 2 x 1 WebP of two such pixels, uploaded to a texture of its
  // own on the game's WebGL context (made by index.html) and read back, the one read-back of
  // the start, while the package downloads. Each object made for it is deleted and each
  // setting and binding put back as it was, so the program finds the context as it left it.
  var PROBE = 'UklGRiAAAABXRUJQVlA4TBQAAAAvAQAAEDjg7wH/p5JsgDJVGMXGAw==';
  var PROBE_PIXELS = [255, 191, 0, 4, 128, 128, 149, 12];
  function probeExact(bitmap) {
    var gl = Module['canvas'].getContext('webgl');
    if (!gl || gl.isContextLost()) return false;
    // The program may have begun drawing on it by now (main() does not wait for the
    // pictures): what this binds is bound again after.
    var keptTexture = gl.getParameter(gl.TEXTURE_BINDING_2D);
    var keptFramebuffer = gl.getParameter(gl.FRAMEBUFFER_BINDING);
    var keptConversion = gl.getParameter(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL);
    var texture = gl.createTexture();
    var framebuffer = gl.createFramebuffer();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    var got = new Uint8Array(PROBE_PIXELS.length);
    gl.readPixels(0, 0, 2, 1, gl.RGBA, gl.UNSIGNED_BYTE, got);
    gl.bindFramebuffer(gl.FRAMEBUFFER, keptFramebuffer);
    gl.bindTexture(gl.TEXTURE_2D, keptTexture);
    gl.deleteFramebuffer(framebuffer);
    gl.deleteTexture(texture);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, keptConversion);
    bitmap.close();
    return PROBE_PIXELS.every(function (value, i) { return got[i] === value; });
  }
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
      return probeExact(bitmap) ? asBitmap : asImage;
    }).catch(function () { return asImage; });
  }

  // The bitmap is asked for at once, beside the probe, and used if the probe finds it exact.
  function decode(webp) {
    var blob = webpBlob(webp);
    var bitmap = typeof createImageBitmap === 'function' ? asBitmap(blob) : null;
    if (bitmap) bitmap.catch(function () {});  // when unused, its failure is nobody's
    return decoder.then(function (as) { return as === asBitmap ? bitmap : asImage(blob); })
      .then(function (image) {
        return {
          'width': image.naturalWidth || image.width,
          'height': image.naturalHeight || image.height,
          'image': image
        };
      });
  }

  // A package (a line of JSON, then the WebP files) fetched (marked as step + '-fetched') and
  // each of its pictures decoded into folder; what could not be is said, and left as the
  // picture's error. Resolves with the package's line once all are done, or with null when it
  // did not come.
  function unpack(file, folder, step) {
    return fetch(file, { 'credentials': 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (buffer) {
      performance.mark(step + '-fetched');
      var bytes = new Uint8Array(buffer);
      var end = bytes.indexOf(10);
      var head = JSON.parse(new TextDecoder().decode(bytes.subarray(0, end)));
      var at = end + 1;
      return Promise.all(head['pictures'].map(function (entry) {
        var name = entry[0], webp = bytes.subarray(at, at + entry[1]);
        at += entry[1];
        return decode(webp).then(function (picture) {
          pictures[folder + name] = picture;
        }, function (e) {
          var why = 'the browser could not decode its WebP copy: ' + (e && e.message || e);
          pictures[folder + name] = { 'error': why };
          err('Tavrimo: ' + folder + name + ': ' + why);
        });
      })).then(function () { return head; });
    }).catch(function (e) {
      err('Tavrimo: the pictures could not be downloaded: ' + file + ': ' + (e && e.message || e));
      return null;
    });
  }

  var later = null;  // the package of the pictures that come later, and its pictures' names
  var laterAsked = false;
  Module['tavLoadLatePictures'] = function () {
    if (!later || laterAsked) return;
    laterAsked = true;
    unpack(later.file, later.folder, 'tav-late-pictures').then(function (head) {
      // Not there: each one's error says so, for the program to report.
      later.names.forEach(function (name) {
        var picture = pictures[later.folder + name];
        if (picture && picture['later']) {
          pictures[later.folder + name] = { 'error': head ? 'not in ' + later.file : 'its package did not come' };
        }
      });
      performance.mark('tav-late-pictures-decoded');
      tavLateIn('tav-late-pictures');
    });
  };

  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    decoder = probe();
    var chosen = Module['tavPictures'];
    var folder = '/share/games/tavrimo/Data/gfx' +
      (chosen['density'] > 1 ? '-' + chosen['density'] + 'x' : '') + '/';
    unpack(chosen['name'] + '.data', folder, 'tav-pictures').then(function (head) {
      var after = head && head['later'];
      if (after) {
        later = { file: after['package'], folder: folder, names: after['pictures'] };
        later.names.forEach(function (name) { pictures[folder + name] = { 'later': true }; });
        tavLateLeft.push('tav-late-pictures');
      }
      performance.mark('tav-pictures-decoded');
      decoded.come();
    });
  });
})();
// Emscripten runs this list last first: this runs before the data package's own step.
// Marked before the dependency goes: the last one to go starts main() within this call.
Module['preRun'].push(function () {
  var remove = Module['removeRunDependency'];
  Module['removeRunDependency'] = function (id) {
    remove(id);
    tavLateIn(id);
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
