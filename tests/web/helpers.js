// What the browser tests share (cases/*.js, run by run.js): the browser and its page, the
// game's drawing-area points and presses steered by the game's frames, screenshots and their
// comparison, the player's files as the browser keeps them, the steps of a game, and the
// page's start and offline copy.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('./server');
const { pngPixels } = require('../../cmake/web/png_pixels');

// The folders the runner was given: pictures and logs go to `out`; the Linux build's screens
// at 100 % and 200 % are in `linux` and `linux2x` (null when not given).
const folders = { out: null, linux: null, linux2x: null };
// The project's top folder, for the game's own files (its data, the build's scripts).
const ROOT = path.join(__dirname, '../..');

const W = 896, H = 768;
const PARK = [860, 700];  // off every button
const CHROMIUM = process.env.TAV_CHROMIUM || '/usr/bin/chromium';
// ImageMagick's converter: 7's magick where it is there, else 6's convert (as in the window tests).
const CONVERT = fs.existsSync('/usr/bin/magick') ? '/usr/bin/magick' : 'convert';
const ARGS = ['--no-sandbox', '--disable-gpu-sandbox', '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];
// Debian's Chromium, headless, with the given switches (the tests' own unless told).
const launchBrowser = (args = ARGS) => chromium.launch({ executablePath: CHROMIUM, args });

// ---- Small helpers ------------------------------------------------------------------------

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
class Failure extends Error {}
function check(ok, what) {
  if (!ok) throw new Failure(what);
  log(`  ok: ${what}`);
}
const logLines = [];
function log(line) { console.log(line); logLines.push(line); }
// A check that waits: fails with its name when the wait runs out.
async function checkWithin(wait, what) {
  try {
    await wait;
  } catch (e) {
    throw new Failure(`${what} (${e.message.split('\n')[0]})`);
  }
  log(`  ok: ${what}`);
}

// Measures again every 100 ms until the measure is ok or the time runs out; the last measure.
// For the page's layout, which follows a change only once the page has heard of it.
async function settled(measure, ok, timeout) {
  const end = Date.now() + timeout;
  let m = await measure();
  while (!ok(m) && Date.now() < end) {
    await sleep(100);
    m = await measure();
  }
  return m;
}

// Board cell (c, r) of a game is centred at (64 + 64c, 160 + 64r).
const cell = (c, r) => [64 + 64 * c, 160 + 64 * r];
// Letter tile i (A = 0) of the name entry is centred at (340 + 72c, 345 + 72r).
const letter = (ch) => {
  const i = ch.charCodeAt(0) - 65;
  return [340 + 72 * (i % 4), 345 + 72 * Math.floor(i / 4)];
};

// The game's drawing-area point (x, y) in page coordinates, through the canvas's shown box.
async function toPage(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x + (x + 0.5) * box.width / W, box.y + (y + 0.5) * box.height / H];
}
// Game frames run so far, as the program counts them; null before the program is there.
async function framesRun(page) {
  return page.evaluate(() => (window.Module && Module._tav_frames_run ? Module._tav_frames_run() : null));
}
// Waits until the game has run n more frames. Its screens change and its tiles fly by frames,
// and on a busy machine a frame can take any time, so the tests steer by frames, not by the
// clock.
async function frames(page, n, timeout = 20000) {
  const start = await framesRun(page);
  if (start === null) throw new Failure('the page does not count the game\'s frames');
  const end = Date.now() + timeout;
  for (let now = start; now < start + n; now = await framesRun(page)) {
    if (Date.now() > end) throw new Failure(`the game ran ${now - start} of ${n} frames in ${timeout / 1000} s`);
    await sleep(16);
  }
}
// Tiles fly 16 pixels a frame, from the hand at (448, 64) (a new level's targets too) to
// their cell, and land within 8 pixels of it: the frames a flight to (x, y) takes, and two more.
const flight = (x, y) => Math.ceil(Math.hypot(x - 448, y - 64) / 16) + 2;
async function move(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.mouse.move(px, py);
  await frames(page, 2);  // a frame sees the pointer there before the press
}
// A click after which the game may run no more frames (the exit button ends the program).
async function finalClick(page, x, y, button = 'left') {
  await move(page, x, y);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
}
async function click(page, x, y, button = 'left') {
  await finalClick(page, x, y, button);
  await frames(page, 2);
}
async function park(page) { await move(page, PARK[0], PARK[1]); }
// A tap on a touch screen, which the game takes as a click.
async function tap(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.touchscreen.tap(px, py);
  await frames(page, 2);
}

