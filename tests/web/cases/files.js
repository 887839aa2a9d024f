// The player's files kept in the browser: a damaged H.score, the files handed to the program
// late and early in its start, the page's own read of them refused, no list of the site's
// databases, a record that is no file among them, and the browser asked to keep them once a
// name enters the table. (The table and volume kept across a
// reload, and kept apart for another player, are checked by the game played in screens.js.)
'use strict';
const { check, log, checkWithin, letter, frames, click, finalClick, openGame,
  writePlayerFile, waitPlayerFile, encodeTable, decodeTable, LOW_TABLE, toMenu, newGame,
  startGame, onModule } = require('../helpers');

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
  const at = await page.evaluate((names) => Object.fromEntries(['tav-pictures-decoded', 'tav-idb-read',
    'tav-main', ...names].map((name) => [name, (performance.getEntriesByName(name).pop() || { startTime: NaN }).startTime])), marks);
  log(`  pictures decoded ${at['tav-pictures-decoded'].toFixed(0)} ms, files read ` +
    `${at['tav-idb-read'].toFixed(0)} ms, main() ${at['tav-main'].toFixed(0)} ms`);
  const table = await tableWrittenAtExit(page, kept);
  check(table[0][0] === who && table[0][1] === 88888, 'the stored table leads the table written');
  await context.close();
  return at;
}

// The player's files are read beside the program's instantiation and the data's unpacking
// (platform/web/pre.js); here the test's hook hands the database the page opened, and the
// files it read from it, to the program only once the pictures are decoded, and a tenth of a
// second later: main() does not wait for them (it opens the game meanwhile), but
// the game loads its table and options only once they are read, and then with them.
test('the player\'s files read late: the game starts with them', async ({ browser, server }) => {
  const at = await storedTableReachesTheGame(browser, server, onModule((m) => {
    if (!m.tavPlayerFiles || m.tavPlayerFiles.late) return;
    const files = m.tavPlayerFiles;
    m.tavPlayerFiles = new Promise((resolve) => {
      (function unpacked() {
        if (performance.getEntriesByName('tav-pictures-decoded').length > 0) setTimeout(() => resolve(files), 100);
        else setTimeout(unpacked, 20);
      })();
    });
    m.tavPlayerFiles.late = true;
  }), 'LATE', null, ['tav-player-files']);
  check(at['tav-pictures-decoded'] < at['tav-idb-read'],
    'set-up: the hook handed the files over after the pictures were decoded');
  check(at['tav-main'] < at['tav-idb-read'], 'main() began before the files were read: it does not wait for them');
  check(at['tav-idb-read'] < at['tav-player-files'], 'the game loaded its files once they were read');
});

// The other order: the files reach the program while it is still being instantiated, before
// its memory exists (served from the offline copy, the database often answers that soon; here
// the test's hook holds the instantiation until they are there). They must wait for the
// memory to be put in place: else the game started with the default table, and its next save
// deleted the stored one.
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
    'set-up: the hook had the files answered before the program was instantiated');
  check(at['tav-instantiated'] < at['tav-idb-read'],
    'the files were put in place only once the program was instantiated');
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


// A game ended at once from the menu, and the name spelt into the table (any score enters
// the table of LOW_TABLE).
async function nameIntoTable(page, name) {
  await newGame(page);
  await click(page, 96, 32);  // end the game early
  await frames(page, 3);
  for (const ch of name) await click(page, ...letter(ch));
  await click(page, 448, 720);  // OK: into the table
  await waitPlayerFile(page, 'H.score', (b) => decodeTable(b).some(([n]) => n === name),
    `${name} is in the table written`);
}

// Watches what the page asks of navigator.storage: how often persisted() and persist() were
// called and what the browser answered. A request to keep the storage is held until the test
// lets it go (tavKeep.release), so that a test can change the browser's answer meanwhile.
function watchStorage() {
  const keep = window.tavKeep = { persisted: 0, persistedAnswers: [], asked: 0, answers: [] };
  const proto = window.StorageManager && StorageManager.prototype;
  if (!proto || !proto.persist) return;
  const persisted = proto.persisted, persist = proto.persist;
  const note = (list) => [(v) => { list.push(v); return v; },
    (e) => { list.push(`error: ${e.message}`); throw e; }];
  proto.persisted = function () {
    keep.persisted++;
    return persisted.call(this).then(...note(keep.persistedAnswers));
  };
  proto.persist = function () {
    keep.asked++;
    return new Promise((resolve) => { keep.release = resolve; })
      .then(() => persist.call(this)).then(...note(keep.answers));
  };
}

