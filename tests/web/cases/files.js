// The player's files kept in the browser: a damaged H.score, the files handed to the program
// late and early in its start, the page's own read of them refused, no list of the site's
// databases, and a record that is no file among them. (The table and volume kept across a
// reload, and kept apart for another player, are checked by the game played in screens.js.)
'use strict';
const { check, log, finalClick, openGame, writePlayerFile, waitPlayerFile, encodeTable,
  decodeTable, startGame, onModule } = require('../helpers');

const tests = [];
const test = (name, run) => tests.push({ name, run });

// Starts a game and exits it at once, which writes the table: the table written (H.score
// other than the bytes stored before), decoded.
async function tableWrittenAtExit(page, stored) {
  await startGame(page);
  await finalClick(page, 32, 32);  // exit: the table is written
  await page.waitForSelector('#message:not([hidden])', { timeout: 5000 });
  const table = decodeTable(await waitPlayerFile(page, 'H.score',
    (b) => b.length !== stored.length, 'the table is written at the end'));
  log(`  table: ${JSON.stringify(table)}`);
  return table;
}

test('damaged H.score: the whole records are kept, the game plays on', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  await page.goto(server.url + 'LICENSE.txt');
  const whole = encodeTable([['KEPT', 77777], ['ALSO', 66666]]);
  const damaged = whole.concat([200, 0, 0, 0, 65, 66]);  // a third record cut short
  await writePlayerFile(page, 'H.score', damaged);
  await openGame(page, server.url);
  const table = await tableWrittenAtExit(page, damaged);
  check(table.length === 5 && table[0][0] === 'KEPT' && table[0][1] === 77777 &&
    table[1][0] === 'ALSO' && table[1][1] === 66666,
  'the two whole records are kept, the rest of the table is filled');
  check(/ended/.test(await page.textContent('#message')), 'the game ran and ended normally');
  await context.close();
});

// A table stored before the visit, with the page changed by an init script: the game starts
// with it, and writes it back at the end (a game exited at once). Gives the start's marks,
// and those named in `marks`.
async function storedTableReachesTheGame(browser, server, init, who, prepare, marks = []) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  await page.goto(server.url + 'LICENSE.txt');
  const kept = encodeTable([[who, 88888]]);
  await writePlayerFile(page, 'H.score', kept);
  if (prepare) await prepare(page);
  await openGame(page, server.url);
  const at = await page.evaluate((names) => Object.fromEntries(['tav-data-unpacked', 'tav-idb-read',
    'tav-main', ...names].map((name) => [name, (performance.getEntriesByName(name).pop() || { startTime: NaN }).startTime])), marks);
  log(`  data unpacked ${at['tav-data-unpacked'].toFixed(0)} ms, files read ` +
    `${at['tav-idb-read'].toFixed(0)} ms, main() ${at['tav-main'].toFixed(0)} ms`);
  const table = await tableWrittenAtExit(page, kept);
  check(table[0][0] === who && table[0][1] === 88888, 'the stored table leads the table written');
  await context.close();
  return at;
}

// The player's files are read beside the program's instantiation and the data's unpacking
// (platform/web/pre.js); here the database the page opened, and the files it read from it,
// reach the program only once both data packages are unpacked, and a tenth of a second later:
// neither the unpacking nor main() waits for them (main() opens the game meanwhile), but the
// game loads its table and options only once they are read, and then with them.
test('the player\'s files read late: the game starts with them', async ({ browser, server }) => {
  const at = await storedTableReachesTheGame(browser, server, onModule((m) => {
    if (!m.tavPlayerFiles || m.tavPlayerFiles.late) return;
    const files = m.tavPlayerFiles;
    m.tavPlayerFiles = new Promise((resolve) => {
      (function unpacked() {
        if (performance.getEntriesByName('tav-data-unpacked').length >= 2) setTimeout(() => resolve(files), 100);
        else setTimeout(unpacked, 20);
      })();
    });
    m.tavPlayerFiles.late = true;
  }), 'LATE', null, ['tav-player-files']);
  check(at['tav-data-unpacked'] < at['tav-idb-read'], 'the data was unpacked before the files were read');
  check(at['tav-main'] < at['tav-idb-read'], 'main() began before the files were read');
  check(at['tav-idb-read'] < at['tav-player-files'], 'the game loaded its files once they were read');
});

// The other order: the files reach the program while it is still being instantiated, before
// its memory exists (served from the offline copy, the database often answers that soon).
// They must wait for the memory to be put in place: else the game started with the default
// table, and its next save deleted the stored one.
test('the player\'s files read early: the game starts with them', async ({ browser, server }) => {
  const at = await storedTableReachesTheGame(browser, server, onModule((m) => {
    if (!m.instantiateWasm || m.instantiateWasm.held) return;
    const instantiate = m.instantiateWasm;
    m.instantiateWasm = function (imports, done) {
      Promise.resolve(m.tavPlayerFiles).then(() => {
        performance.mark('tav-test-files-answered');
        setTimeout(() => instantiate.call(this, imports, done), 100);
      });
      return {};
    };
    m.instantiateWasm.held = true;
  }), 'EARLY', null, ['tav-test-files-answered', 'tav-instantiated']);
  check(at['tav-test-files-answered'] < at['tav-instantiated'],
    'the files were answered before the program was instantiated');
});

// The page reads the player's files as it opens their database (index.html); where that read
// fails, the program's file system reads them itself.
test('the page cannot read the player\'s files: the program reads them', async ({ browser, server }) => {
  // The file system reads with cursors, the page with getAll.
  await storedTableReachesTheGame(browser, server, `IDBObjectStore.prototype.getAll = function () {
    throw new DOMException('refused here', 'UnknownError');
  };`, 'SELF');
});

// The page asks the browser for the list of the site's databases and opens the player's only
// when it is there (a first visit has none). A browser without that list (Firefox before 126),
// or whose list fails, has the database opened all the same, and the stored table is read.
test('no list of databases, or a list that fails: the player\'s files are read all the same', async ({ browser, server }) => {
  await storedTableReachesTheGame(browser, server, 'delete IDBFactory.prototype.databases;', 'NOLST');
  await storedTableReachesTheGame(browser, server,
    'IDBFactory.prototype.databases = () => Promise.reject(new DOMException("refused here", "UnknownError"));', 'FAILS');
});

// A record of the database that is neither a file nor a folder, its path before the player's
// files: the file system refuses it, and the files after it are read all the same.
test('a record that is no file among the player\'s files: the files after it are read', async ({ browser, server }) => {
  await storedTableReachesTheGame(browser, server, null, 'AFTER', (page) => page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 0o20644 }, '/save/0-not-a-file');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  })));
});

module.exports = tests;