// Screenshot pixels per game pixel: the canvas's shown size in CSS pixels times the screen's
// pixels per CSS pixel.
async function shotScale(page) {
  const box = await page.locator('#canvas').boundingBox();
  return box.width * await page.evaluate(() => window.devicePixelRatio) / W;
}

// A page whose metrics the test changed through its own CDP session (page.tavMetrics) is
// pictured through that session too: Playwright's screenshot knows only its own metrics and
// may put them back for its picture, the canvas then laid out for the window before.
async function shot(page, name) {
  const file = path.join(folders.out, `${name}.png`);
  if (page.tavMetrics) {
    const box = await page.locator('#canvas').boundingBox();
    const { data } = await page.tavMetrics.send('Page.captureScreenshot',
      { format: 'png', clip: { ...box, scale: 1 } });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  } else {
    await page.locator('#canvas').screenshot({ path: file });
  }
  return file;
}

// ImageMagick: pixels that differ between two pictures (any channel, exact), with the given
// rectangles [x, y, w, h] painted out of both first.
function differing(a, b, masks = [], name = 'diff') {
  const prep = (file, tag) => {
    const out = path.join(folders.out, `${name}-${tag}.png`);
    const draw = masks.flatMap(([x, y, w, h]) => ['-draw', `rectangle ${x},${y} ${x + w - 1},${y + h - 1}`]);
    execFileSync(CONVERT, [file, '-alpha', 'off', '-fill', 'magenta', ...draw, `PNG24:${out}`]);
    return out;
  };
  const pa = prep(a, 'a'), pb = prep(b, 'b');
  // compare prints the count on standard error, and exits 1 when the pictures differ.
  const run = spawnSync('compare', ['-metric', 'AE', pa, pb, path.join(folders.out, `${name}.png`)]);
  const text = run.stderr.toString();
  const n = parseFloat(text);
  if (Number.isNaN(n)) throw new Error(`compare: ${text}`);
  return n;
}

// ImageMagick: the root mean square difference of two pictures of one size, 0..1.
function rmse(a, b) {
  const text = spawnSync('compare', ['-metric', 'RMSE', a, b, 'null:']).stderr.toString();
  const m = /\(([0-9.e+-]+)\)/.exec(text);
  if (!m) throw new Error(`compare: ${text}`);
  return parseFloat(m[1]);
}
// A picture resized by a percentage, filtered (ImageMagick's triangle filter), into the out folder.
function resized(file, percent, name) {
  const out = path.join(folders.out, `${name}.png`);
  execFileSync(CONVERT, [file, '-alpha', 'off', '-filter', 'triangle', '-resize', `${percent}%`, `PNG24:${out}`]);
  return out;
}

// A PNG screenshot's pixels (8-bit RGB or RGBA, not interlaced, as Chromium writes them).
const readPng = (file) => pngPixels(fs.readFileSync(file), file);

// The share of the pixels of the 56 x 56 square centred on (cx, cy) in game pixels (a tile
// clear of the grid lines) that differ between two decoded screenshots of the same scale.
function squareChange(a, b, cx, cy, scale) {
  const x0 = Math.round((cx - 28) * scale), x1 = Math.round((cx + 28) * scale);
  const y0 = Math.round((cy - 28) * scale), y1 = Math.round((cy + 28) * scale);
  let n = 0, all = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      all++;
      const i = (y * a.width + x) * a.channels, j = (y * b.width + x) * b.channels;
      if (a.data[i] !== b.data[j] || a.data[i + 1] !== b.data[j + 1] || a.data[i + 2] !== b.data[j + 2]) n++;
    }
  }
  return n / all;
}

// For each board cell, the share of its pixels that differ between two screenshots.
function cellChanges(beforeFile, afterFile, scale) {
  const a = readPng(beforeFile), b = readPng(afterFile);
  const changes = [];
  for (let r = 0; r < 8; r++) {
    for (let c = 0; c < 13; c++) {
      const [cx, cy] = cell(c, r);
      changes.push({ cell: [c, r], share: squareChange(a, b, cx, cy, scale) });
    }
  }
  return changes;
}

