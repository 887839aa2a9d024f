// Figures of the web build, measured and printed, never asserted:
//   - the sizes of the site's files, raw and gzip-compressed (level 9);
//   - navigation to the first frame, cold (a fresh browser profile, nothing cached) and warm
//     (a reload in the same profile: the HTTP cache and the offline copy), the game's next to
//     bare.html's, which shows one picture of that first frame with WebGL and nothing else;
//     the runs alternate, game then bare page;
//   - the game's cold start broken down into its steps, from the marks the page and the
//     program leave on the timeline (performance.mark) and the fetches' own timings;
//   - everything a first visit transfers, the offline copy included, served by host.js as a
//     common static host serves (gzip, ETag, ten minutes of freshness);
//   - CPU of the whole browser (every process of it, from /proc) over 10 s of the idle menu,
//     against bare.html showing a picture of the menu on the game's 16 ms tick schedule.
//
//   - with --phone, instead of all that: the cold first frame on an emulated phone, the game's
//     against bare.html's (runs alternating, a fresh browser context each), and the bytes each
//     response of the game's visit transferred, by whether it ended before the first frame.
//
//   node bench/web/run.js <site folder> [runs] [--no-idle] [--before <site folder>]
//     writes bench-web.md beside the site; --no-idle leaves the idle CPU out; --before times a
//     second site (the build before a change) in the same runs, its cold and warm start, its
//     break-down beside the first's and its first visit's bytes at 1x, the three pages in turn
//   node bench/web/run.js <site folder> [runs] --phone
//     writes bench-web-phone.md beside the site; 7 runs unless given
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('../../tests/web/node_modules/playwright-core');
const { host } = require('./host');

const args = process.argv.slice(2);
const beforeAt = args.indexOf('--before');
const BEFORE = beforeAt >= 0 ? path.resolve(args.splice(beforeAt, 2)[1] || '') : null;
const argv = args.filter((a) => a !== '--no-idle' && a !== '--phone');
const NO_IDLE = args.includes('--no-idle');
const PHONE = args.includes('--phone');
const SITE = path.resolve(argv[0] || 'build-web/site');
const RUNS = Number(argv[1] || 7);
const ARGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run'];
const VIEWPORT = { width: 1000, height: 900 };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const kb = (n) => (n / 1000).toFixed(1);
const lines = [];
const out = (l) => { console.log(l); lines.push(l); };

// CPU seconds of all descendants of a process (here: the browsers this script started).
function treeCpu(root) {
  const tick = 100;  // USER_HZ on Linux
  const children = {};
  const cpu = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = fields[1];
      (children[ppid] = children[ppid] || []).push(pid);
      cpu[pid] = (Number(fields[11]) + Number(fields[12])) / tick;
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const stack = [...(children[String(root)] || [])];
  while (stack.length) {
    const pid = stack.pop();
    total += cpu[pid] || 0;
    stack.push(...(children[pid] || []));
  }
  return total;
}

async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
}

async function firstFrame(page) {
  await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 60000 });
  return page.evaluate(() => window.tavFirstFrameMs);
}

// The cold start's steps, each the time (ms from navigation) at which it ended: the page's
// and the program's marks (the last of each name), the fetches' ends (a file's name, its
// first fetch), the first frame.
async function timeline(page) {
  return page.evaluate(() => {
    const at = {};
    for (const m of performance.getEntriesByType('mark')) at[m.name] = m.startTime;
    for (const r of performance.getEntriesByType('resource')) {
      const name = new URL(r.name).pathname.split('/').pop();
      if (!(`${name} fetched` in at)) {
        at[`${name} asked`] = r.startTime;
        at[`${name} fetched`] = r.responseEnd;
      }
    }
    at['first frame'] = window.tavFirstFrameMs;
    return at;
  });
}

// Waits until the offline copy is complete: the worker active and its cache holding every
// file its list names.
async function offlineCopyDone(page) {
  for (let i = 0; i < 600; i++) {
    const done = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      if (!r || !r.active || r.active.state !== 'activated' || r.installing || r.waiting) return false;
      const names = (await caches.keys()).filter((n) => n.startsWith('tavrimo-'));
      return names.length === 1;
    }).catch(() => false);
    if (done) return;
    await sleep(100);
  }
  throw new Error('no offline copy after 60 s');
}

