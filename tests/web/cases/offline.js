// The offline copy: after one visit the game starts with the server stopped; a new version
// replaces the copy, also when its worker is left waiting; a common static host (gzip, ETag,
// freshness) downloads each file once and never gives a copy of a half-updated site.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { folders, ROOT, serve, sleep, Failure, check, log, checkWithin, shot, differing,
  waitFirstFrame, openGame, writePlayerFile, encodeTable, LOW_TABLE, toHighScores,
  waitSiteCached } = require('../helpers');

const tests = [];
const test = (name, run) => tests.push({ name, run });

// A copy of the built site, to change as a new release would; its worker is then written
// again by the build's own script.
function copySite(site) {
  const copy = fs.mkdtempSync(path.join(folders.out, 'site-'));
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}
function writeWorker(copy) {
  execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(ROOT, 'platform/web/sw.js.in')}`,
    '-P', path.join(ROOT, 'cmake/web/service_worker.cmake')]);
}
// A copy of the site served by `serveWith` (the tests' server or the caching host) and a page
// of a context of its own for `body({ copy, own, context, page })`; the context, the server
// (which the body may have stopped) and the copy go when it ends, pass or fail.
async function onSiteCopy(browser, site, serveWith, body) {
  const copy = copySite(site);
  const own = await serveWith(copy);
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  try {
    await body({ copy, own, context, page: await context.newPage() });
  } finally {
    await context.close();
    await own.close().catch(() => {});
    fs.rmSync(copy, { recursive: true, force: true });
  }
}
// The page reloaded until the offline copy that replaces the one it had is made: its name.
async function reloadToNewCopy(page, what) {
  await page.reload();
  await waitFirstFrame(page);
  let second;
  await checkWithin(waitSiteCached(page).then((name) => { second = name; }), what);
  return second;
}

test('offline: after one visit the game starts with no server', async ({ browser, site }) => {
  const own = await serve(site);
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(own.url + 'LICENSE.txt');
    await writePlayerFile(page, 'H.score', encodeTable(LOW_TABLE));
    await openGame(page, own.url);
    await waitSiteCached(page);
    await toHighScores(page);
    const online = await shot(page, 'offline-before');
    await own.close();
    await page.reload();
    await checkWithin(waitFirstFrame(page), 'with the server stopped a reload starts the game');
    await toHighScores(page);
    const offline = await shot(page, 'offline-after');
    const n = differing(online, offline, [], 'offline-diff');
    check(n === 0, `the table is still there (${n} pixels differ)`);
  } finally {
    await context.close();
    await own.close().catch(() => {});
  }
});

test('a new version: the next visit replaces the offline copy', async ({ browser, site }) => {
  // A copy of the site whose style sheet then changes, as a new release would, with its
  // worker written again by the build's own script.
  await onSiteCopy(browser, site, serve, async ({ copy, own, page }) => {
    const styleSheet = () => page.evaluate(async () => (await fetch('site.css')).text());
    await openGame(page, own.url);
    const first = await waitSiteCached(page);
    log(`  first visit: offline copy ${first}`);

    const marker = '/* the next release */';
    fs.appendFileSync(path.join(copy, 'site.css'), `\n${marker}\n`);
    writeWorker(copy);

    const second = await reloadToNewCopy(page, 'the next visit installs the new offline copy in place of the old');
    log(`  next visit: offline copy ${second}`);
    check(second !== first, 'the new copy has a name of its own');

    await own.close();
    await page.reload();
    await checkWithin(waitFirstFrame(page), 'offline, the game starts from the new copy');
    check((await styleSheet()).includes(marker), 'and the page is the new version');
  });
});

test('a new version left waiting: the page asks it to take over', async ({ browser, site }) => {
  // A new version's worker asks to take over as it installs, but Chromium gives that up when
  // one of the page's fetches reaches the old worker just then (about one update in seven
  // here), and the new worker then waits for as long as a page of the site is open, a reload
  // included. Here the next release's worker never asks at install, which leaves it waiting
  // every time: the page must ask it.
  await onSiteCopy(browser, site, serve, async ({ copy, own, page }) => {
    await openGame(page, own.url);
    const first = await waitSiteCached(page);
    fs.appendFileSync(path.join(copy, 'site.css'), '\n/* the next release */\n');
    writeWorker(copy);
    const worker = path.join(copy, 'sw.js');
    const asks = 'return self.skipWaiting();';
    const text = fs.readFileSync(worker, 'utf8');
    if (!text.includes(asks)) throw new Failure(`sw.js no longer holds "${asks}"`);
    fs.writeFileSync(worker, text.replace(asks, 'return undefined;'));
    const second = await reloadToNewCopy(page, 'the waiting worker takes over and its copy replaces the old');
    check(second !== first, 'a copy of its own');
  });
});

test('a caching host: one download of each file; a half-updated site never makes a copy', async ({ browser, site }) => {
  // Served as common static hosts serve (gzip, ETag, ten minutes of freshness), the first
  // visit's offline copy takes the files the page fetched from the browser's cache. Then a
  // new version whose worker is up while the host still serves the data package before: its
  // offline copy must not be made, the one before staying whole.
  const { host } = require('../../../bench/web/host');
  await onSiteCopy(browser, site, host, async ({ copy, own, context, page }) => {
    await openGame(page, own.url);
    const first = await waitSiteCached(page);
    const asked = (f) => own.log.filter((r) => r.path === `/${f}` && r.status === 200).length;
    for (const f of ['tavrimo.wasm', 'tavrimo.js', 'late.data', 'late.js']) {
      check(asked(f) === 1, `${f} downloaded once, offline copy included (${asked(f)} times)`);
    }

    // The next release changes the late files' package; its worker is written, but the host
    // still serves the package before.
    const data = path.join(copy, 'late.data');
    const before = fs.readFileSync(data);
    const next = Buffer.concat([before, Buffer.from('the next release')]);
    fs.writeFileSync(data, next);
    writeWorker(copy);
    fs.writeFileSync(data, before);
    // How the next worker's install ends: activated, or redundant when it failed.
    await context.addInitScript(() => {
      window.tavInstallEnd = new Promise((resolve) => {
        navigator.serviceWorker.getRegistration().then((r) => {
          if (!r) return;
          r.addEventListener('updatefound', () => {
            const worker = r.installing;
            worker.addEventListener('statechange', () => {
              if (worker.state === 'redundant' || worker.state === 'activated') resolve(worker.state);
            });
          });
        });
      });
    });
    await page.reload();
    await waitFirstFrame(page);
    const end = await Promise.race([page.evaluate(() => window.tavInstallEnd), sleep(15000).then(() => 'none')]);
    check(end === 'redundant', `the next worker's install fails (${end})`);
    const copies = await page.evaluate(async () =>
      (await caches.keys()).filter((n) => n.startsWith('tavrimo-')));
    log(`  offline copies: ${copies.join(', ')}`);
    check(copies.length === 1 && copies[0] === first,
      'with a data package the new worker does not list, the old copy stays the only one');

    fs.writeFileSync(data, next);
    const second = await reloadToNewCopy(page, 'once the host serves the whole new version, its copy replaces the old');
    check(second !== first, 'a copy of its own');
  });
});

module.exports = tests;
