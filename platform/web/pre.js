// Runs in the program's module before it starts: the player's folder is the browser's
// IndexedDB copy, read in full before main() (the game reads H.score and OPT at start-up)
// and written back by Module.tavSyncPlayerFiles after each save.
//
// The data package unpacked into the file system and the player's files read leave marks on
// the page's timeline (performance.mark, read by bench/web/run.js).
//
// The player's files are read as soon as the program's script has run (preInit), while the
// program is instantiated and the data unpacked, not after them: main() waits for the read
// only from the data's unpacking on (preRun), so that the unpacking need not wait for it.
(function () {
  var read = false;
  var waited = false;
  Module['preInit'] = Module['preInit'] || [];
  Module['preInit'].push(function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    // The page opened the database while the program loaded (site.js); it is used when laid
    // out as this file system keeps its own, else the file system opens its own.
    Promise.resolve(Module['tavPlayerFiles']).then(function (db) {
      if (db && IDBFS.DB_VERSION === db.version && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME) &&
          !IDBFS.dbs['/save']) {
        IDBFS.dbs['/save'] = db;
      } else if (db) {
        db.close();
      }
      FS.syncfs(true, function (err) {
        // Without IndexedDB (a private window may refuse it) the game starts with the default
        // table and keeps its files for this visit only.
        if (err) console.warn('player files: IndexedDB could not be read: ' + err);
        performance.mark('tav-idb-read');
        read = true;
        if (waited) removeRunDependency('tav-player-files');
      });
    });
  });
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    if (read) return;
    waited = true;
    addRunDependency('tav-player-files');
  });
})();
// The game finds its files by their gfx folder; a visitor of a denser screen has only the
// denser pictures (gfx-2x), from the package the page chose.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree('/share/games/tavrimo/Data/gfx');
});
// Emscripten runs this list last first: this runs before the data package's own step.
Module['preRun'].push(function () {
  var remove = Module['removeRunDependency'];
  Module['removeRunDependency'] = function (id) {
    remove(id);
    if (/^datafile_/.test(id)) performance.mark('tav-data-unpacked');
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