// The first frame, then the late files in (site.js asks for them at the first frame): from
// then on the game takes each press and key as it comes, where before them it holds them.
async function waitLateFiles(page, timeout = 30000) {
  await page.waitForFunction(() => window.tavLateFilesMs !== undefined, null, { timeout });
}
async function waitFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout });
  await waitLateFiles(page, timeout);
  await frames(page, 5);
}

async function openGame(page, url) {
  await page.goto(url);
  await waitFirstFrame(page);
}

// A picture package of the site (cmake/web/pictures.js): its line of JSON, and where each of
// its pictures' WebP bytes are in it.
function picturePackage(file) {
  const bytes = fs.readFileSync(file);
  const end = bytes.indexOf(10);
  const head = JSON.parse(bytes.subarray(0, end).toString());
  let at = end + 1;
  const pictures = head.pictures.map(([name, size]) => {
    const picture = { name, start: at, size };
    at += size;
    return picture;
  });
  return { bytes, head, pictures };
}

// ---- The player's files in IndexedDB, as the program's file system keeps them --------------

const PLAYER = '/save/tavrimo';

async function readPlayerFile(page, name) {
  return page.evaluate(({ key }) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onsuccess = () => {
        db.close();
        resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      };
      get.onerror = () => reject(get.error);
    };
  }), { key: `${PLAYER}/${name}` });
}

// Puts a file into the store as the program would have synced it (folder entry included).
async function writePlayerFile(page, name, bytes) {
  await page.evaluate(({ folder, key, bytes }) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save', 21);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction('FILE_DATA', 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const now = new Date();
      store.put({ timestamp: now, mode: 0o40700 }, folder);
      store.put({ timestamp: now, mode: 0o100644, contents: new Uint8Array(bytes) }, key);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  }), { folder: PLAYER, key: `${PLAYER}/${name}`, bytes });
}

async function waitPlayerFile(page, name, test, what, timeout = 5000) {
  const end = Date.now() + timeout;
  let bytes = null;
  while (Date.now() < end) {
    bytes = await readPlayerFile(page, name);
    if (bytes && test(bytes)) {
      log(`  ok: ${what}`);
      return bytes;
    }
    await sleep(100);
  }
  throw new Failure(`${what} (${name} holds ${bytes ? JSON.stringify(bytes) : 'nothing'})`);
}

// The score file's records: name length (32-bit little-endian), name, points.
function encodeTable(entries) {
  const out = [];
  const int32 = (v) => { const b = Buffer.alloc(4); b.writeInt32LE(v); out.push(...b); };
  for (const [name, points] of entries) {
    int32(name.length);
    out.push(...Buffer.from(name, 'latin1'));
    int32(points);
  }
  return out;
}
function decodeTable(bytes) {
  const b = Buffer.from(bytes);
  const entries = [];
  let at = 0;
  while (at + 4 <= b.length) {
    const n = b.readInt32LE(at);
    if (n < 0 || at + 8 + n > b.length) break;
    entries.push([b.toString('latin1', at + 4, at + 4 + n), b.readInt32LE(at + 4 + n)]);
    at += 8 + n;
  }
  return entries;
}
const LOW_TABLE = [['AAAAA', -1000], ['BBBBB', -2000], ['CCCCC', -3000], ['DDDDD', -4000],
  ['EEEEE', -5000]];

// ---- Playing -------------------------------------------------------------------------------

async function toMenu(page, press = click) { await press(page, 448, 720); await frames(page, 3); }
// From the menu, a new game, with the given press, once level one's targets are in their
// cells, (4, 3) and (8, 3).
async function newGame(page, press = click) {
  await press(page, 448, 192);
  await frames(page, flight(...cell(4, 3)));
}
// The same from the title (or the high-score table).
async function startGame(page, press = click) {
  await toMenu(page, press);
  await newGame(page, press);
}
async function toHighScores(page) {
  await toMenu(page);
  await click(page, 448, 499);
  await park(page);
  await frames(page, 3);
}

// Whether the tile in hand, centred at (448, 64), is the joker: the joker's colour steps every
// frame, any other tile stands still, so two pictures of it a quarter of a second apart differ
// only for the joker.
async function handIsJoker(page, tag) {
  const scale = await shotScale(page);
  const a = readPng(await shot(page, `${tag}-hand-a`));
  await frames(page, 15);
  const b = readPng(await shot(page, `${tag}-hand-b`));
  return squareChange(a, b, 448, 64, scale) > 0.05;
}