// The site's permission to keep its storage, as a browser's settings would give it: Chromium
// answers persist() and persisted() from it. `setting` is granted, denied or prompt; it holds
// while the session that set it (given back, or `cdp`) is open.
async function setKeepPermission(browser, page, setting, cdp = null) {
  const session = await page.context().newCDPSession(page);
  const { targetInfo } = await session.send('Target.getTargetInfo');
  await session.detach();
  cdp = cdp || await browser.newBrowserCDPSession();
  await cdp.send('Browser.setPermission', { permission: { name: 'persistent-storage' }, setting,
    origin: new URL(page.url()).origin, browserContextId: targetInfo.browserContextId });
  const state = await page.evaluate(() => navigator.permissions.query({ name: 'persistent-storage' })
    .then((status) => status.state));
  check(state === setting, `set-up: the site's permission to keep its storage is ${setting}`);
  return cdp;
}

// Each case: what is done before the visit and when the page asks, and what the page must
// then have asked and the browser answered. Chromium keeps a site's storage exactly when the
// site has that permission (persisted() says so at once, before any request); a new profile
// has it neither granted nor denied, and Chromium then answers persist() by its own measure
// of the site, which is no for a site just visited.
const KEEP_CASES = [
  { what: 'Chromium left to answer by itself', asks: 1, kept: false, twice: true },
  { what: 'a browser that refuses', before: 'denied', asks: 1, kept: false },
  { what: 'a browser that grants the request', whenAsked: 'granted', asks: 1, kept: true },
  { what: 'a browser that keeps the storage already', before: 'granted', asks: 0, kept: true },
  { what: 'a browser without navigator.storage', asks: 0, kept: null,
    init: 'Object.defineProperty(Navigator.prototype, \'storage\', { get: () => undefined });' },
  { what: 'a browser whose request fails', asks: 1, answer: 'error: refused here', kept: false,
    init: 'StorageManager.prototype.persist = () => Promise.reject(new DOMException(\'refused here\', \'UnknownError\'));' },
];

test('a name in the table: the page asks the browser to keep its storage, once a visit, and plays on whatever the answer', async ({ browser, server }) => {
  for (const c of KEEP_CASES) {
    log(`  ${c.what}:`);
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    if (c.init) await context.addInitScript(c.init);
    await context.addInitScript(watchStorage);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    let cdp = null;
    try {
      await page.goto(server.url + 'LICENSE.txt');
      await writePlayerFile(page, 'H.score', encodeTable(LOW_TABLE));
      if (c.before) cdp = await setKeepPermission(browser, page, c.before);
      if (c.kept === null) {
        check(await page.evaluate(() => navigator.storage === undefined),
          'set-up: the page has no navigator.storage');
      }
      await openGame(page, server.url);
      await toMenu(page);
      const keep = () => page.evaluate(() => ({ ...window.tavKeep, release: undefined }));
      const before = await keep();
      check(before.persisted === 0 && before.asked === 0,
        'nothing is asked before a name enters the table');
      await nameIntoTable(page, 'KEEP');
      // The page looks first whether the storage is kept already, then asks or not.
      if (c.asks > 0 || c.before) {
        await checkWithin(page.waitForFunction(() => tavKeep.persistedAnswers.length > 0 ||
          tavKeep.asked > 0, null, { timeout: 5000 }), 'the page looks whether the browser keeps its storage');
      }
      if (c.asks > 0) {
        await checkWithin(page.waitForFunction(() => tavKeep.asked > 0 && tavKeep.release, null,
          { timeout: 5000 }), 'the page asks the browser to keep its storage');
        if (c.whenAsked) cdp = await setKeepPermission(browser, page, c.whenAsked, cdp);
        await page.evaluate(() => tavKeep.release());
        await page.waitForFunction(() => tavKeep.answers.length > 0, null, { timeout: 5000 });
      }
      if (c.twice) {
        // Another name in the same visit: not asked again.
        await toMenu(page);
        await nameIntoTable(page, 'AGAIN');
      }
      const after = await keep();
      const persisted = await page.evaluate(() => (navigator.storage ? navigator.storage.persisted() : null));
      log(`  persisted() called ${after.persisted} times (${JSON.stringify(after.persistedAnswers)}), ` +
        `persist() ${after.asked} (${JSON.stringify(after.answers)}); persisted() now ${persisted}`);
      check(after.asked === c.asks, `the page asked ${c.asks === 0 ? 'nothing' : 'once'}` +
        (c.twice ? ', also after a second name' : ''));
      const answer = 'answer' in c ? c.answer : c.kept;
      if (c.asks > 0) check(after.answers[0] === answer, `the browser answered ${answer}`);
      if (c.whenAsked) {
        check(after.persistedAnswers[0] === false, 'the storage was not kept before the page asked');
      }
      if (c.kept !== null) {
        check(persisted === c.kept, `the storage is ${c.kept ? '' : 'not '}kept now (persisted() ${persisted})`);
      }
      check(errors.length === 0 && await page.isHidden('#message'),
        `no error reached the page or the player${errors.length ? ` (${errors.join('; ')})` : ''}`);
      await toMenu(page);
      await newGame(page);
      await checkWithin(frames(page, 10), 'the game plays on: a new game runs');
    } finally {
      if (cdp) await cdp.detach();
      await context.close();
    }
  }
});

module.exports = tests;