// The phone, as Lighthouse's mobile run emulates one: a 412 x 823 CSS-pixel screen at 1.75
// device pixels a CSS pixel, touch, a mobile viewport (Playwright sets these through Chromium's
// Emulation.setDeviceMetricsOverride and setTouchEmulationEnabled); its network 150 ms a round
// trip, 1.6 Mbit/s down and 750 kbit/s up, and its CPU 4 times slower than this machine's
// (both through the page's own DevTools session, before it navigates).
const PHONE_CONTEXT = { viewport: { width: 412, height: 823 }, deviceScaleFactor: 1.75,
  isMobile: true, hasTouch: true };
async function phonePage(browser, { throttled = true } = {}) {
  const context = await browser.newContext(PHONE_CONTEXT);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  // Each response of the page's own (the worker's fetches, which start after the first frame,
  // are not among them): its address, when it ended (the browser's monotonic clock and the
  // wall clock at its request, to put it on the page's timeline), its bytes on the wire.
  const responses = new Map();
  let clockOffset = null;  // wall clock minus monotonic clock, ms
  cdp.on('Network.requestWillBeSent', (e) => {
    if (clockOffset === null) clockOffset = e.wallTime * 1000 - e.timestamp * 1000;
    responses.set(e.requestId, { url: e.request.url, status: 0, bytes: 0, end: null });
  });
  cdp.on('Network.responseReceived', (e) => {
    const r = responses.get(e.requestId);
    if (r) r.status = e.response.status;
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = responses.get(e.requestId);
    if (r) { r.bytes = e.encodedDataLength; r.end = e.timestamp * 1000; }
  });
  await cdp.send('Network.enable');
  if (throttled) {
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
      downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  }
  // The responses so far, each its path, status, bytes and end in ms from navigation.
  const finished = async () => {
    const origin = await page.evaluate(() => performance.timeOrigin);
    return [...responses.values()].filter((r) => r.url.startsWith('http') && r.end !== null)
      .map((r) => ({ path: new URL(r.url).pathname, status: r.status, bytes: r.bytes,
        end: r.end + clockOffset - origin }));
  };
  return { context, page, finished };
}

async function phoneRun() {
  out(`Web build on an emulated phone (${new Date().toISOString().slice(0, 10)}, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}, Chromium headless, SwiftShader WebGL)`);
  out('412 x 823 CSS pixels at 1.75, touch, mobile; 150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up; CPU slowed 4x\n');
  const site = await host(SITE);
  const browser = await launch();
  // The bare page shows a picture of the game's first frame as the phone shows it.
  const bareDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tav-bare-'));
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(bareDir, 'bare.html'));
  {
    const { context, page } = await phonePage(browser, { throttled: false });
    await page.goto(site.url);
    await firstFrame(page);
    await page.locator('#canvas').screenshot({ path: path.join(bareDir, 'first.png') });
    await context.close();
  }
  const pictureBytes = fs.statSync(path.join(bareDir, 'first.png')).size;
  const bare = await host(bareDir);
  const times = { game: [], bare: [] };
  const visits = [];
  for (let i = 0; i < RUNS; i++) {
    for (const which of ['game', 'bare']) {
      const { context, page, finished } = await phonePage(browser);
      if (which === 'game') {
        site.reset();
        await page.goto(site.url);
        const first = await firstFrame(page);
        times.game.push(first);
        await offlineCopyDone(page);
        await sleep(500);
        visits.push({ first, responses: await finished(), host: site.log.map((r) => ({ ...r })) });
      } else {
        await page.goto(bare.url + 'bare.html?picture=first.png');
        times.bare.push(await firstFrame(page));
      }
      await context.close();
    }
  }
  await browser.close();
  await bare.close();
  await site.close();
  fs.rmSync(bareDir, { recursive: true, force: true });

  const row = (what, a) => `| ${what} | ${median(a).toFixed(0)} | ${a.map((v) => v.toFixed(0)).join(', ')} |`;
  out(`Navigation to the first frame, cold, ms, median of ${RUNS} alternating runs:`);
  out('');
  out('| page | median | all runs |');
  out('|---|---:|---|');
  out(row('game', times.game));
  out(row('bare page', times.bare));
  out('');
  const ratios = times.game.map((g, j) => g / times.bare[j]);
  out(`Game / bare page: ${(median(times.game) / median(times.bare)).toFixed(2)} ` +
      `(medians; run by run ${median(ratios).toFixed(2)}); the bare page's picture: ` +
      `${kb(pictureBytes)} kB of PNG`);

  // The bytes: the page's responses (the browser's count, headers and body as they came),
  // those ended by the first frame and the rest; the whole visit as the host sent it.
  const before = (v) => v.responses.filter((r) => r.end <= v.first);
  const sum = (list) => list.reduce((t, r) => t + r.bytes, 0);
  const totals = visits.map((v) => sum(before(v)));
  const mid = visits[times.game.indexOf(median(times.game))];
  out('');
  out(`Transferred before the first frame (the page's responses ended by then, bytes on the wire): ` +
      `${kb(median(totals))} kB (median of ${RUNS}; all: ${totals.map(kb).join(', ')})`);
  out(`The whole first visit, offline copy included, as the host sent it: ` +
      `${kb(median(visits.map((v) => sum(v.host))))} kB (median of ${RUNS})`);
  out('');
  out(`The responses of the run with the median first frame (${mid.first.toFixed(0)} ms):`);
  out('');
  out('| path | status | bytes on the wire | ended at, ms | before the first frame |');
  out('|---|---|---:|---:|---|');
  for (const r of [...mid.responses].sort((a, b) => a.end - b.end)) {
    out(`| ${r.path} | ${r.status} | ${r.bytes} | ${r.end.toFixed(0)} | ${r.end <= mid.first ? 'yes' : 'no'} |`);
  }
  const after = mid.responses.filter((r) => r.end > mid.first);
  out(`| before the first frame, ${mid.responses.length - after.length} responses | | ${sum(before(mid))} | | |`);
  out(`| after it, the page's own, ${after.length} responses | | ${sum(after)} | | |`);
  fs.writeFileSync(path.join(SITE, '..', 'bench-web-phone.md'), lines.join('\n') + '\n');
}