// Bins the tile in hand with the given action and says whether it was the joker (seen just
// before).
async function binTile(page, tag, action) {
  const joker = await handIsJoker(page, tag);
  await action();
  if (joker) log('  a joker was binned');
  return joker;
}

// Offers the tile in hand to the cells beside level one's two targets, (4, 3) and (8, 3),
// until one takes it; when none does, a right click bins the tile (-20, or +100 for the joker)
// and the next one is offered. A placed tile shows in its cell; a refused one leaves the cell
// as it was. Returns the cell, the screenshots around that click, how many tiles were binned
// and how many of those were jokers.
async function placeOneTile(page, tag, clickAt = click) {
  const order = [[4, 2], [8, 2], [4, 4], [8, 4], [3, 3], [5, 3], [7, 3], [9, 3]];
  // A piece fits one of the first level's two targets a little under half the time, so eight
  // pieces in a row that fit neither come about once in a hundred calls; twenty, never.
  let jokers = 0;
  for (let binned = 0; binned < 20; binned++) {
    for (const [c, r] of order) {
      await park(page);
      const before = await shot(page, `${tag}-before`);
      await clickAt(page, ...cell(c, r));
      await park(page);
      await frames(page, flight(...cell(c, r)));
      const after = await shot(page, `${tag}-after`);
      const scale = await shotScale(page);
      const share = cellChanges(before, after, scale).find((ch) => ch.cell[0] === c && ch.cell[1] === r).share;
      if (share > 0.5) return { cell: [c, r], before, after, scale, binned, jokers };
    }
    await park(page);
    if (await binTile(page, tag, () => click(page, PARK[0], PARK[1], 'right'))) jokers++;
    await frames(page, 5);
  }
  throw new Failure('no cell took a tile');
}

// ---- The page and its offline copy -----------------------------------------------------------

// A script for addInitScript that hands the page's Module to `change` as site.js sets it,
// before the program's script reads it. `change` runs in the page, so it may use nothing of
// the tests' own files.
function onModule(change) {
  return `(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get() { return module; },
      set(m) { module = m; if (m) (${change})(m); }
    });
  })();`;
}

// Waits until the worker of the site at the page's address is active, with its offline copy
// (the cache named in its sw.js, with the density's suffix for a denser one) holding the
// game's files and no other copy left; returns that name.
async function waitSiteCached(page, timeout = 30000, density = 1) {
  const name = await page.evaluate(async () =>
    /var CACHE = '([^']+)'/.exec(await (await fetch('sw.js', { cache: 'no-store' })).text())[1]) +
    (density > 1 ? `-${density}x` : '');
  // An async test is evaluated again and again here: waitForFunction would take the promise
  // it returns for a true value.
  const end = Date.now() + timeout;
  for (;;) {
    // What was seen, for the message when the wait runs out: the workers' states and copies.
    const seen = await page.evaluate(async (want) => {
      const r = await navigator.serviceWorker.getRegistration();
      const state = (w) => (w ? w.state : 'none');
      const names = (await caches.keys()).filter((n) => n.startsWith('tavrimo-'));
      const done = !!r && !!r.active && r.active.state === 'activated' && !r.installing && !r.waiting &&
        names.length === 1 && names[0] === want &&
        (await (await caches.open(want)).match('late.data')) !== undefined;
      return { done, workers: r ? `active ${state(r.active)}, installing ${state(r.installing)}, waiting ${state(r.waiting)}` : 'none registered', names };
    }, name);
    if (seen.done) break;
    if (Date.now() > end) {
      throw new Error(`no lone active offline copy ${name} after ${timeout} ms (workers: ${seen.workers}; copies: ${seen.names.join(', ') || 'none'})`);
    }
    await sleep(200);
  }
  return name;
}

module.exports = {
  folders, ROOT, W, H, ARGS, launchBrowser, serve,
  sleep, Failure, check, log, logLines, checkWithin, settled,
  cell, letter, frames, finalClick, click, park, tap,
  shot, differing, rmse, resized, cellChanges,
  waitLateFiles, waitFirstFrame, openGame,
  readPlayerFile, writePlayerFile, waitPlayerFile, encodeTable, decodeTable, LOW_TABLE,
  toMenu, newGame, startGame, toHighScores, binTile, placeOneTile,
  onModule, waitSiteCached, picturePackage,
};
