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
// Emscripten runs this list last first: this runs before the data package's own step.
// Marked before the dependency goes: the last one to go starts main() within this call.
Module['preRun'].push(function () {
  var remove = Module['removeRunDependency'];
  Module['removeRunDependency'] = function (id) {
    var late = tavLateLeft.indexOf(id);
    if (late < 0 && /^datafile_/.test(id)) performance.mark('tav-data-unpacked');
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