(async () => {
  if (PHONE) {
    await phoneRun();
    return;
  }
  out(`Web build figures (${new Date().toISOString().slice(0, 10)}, ${os.cpus().length} cores, Chromium headless, SwiftShader WebGL)\n`);
  out('| file | raw bytes | gzip -9 bytes |');
  out('|---|---:|---:|');
  const files = fs.readdirSync(SITE, { recursive: true })
    .filter((f) => fs.statSync(path.join(SITE, f)).isFile()).sort();
  let rawAll = 0, gzAll = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(SITE, f));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    rawAll += bytes.length;
    gzAll += gz;
    if (bytes.length > 20000) out(`| ${f} | ${bytes.length} | ${gz} |`);
  }
  out(`| all ${files.length} files | ${rawAll} | ${gzAll} |`);

  const site = await host(SITE);
  const beforeSite = BEFORE ? await host(BEFORE) : null;
  const browser = await launch();

  // The bare page shows a picture of the game's first frame.
  const bareDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tav-bare-'));
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(bareDir, 'bare.html'));
  {
    const context = await browser.newContext({ viewport: VIEWPORT });
    const page = await context.newPage();
    await page.goto(site.url);
    await firstFrame(page);
    await page.locator('#canvas').screenshot({ path: path.join(bareDir, 'first.png') });
    await context.close();
  }
  const bare = await host(bareDir);

  const times = { before: { cold: [], warm: [] }, game: { cold: [], warm: [] },
    bare: { cold: [], warm: [] } };
  const steps = { before: [], game: [] };
  const visits = { before: [], game: [] };
  for (let i = 0; i < RUNS; i++) {
    for (const which of [...(beforeSite ? ['before'] : []), 'game', 'bare']) {
      const context = await browser.newContext({ viewport: VIEWPORT });
      const page = await context.newPage();
      if (which !== 'bare') {
        const served = which === 'game' ? site : beforeSite;
        served.reset();
        await page.goto(served.url);
        times[which].cold.push(await firstFrame(page));
        await offlineCopyDone(page);  // after the late files, which the timeline shows too
        steps[which].push(await timeline(page));
        await sleep(500);
        visits[which].push(served.log.map((r) => ({ ...r })));
        await page.reload();
      } else {
        await page.goto(bare.url + 'bare.html?picture=first.png');
        times.bare.cold.push(await firstFrame(page));
        await page.reload();
      }
      times[which].warm.push(await firstFrame(page));
      await context.close();
    }
  }
  // The same first visit on a sharp screen (2 device pixels a CSS pixel).
  let sharp;
  {
    const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2 });
    const page = await context.newPage();
    site.reset();
    await page.goto(site.url);
    await firstFrame(page);
    await offlineCopyDone(page);
    await sleep(500);
    sharp = site.log.map((r) => ({ ...r }));
    await context.close();
  }
  await browser.close();
  await bare.close();
  if (beforeSite) await beforeSite.close();
  fs.rmSync(bareDir, { recursive: true, force: true });

  const row = (what, a) => `| ${what} | ${median(a).toFixed(0)} | ${a.map((v) => v.toFixed(0)).join(', ')} |`;
  out('');
  out(`Navigation to the first frame, ms, median of ${RUNS} alternating runs:`);
  out('');
  out('| page | median | all runs |');
  out('|---|---:|---|');
  const pages = BEFORE ? [['before', 'game before'], ['game', 'game']] : [['game', 'game']];
  for (const k of ['cold', 'warm']) {
    for (const [which, label] of pages) out(row(`${label}, ${k}`, times[which][k]));
    out(row(`bare page, ${k}`, times.bare[k]));
  }
  out('');
  for (const [which, label] of pages) {
    const ratios = (k) => times[which][k].map((g, j) => g / times.bare[k][j]);
    out(`${label[0].toUpperCase()}${label.slice(1)} / bare page: cold ` +
        `${(median(times[which].cold) / median(times.bare.cold)).toFixed(2)} ` +
        `(medians; run by run ${median(ratios('cold')).toFixed(2)}), ` +
        `warm ${(median(times[which].warm) / median(times.bare.warm)).toFixed(2)}`);
  }

  // The break-down: each step's end, in the order of the median run's timeline.
  const order = [
    ['tav-page', 'page script running'],
    ['tavrimo.js fetched', 'tavrimo.js fetched'],
    ['tavrimo.wasm fetched', 'tavrimo.wasm fetched'],
    ['pictures-1x.data fetched', 'pictures-1x.data fetched'],
    ['tav-compiled', 'program compiled'],
    ['tav-script-run', 'tavrimo.js run up to the program'],
    ['tav-instantiated', 'program instantiated'],
    ['tav-pictures-decoded', 'pictures decoded (WebP, by the browser)'],
    ['tav-idb-read', 'IndexedDB read'],
    ['tav-main', 'main() entered'],
    ['tav-window', 'window and WebGL'],
    ['tav-pictures', 'pictures'],
    ['tav-font', 'font'],
    ['tav-sounds', 'sounds'],
    ['tav-player-files', "player's files loaded"],
    ['first frame', 'first frame'],
    ['late.data fetched', 'after it: late files fetched'],
    ['tav-late-unpacked', 'after it: late files unpacked'],
    ['tav-sounds-decoded', 'after it: sounds decoded'],
  ];
  // What runs beside the steps, timed from its own request: the fetches, and the page's read
  // of the player's files (IndexedDB), which the program's start does not wait for until it
  // loads them (a build before that waited for it before main()).
  const asked = {};
  for (const f of ['tavrimo.js', 'tavrimo.wasm', 'tavrimo.data', 'pictures-1x.data', 'late.data'])
    asked[`${f} fetched`] = `${f} asked`;
  asked['tav-idb-read'] = 'tav-idb-asked';
  out('');
  out(`Cold start, ms from navigation, median of ${RUNS} (a step's time: from the step before it ends, or for a fetch or the IndexedDB read from its request):`);
  out('');
  const columns = pages.map(([which]) => which);
  out(BEFORE ? '| step | before: ends at | took | after: ends at | took |'
    : '| step | ends at | took |');
  out(BEFORE ? '|---|---:|---:|---:|---:|' : '|---|---:|---:|');
  const at = (which, key) =>
    median(steps[which].map((s) => s[key] ?? NaN).filter((v) => !Number.isNaN(v)));
  const previous = { before: 0, game: 0 };
  for (const [key, label] of order) {
    const cells = columns.map((which) => {
      const end = at(which, key);
      if (Number.isNaN(end) || end === undefined) return '| | ';
      // A step in order, or one of a build without its request's mark: from the step before.
      const from = asked[key] ? at(which, asked[key]) : NaN;
      const inOrder = !Number.isFinite(from);
      const took = end - (inOrder ? previous[which] : from);
      if (inOrder) previous[which] = end;
      return `| ${end.toFixed(0)} | ${took.toFixed(0)} `;
    });
    if (cells.every((c) => c === '| | ')) continue;
    out(`| ${label}${asked[key] ? ', from its request' : ''} ${cells.join('')}|`);
  }

  // The first visit's transfer: the median run's at 1x, and the one at 2x, by file.
  const bytesOf = (visit) => visit.reduce((t, r) => t + r.bytes, 0);
  // A site's median visit at 1x and the bytes of each.
  const medianVisit = (list) => {
    const totals = list.map(bytesOf);
    return { visit: list[totals.indexOf(median(totals))], totals };
  };
  const { visit: mid, totals } = medianVisit(visits.game);
  const byFile = (visit) => {
    const files = {};
    for (const r of visit) {
      const e = files[r.path] || (files[r.path] = { n: 0, bytes: 0, statuses: [] });
      e.n++;
      e.bytes += r.bytes;
      e.statuses.push(r.status);
    }
    return files;
  };
  out('');
  out(`A first visit at 1x, offline copy included (host.js: gzip, ETag, max-age=600): ` +
      `${kb(median(totals))} kB in ${mid.length} requests (median of ${RUNS}; all: ${totals.map(kb).join(', ')})`);
  out(`A first visit at 2x (deviceScaleFactor 2), offline copy included: ${kb(bytesOf(sharp))} kB in ${sharp.length} requests`);
  if (BEFORE) {
    const before = medianVisit(visits.before);
    out(`The same before: ${kb(bytesOf(before.visit))} kB in ${before.visit.length} requests (median of ${RUNS})`);
  }
  const at1 = byFile(mid), at2 = byFile(sharp);
  const paths = [...new Set([...Object.keys(at1), ...Object.keys(at2)])]
    .sort((a, b) => ((at2[b] || at1[b]).bytes - (at2[a] || at1[a]).bytes));
  const cell = (e) => (e ? `${e.n} (${e.statuses.join(', ')}) | ${e.bytes}` : '0 | 0');
  out('');
  out('| path | at 1x: requests (status) | bytes on the wire | at 2x: requests (status) | bytes on the wire |');
  out('|---|---|---:|---|---:|');
  for (const p of paths) out(`| ${p} | ${cell(at1[p])} | ${cell(at2[p])} |`);

  // Idle: each measured in a browser of its own, in turns, twice.
  const idleDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tav-idle-'));
  fs.copyFileSync(path.join(__dirname, 'bare.html'), path.join(idleDir, 'bare.html'));
  const idleServer = await host(idleDir);
  if (NO_IDLE) {
    await site.close();
    fs.writeFileSync(path.join(SITE, '..', 'bench-web.md'), lines.join('\n') + '\n');
    return;
  }
  const idle = { game: [], bare: [] };
  for (let round = 0; round < 2; round++) {
    for (const which of ['game', 'bare']) {
      const b = await launch();
      const context = await b.newContext({ viewport: VIEWPORT });
      const page = await context.newPage();
      if (which === 'game') {
        await page.goto(site.url);
        await firstFrame(page);
        const box = await page.locator('#canvas').boundingBox();
        await page.mouse.click(box.x + 448, box.y + 720);  // OK: the menu
        await page.mouse.move(box.x + 860, box.y + 700);
        await sleep(500);
        if (round === 0) await page.locator('#canvas').screenshot({ path: path.join(idleDir, 'menu.png') });
      } else {
        await page.goto(idleServer.url + 'bare.html?picture=menu.png');
        await firstFrame(page);
      }
      await sleep(2000);
      const c0 = treeCpu(process.pid);
      const t0 = Date.now();
      await sleep(10000);
      idle[which].push((treeCpu(process.pid) - c0) / ((Date.now() - t0) / 1000));
      await b.close();
    }
  }
  await idleServer.close();
  fs.rmSync(idleDir, { recursive: true, force: true });
  await site.close();
  const mean = (a) => a.reduce((t, v) => t + v, 0) / a.length;
  const g = mean(idle.game), bb = mean(idle.bare);
  out('');
  out('Idle menu, CPU seconds per second of the whole browser (two 10 s samples each):');
  out(`- game: ${idle.game.map((v) => v.toFixed(3)).join(', ')}`);
  out(`- bare page: ${idle.bare.map((v) => v.toFixed(3)).join(', ')}`);
  out(`- game / bare, means: ${(g / bb).toFixed(2)} (${g.toFixed(3)} / ${bb.toFixed(3)})`);
  fs.writeFileSync(path.join(SITE, '..', 'bench-web.md'), lines.join('\n') + '\n');
})().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
