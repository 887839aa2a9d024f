// The web build in Debian's Chromium, headless, driven by playwright-core against the built
// site served on 127.0.0.1: the screens against the Linux build's, a game played with real
// clicks, the player's files kept in the browser, a scaled page, touch, damaged and missing
// files, the offline copy and its replacement by a new version, and the sound.
//
//   node tests/web/run.js <site folder> <out folder> [<Linux screens folder> [<the same at 200 %>]]
//
// Screenshots and a log of each test go to the out folder. Exit status 0 when every test
// passed; without the Linux screens the tests that compare with them fail.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawnSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('./server');

const [siteArg, outArg, linuxArg, linux2xArg] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('usage: node run.js <site folder> <out folder> [<Linux screens folder> [<the same at 200 %>]]');
  process.exit(2);
}
const SITE = path.resolve(siteArg);
const OUT = path.resolve(outArg);
const LINUX = linuxArg ? path.resolve(linuxArg) : null;
const LINUX_2X = linux2xArg ? path.resolve(linux2xArg) : null;
fs.mkdirSync(OUT, { recursive: true });

const W = 896, H = 768;
const PARK = [860, 700];  // off every button
const CHROMIUM = process.env.TAV_CHROMIUM || '/usr/bin/chromium';
const ARGS = ['--no-sandbox', '--disable-gpu-sandbox', '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--autoplay-policy=user-gesture-required'];

// ---- Small helpers ------------------------------------------------------------------------

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
class Failure extends Error {}
function check(ok, what) {
  if (!ok) throw new Failure(what);
  log(`  ok: ${what}`);
}
let logLines = [];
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
  const file = path.join(OUT, `${name}.png`);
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
    const out = path.join(OUT, `${name}-${tag}.png`);
    const draw = masks.flatMap(([x, y, w, h]) => ['-draw', `rectangle ${x},${y} ${x + w - 1},${y + h - 1}`]);
    execFileSync('convert', [file, '-alpha', 'off', '-fill', 'magenta', ...draw, `PNG24:${out}`]);
    return out;
  };
  const pa = prep(a, 'a'), pb = prep(b, 'b');
  // compare prints the count on standard error, and exits 1 when the pictures differ.
  const run = spawnSync('compare', ['-metric', 'AE', pa, pb, path.join(OUT, `${name}.png`)]);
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
// A picture resized by a percentage, filtered (ImageMagick's triangle filter), into OUT.
function resized(file, percent, name) {
  const out = path.join(OUT, `${name}.png`);
  execFileSync('convert', [file, '-alpha', 'off', '-filter', 'triangle', '-resize', `${percent}%`, `PNG24:${out}`]);
  return out;
}

// A PNG screenshot's pixels (8-bit RGB or RGBA, not interlaced, as Chromium writes them).
function readPng(file) {
  const buf = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) throw new Error(`${file}: unexpected PNG kind`);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, data: out };
}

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

async function waitFirstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout });
  await frames(page, 5);
}

async function openGame(page, url) {
  await page.goto(url);
  await waitFirstFrame(page);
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

// ---- The tests -----------------------------------------------------------------------------

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

// The renderer hands its first three shaders to the browser without asking whether they
// compiled, and asks only when a program made of them fails to link (scripts/deps/web.sh):
// here each of the three is given a fault in its first source, so that it fails to compile
// once and must be compiled again.
function breakFirstShaders() {
  const shaderSource = WebGLRenderingContext.prototype.shaderSource;
  window.tavShadersBroken = 0;
  WebGLRenderingContext.prototype.shaderSource = function (shader, text) {
    if (window.tavShadersBroken < 3) {
      window.tavShadersBroken++;
      text += '\nthis is not GLSL;\n';
    }
    return shaderSource.call(this, shader, text);
  };
}

// Counts the shader programs linked before the first frame: each is a wait on the GPU process
// the first time it draws, and the title draws its grid's lines with the pictures' program.
function countLinks() {
  const linkProgram = WebGLRenderingContext.prototype.linkProgram;
  window.tavLinksBeforeFirstFrame = 0;
  WebGLRenderingContext.prototype.linkProgram = function (program) {
    if (window.tavFirstFrameMs === undefined) window.tavLinksBeforeFirstFrame++;
    return linkProgram.call(this, program);
  };
}

test('screens match the Linux build, also when its first shaders fail to compile', async ({ browser, server }) => {
  if (!LINUX) throw new Failure('no Linux screens to compare with (tests/web/run.sh takes them)');
  for (const [tag, init] of [['web', countLinks], ['web-shaders-broken', breakFirstShaders]]) {
    log(`  ${init === breakFirstShaders ? 'the first three shaders given a fault once' : 'as the page is'}:`);
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    await context.addInitScript(init);
    const page = await context.newPage();
    const { title, menu, highscores: scores } = await threeScreens(page, server.url, tag);
    if (init === breakFirstShaders) {
      const broken = await page.evaluate(() => window.tavShadersBroken);
      check(broken === 3, `three shaders were given a fault (${broken})`);
    } else {
      const links = await page.evaluate(() => window.tavLinksBeforeFirstFrame);
      check(links === 1, `the title's first frame is drawn with one shader program (${links} linked)`);
    }
    // The title's demonstration piece waits at the top with a random face and colour.
    const n1 = differing(title, path.join(LINUX, 'title.png'), [[416, 32, 64, 64]], `${tag}-title-diff`);
    const n2 = differing(menu, path.join(LINUX, 'menu.png'), [], `${tag}-menu-diff`);
    const n3 = differing(scores, path.join(LINUX, 'highscores.png'), [], `${tag}-highscores-diff`);
    log(`  differing pixels: title ${n1}, menu ${n2}, high scores ${n3} (of ${W * H})`);
    check(n1 === 0, 'the title screen is pixel-identical (the random piece left out)');
    check(n2 === 0, 'the menu is pixel-identical');
    check(n3 === 0, 'the high-score table is pixel-identical');
    await context.close();
  }
});

test('a game with real clicks; the table and volume kept; another player', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  // A table of low scores, so that this game's score enters it.
  await page.goto(server.url + 'LICENSE.txt');
  await writePlayerFile(page, 'H.score', encodeTable(LOW_TABLE));
  await openGame(page, server.url);
  await startGame(page);
  const placed = await placeOneTile(page, 'game');
  log(`  a tile went into cell ${placed.cell} (${placed.binned} binned before, ${placed.jokers} of them jokers)`);
  let jokers = placed.jokers;
  await park(page);
  await frames(page, 3);  // the new tile in hand
  if (await binTile(page, 'game-bin', () => click(page, 448, 720))) jokers++;  // the bin
  await park(page);
  await frames(page, 3);
  if (await binTile(page, 'game-right', () => click(page, 700, 600, 'right'))) jokers++;  // a right click
  await frames(page, 3);
  // Each binned piece costs 20, unless it was the joker (one piece in seventeen), which pays
  // 100: the score is +10 for the tile, -20 for each other piece binned and +100 for each joker.
  const bins = 2 + placed.binned;
  const expected = 10 - 20 * (bins - jokers) + 100 * jokers;
  await click(page, 864, 32);          // volume: two thirds -> one third
  await waitPlayerFile(page, 'OPT', (b) => b.length === 1 && b[0] === 2,
    'the volume is saved when it changes: OPT holds 2 before the game ends');
  await click(page, 96, 32);           // end the game early
  await frames(page, 3);
  for (const ch of 'PAGE') await click(page, ...letter(ch));
  await click(page, 448, 720);         // OK: into the table
  const table = decodeTable(await waitPlayerFile(page, 'H.score',
    (b) => decodeTable(b).some(([n]) => n === 'PAGE'), 'the table is saved when a name enters it'));
  log(`  table: ${JSON.stringify(table)}`);
  check(table.length === 5 && table[0][0] === 'PAGE' && table[0][1] === expected,
    `PAGE leads the table with +10 for the tile, -20 for each of the ${bins - jokers} pieces binned and +100 for each of the ${jokers} jokers binned: ${expected} (${table[0][1]})`);
  check(table[4][0] === 'DDDDD' && table[4][1] === -4000, 'the lowest old entry dropped out');
  await park(page);
  await frames(page, 3);
  const beforeReload = await shot(page, 'game-table-before-reload');

  await page.reload();
  await waitFirstFrame(page);
  await toHighScores(page);
  const afterReload = await shot(page, 'game-table-after-reload');
  const n = differing(beforeReload, afterReload, [], 'game-reload-diff');
  check(n === 0, `after a reload the table and the volume button look the same (${n} differ)`);

  await finalClick(page, 32, 32);  // the exit button
  await page.waitForSelector('#message:not([hidden])', { timeout: 5000 });
  const text = await page.textContent('#message');
  check(/ended/.test(text) && (await page.isVisible('#restart')),
    'the exit button ends the game; the page says so and offers to start again');
  check(decodeTable(await readPlayerFile(page, 'H.score'))[0][0] === 'PAGE',
    'the table is still there after the end');
  await page.click('#restart');
  await checkWithin(waitFirstFrame(page), 'starting again runs the game');
  await context.close();

  // Another player: a fresh browser profile has no files and the default table.
  const other = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page2 = await other.newPage();
  await openGame(page2, server.url);
  check((await readPlayerFile(page2, 'H.score')) === null, 'another context has no score file');
  await toHighScores(page2);
  const fresh = await shot(page2, 'other-player-table');
  const same = differing(fresh, afterReload, [], 'other-player-diff');
  check(same > 1000, `its table is not the first player's (${same} pixels differ)`);
  if (!LINUX) throw new Failure('no Linux screens to compare the default table with');
  const n2 = differing(fresh, path.join(LINUX, 'highscores.png'), [], 'other-linux-diff');
  check(n2 === 0, `its table is the default one, as the Linux build shows it (${n2} differ)`);
  await other.close();
});

// The last case: a dense screen's small window, whose canvas has fewer pixels than the game;
// the page downloads only the 2x pictures, which are then drawn filtered at 1x.
test('a scaled-down page: a click and a tap land on the cell', async ({ browser, server }) => {
  for (const [touch, width, height, ratio] of [[false, 640, 480, 1], [true, 640, 480, 1], [false, 400, 360, 2]]) {
    const context = await browser.newContext({ viewport: { width, height },
      hasTouch: touch, deviceScaleFactor: ratio });
    const page = await context.newPage();
    await openGame(page, server.url);
    const box = await page.locator('#canvas').boundingBox();
    log(`  canvas shown at ${box.width} x ${box.height}, ${ratio} screen pixels a CSS pixel`);
    check(box.width < W && Math.abs(box.width / box.height - W / H) < 0.01 &&
      box.x >= 0 && box.x + box.width <= width && box.y + box.height <= height,
    'the canvas is scaled down into the window with its aspect kept');
    const press = touch ? tap : click;
    await startGame(page, press);
    const tag = touch ? 'tap' : ratio > 1 ? 'scaled-dense' : 'scaled';
    const placed = await placeOneTile(page, tag, press);
    // The tile must be in the cell pressed: it is the one cell that changed as a whole (the
    // glowing targets pulse a little, a new tile covers its cell).
    const changes = cellChanges(placed.before, placed.after, placed.scale);
    const whole = changes.filter((ch) => ch.share > 0.5).map((ch) => ch.cell.join(','));
    log(`  cells changed as a whole: ${whole.join(' ')}`);
    check(whole.length === 1 && whole[0] === placed.cell.join(','),
      `${touch ? 'a tap' : 'a click'} placed a tile in the cell pressed (${placed.cell}) and nowhere else`);
    await context.close();
  }
});

test('full screen: the canvas fills the screen with its aspect kept, a click lands on the cell', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await context.newPage();
  try {
    await openGame(page, server.url);
    const small = await page.locator('#canvas').boundingBox();
    await page.click('#fullscreen');
    await checkWithin(page.waitForFunction(() => document.fullscreenElement &&
      document.fullscreenElement.id === 'stage', null, { timeout: 5000 }),
    'the button puts the game in full screen');
    // The page lays the canvas out again when it hears of the change; on a busy machine that
    // can come late, so the layout is watched for 5 s before it is judged.
    const fills = (room, box) => Math.abs(box.width / box.height - W / H) < 0.01 &&
      (Math.abs(box.width - room[0]) <= 1 || Math.abs(box.height - room[1]) <= 1) &&
      box.width <= room[0] + 1 && box.height <= room[1] + 1;
    const { room, box } = await settled(async () => ({
      room: await page.evaluate(() => [document.fullscreenElement.clientWidth,
        document.fullscreenElement.clientHeight]),
      box: await page.locator('#canvas').boundingBox(),
    }), (m) => fills(m.room, m.box), 5000);
    log(`  full screen ${room[0]} x ${room[1]}, canvas ${box.width} x ${box.height} (was ${small.width} x ${small.height})`);
    check(fills(room, box), 'the canvas fills the screen in one direction, its aspect kept');
    await startGame(page);
    const placed = await placeOneTile(page, 'full');
    const whole = cellChanges(placed.before, placed.after, placed.scale)
      .filter((ch) => ch.share > 0.5).map((ch) => ch.cell.join(','));
    check(whole.length === 1 && whole[0] === placed.cell.join(','),
      `a click placed a tile in the cell pressed (${placed.cell}) and nowhere else`);
    await page.evaluate(() => document.exitFullscreen());
    await checkWithin(page.waitForFunction(() => document.fullscreenElement === null, null,
      { timeout: 5000 }), 'full screen ends');
    const isBack = (b) => Math.abs(b.width - small.width) <= 1 && Math.abs(b.height - small.height) <= 1;
    const back = await settled(() => page.locator('#canvas').boundingBox(), isBack, 5000);
    check(isBack(back), `the canvas is back to ${small.width} x ${small.height} (${back.width} x ${back.height})`);
  } finally {
    await context.close();
  }
});

// ---- Dense screens ---------------------------------------------------------------------------

// Waits until the canvas has as many pixels as it shows screen pixels (its shown size in CSS
// pixels times devicePixelRatio, rounded down as the program does), then checks it.
async function checkBackingStore(page, what) {
  const measure = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: window.devicePixelRatio };
  });
  const fits = (m) => Math.abs(m.w - Math.floor(m.cssW * m.ratio)) <= 1 &&
    Math.abs(m.h - Math.floor(m.cssH * m.ratio)) <= 1;
  const m = await settled(measure, fits, 3000);
  check(fits(m), `${what}: the canvas has ${m.w} x ${m.h} pixels for ${m.cssW} x ${m.cssH} CSS pixels at ${m.ratio} a CSS pixel`);
  return m;
}

// A script for addInitScript that hands the page's Module to `change` as site.js sets it,
// before the program's script reads it. `change` runs in the page, so it may use nothing of
// this file.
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

// The title's first frame, read from the canvas as the program hands it over (the page's
// tavFirstFrame, called at the end of that frame, while the canvas still holds its drawing).
// The title's demonstration runs by the clock and places its first piece two seconds in: a
// screenshot taken after the first frame may come later than that on a busy machine, since
// the page has work of its own then (the sounds decoded, the offline copy begun).
const keepFirstFrame = onModule((m) => {
  if (!m.tavFirstFrame || m.tavFirstFrame.kept) return;
  const first = m.tavFirstFrame;
  m.tavFirstFrame = function () {
    window.tavFirstFrameImage = m.canvas.toDataURL('image/png');
    return first.apply(this, arguments);
  };
  m.tavFirstFrame.kept = true;
});

// The title (its first frame, above), the menu and the high-score table, each in screen
// pixels: the canvas is shown one canvas pixel a screen pixel at 1 and 2 screen pixels a CSS
// pixel, so there the title's canvas pixels are what the page shows.
async function threeScreens(page, url, tag) {
  await page.addInitScript(keepFirstFrame);
  await page.goto(url);
  await page.waitForFunction(() => window.tavFirstFrameImage !== undefined, null, { timeout: 30000 });
  const title = path.join(OUT, `${tag}-title.png`);
  const image = await page.evaluate(() => window.tavFirstFrameImage);
  fs.writeFileSync(title, Buffer.from(image.slice(image.indexOf(',') + 1), 'base64'));
  await toMenu(page);
  await park(page);
  await frames(page, 3);
  const menu = await shot(page, `${tag}-menu`);
  await click(page, 448, 499);
  await park(page);
  await frames(page, 3);
  return { title, menu, highscores: await shot(page, `${tag}-highscores`) };
}

// Starts a game from the high-score table (or the title) and places one tile with the given
// press; the tile must show in the cell pressed and nowhere else. Level one's two targets,
// (4, 3) and (8, 3), pulse: on a screen drawn filtered nearly every pixel of them changes, and
// they hold tiles already, so they are left out.
async function pressLandsOnCell(page, tag, press) {
  await startGame(page, press);
  const placed = await placeOneTile(page, tag, press);
  const whole = cellChanges(placed.before, placed.after, placed.scale)
    .filter((ch) => ch.share > 0.5).map((ch) => ch.cell.join(','))
    .filter((c) => c !== '4,3' && c !== '8,3');
  log(`  ${tag}: cells changed as a whole: ${whole.join(' ')}`);
  check(whole.length === 1 && whole[0] === placed.cell.join(','),
    `${tag}: the press placed a tile in the cell pressed (${placed.cell}) and nowhere else`);
}

async function tap(page, x, y) {
  const [px, py] = await toPage(page, x, y);
  await page.touchscreen.tap(px, py);
  await frames(page, 2);
}

test('dense screens: the canvas in screen pixels, the 200 % pictures, their own downloads, clicks and taps', async ({ browser, site }) => {
  if (!LINUX || !LINUX_2X) throw new Failure('no Linux screens at 100 % and 200 % to compare with (tests/web/run.sh takes them)');
  for (const ratio of [2, 1.5]) {
    log(`  at ${ratio} screen pixels a CSS pixel:`);
    const tag = `dense-${ratio}`;
    const own = await serve(site);
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: ratio });
    const page = await context.newPage();
    try {
      const screens = await threeScreens(page, own.url, tag);
      await checkBackingStore(page, `at ${ratio}`);
      if (ratio === 2) {
        // The same pictures as the Linux build at 200 %: pixel for pixel.
        const n1 = differing(screens.title, path.join(LINUX_2X, 'title.png'), [[832, 64, 128, 128]], `${tag}-title-diff`);
        const n2 = differing(screens.menu, path.join(LINUX_2X, 'menu.png'), [], `${tag}-menu-diff`);
        const n3 = differing(screens.highscores, path.join(LINUX_2X, 'highscores.png'), [], `${tag}-highscores-diff`);
        log(`  differing pixels from the Linux build at 200 %: title ${n1}, menu ${n2}, high scores ${n3} (of ${4 * W * H})`);
        check(n1 === 0 && n2 === 0 && n3 === 0, 'title (its random piece left out), menu and high-score table are pixel-identical to the Linux build at 200 %');
      } else {
        // Drawn at 200 % and filtered: near the 200 % screens shrunk, far from the 100 % ones stretched.
        for (const name of ['menu', 'highscores']) {
          const near = rmse(screens[name], resized(path.join(LINUX_2X, `${name}.png`), 100 * ratio / 2, `${tag}-${name}-200-shrunk`));
          const far = rmse(screens[name], resized(path.join(LINUX, `${name}.png`), 100 * ratio, `${tag}-${name}-100-stretched`));
          check(near < far / 2, `${name}: near the Linux 200 % screen shrunk (RMSE ${near.toFixed(4)}), not the 100 % one stretched (${far.toFixed(4)})`);
        }
      }
      // The downloads and the offline copy: the 2x pictures, never the 1x ones.
      const copy = await waitSiteCached(page, 30000, 2);
      const kept = await page.evaluate(async (name) =>
        (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.split('/').pop()), copy);
      const asked = (d) => own.requests.filter((p) => p.startsWith(`/pictures-${d}x.`));
      log(`  pictures asked for: ${[...asked(2), ...asked(1)].join(' ')}; offline copy ${copy}: ${kept.filter((f) => f.startsWith('pictures-')).join(' ')}`);
      check(asked(2).includes('/pictures-2x.data') && asked(1).length === 0,
        'the visit downloads the 2x pictures and not the 1x ones');
      check(kept.includes('pictures-2x.data') && kept.includes('pictures-2x.js') &&
        !kept.some((f) => f.startsWith('pictures-1x')), 'the offline copy holds the 2x pictures and not the 1x ones');
      if (ratio === 2) {
        await own.close();
        await page.reload();
        await checkWithin(waitFirstFrame(page), 'with the server stopped a reload starts the game');
        await toHighScores(page);
        const offline = await shot(page, `${tag}-offline-highscores`);
        const n = differing(offline, path.join(LINUX_2X, 'highscores.png'), [], `${tag}-offline-diff`);
        check(n === 0, `offline it plays with the 2x pictures: the table is the Linux 200 % one (${n} differ)`);
      } else {
        await pressLandsOnCell(page, `${tag}-click`, click);
      }
    } finally {
      await context.close();
      await own.close().catch(() => {});
    }
    // A tap, on a touch screen of that density.
    const touch = await browser.newContext({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: ratio, hasTouch: true });
    try {
      const page2 = await touch.newPage();
      const server = await serve(site);
      try {
        await openGame(page2, server.url);
        await pressLandsOnCell(page2, `${tag}-tap`, tap);
        if (ratio === 2) {
          await openGame(page2, server.url);
          await pressLandsOnCell(page2, `${tag}-click`, click);
        }
      } finally {
        await server.close();
      }
    } finally {
      await touch.close();
    }
  }
});

test('the canvas follows the page: a zoom to 200 %, full screen', async ({ browser, site }) => {
  const own = await serve(site);
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    await openGame(page, own.url);
    const whole = await checkBackingStore(page, 'at 1');
    check(whole.w === W && whole.h === H, `at 1 and full size the canvas is the game's ${W} x ${H}`);
    // A zoom to 200 %: the window keeps its screen pixels, which are now two a CSS pixel, and
    // has half as many CSS pixels. The canvas follows, and a click still lands.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setDeviceMetricsOverride', { width: 500, height: 450, deviceScaleFactor: 2, mobile: false });
    page.tavMetrics = cdp;
    await page.waitForFunction(() => window.devicePixelRatio === 2 &&
      document.getElementById('canvas').getBoundingClientRect().width < 896, null, { timeout: 5000 });
    const zoomed = await checkBackingStore(page, 'zoomed to 200 %');
    await pressLandsOnCell(page, 'zoomed-click', click);
    await page.click('#fullscreen');
    await checkWithin(page.waitForFunction((before) => document.fullscreenElement !== null &&
      document.getElementById('canvas').getBoundingClientRect().width !== before, zoomed.cssW, { timeout: 5000 }),
    'full screen, the canvas shown larger');
    await checkBackingStore(page, 'full screen');
  } finally {
    await context.close();
    await own.close();
  }
});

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

test('a missing .data file: the page says so', async ({ browser, site }) => {
  const broken = await serve(site, { hide: ['tavrimo.data'] });
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(broken.url);
    await page.waitForSelector('#message:not([hidden])', { timeout: 15000 });
    const text = await page.textContent('#message');
    log(`  message: ${text}`);
    check(/could not be loaded|stopped/.test(text) && text.includes('tavrimo.data'),
      'the page says the game could not be loaded and names the file that failed');
    await page.screenshot({ path: path.join(OUT, 'missing-data.png') });
  } finally {
    await context.close();
    await broken.close();
  }
});

test('no WebAssembly, no WebGL: the page says which', async ({ server }) => {
  const cases = [
    { what: 'WebAssembly', args: [], init: () => { delete window.WebAssembly; } },
    { what: 'WebGL', args: ['--disable-webgl', '--disable-3d-apis'], init: null },
  ];
  for (const { what, args, init } of cases) {
    const browser = await chromium.launch({ executablePath: CHROMIUM, args: [...ARGS, ...args] });
    const page = await browser.newPage();
    if (init) await page.addInitScript(init);
    await page.goto(server.url);
    await page.waitForSelector('#message:not([hidden])', { timeout: 10000 });
    const text = await page.textContent('#message');
    log(`  without ${what}: ${text}`);
    check(text.includes(what), `without ${what} the page names it`);
    await browser.close();
  }
});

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
        (await (await caches.open(want)).match('tavrimo.data')) !== undefined;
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

// A copy of the built site, to change as a new release would; its worker is then written
// again by the build's own script.
function copySite(site) {
  const copy = fs.mkdtempSync(path.join(OUT, 'site-'));
  fs.cpSync(site, copy, { recursive: true });
  return copy;
}
function writeWorker(copy) {
  execFileSync('cmake', [`-DSITE=${copy}`, `-DTEMPLATE=${path.join(__dirname, '../../platform/web/sw.js.in')}`,
    '-P', path.join(__dirname, '../../cmake/web/service_worker.cmake')]);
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
  const { host } = require('../../bench/web/host');
  await onSiteCopy(browser, site, host, async ({ copy, own, context, page }) => {
    await openGame(page, own.url);
    const first = await waitSiteCached(page);
    const asked = (f) => own.log.filter((r) => r.path === `/${f}` && r.status === 200).length;
    for (const f of ['tavrimo.wasm', 'tavrimo.data', 'tavrimo.js']) {
      check(asked(f) === 1, `${f} downloaded once, offline copy included (${asked(f)} times)`);
    }

    // The next release changes the data package; its worker is written, but the host still
    // serves the package before.
    const data = path.join(copy, 'tavrimo.data');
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

test('sound: silent until the first click, then a placement heard at the chosen volume', async ({ server }) => {
  // A browser with a desktop browser's rule for sound: a page may start its audio only once
  // the player has clicked or pressed a key in it (Chrome's default outside headless mode).
  // Until the first click nothing here may give the page a user activation, and a script the
  // test runs in the page (page.evaluate and the waits built on it) counts as one: the page
  // is only watched, through what it prints to the console.
  const browser = await chromium.launch({ executablePath: CHROMIUM,
    args: [...ARGS.filter((a) => !a.startsWith('--autoplay-policy')), '--autoplay-policy=document-user-activation-required'] });
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    // Everything connected to the page's audio output is also recorded: the samples the page
    // really sends to the speakers, after the game's mixing and the browser's audio graph.
    await context.addInitScript(() => {
      // frames: samples recorded; loud: how many of them were heard; lastLoud: the recording's
      // sample count just after the last one heard.
      const rec = window.tavRecording = { contexts: [], left: [], frames: 0, loud: 0, lastLoud: 0 };
      setInterval(() => console.log('tav-audio ' + JSON.stringify({
        sinceFirstFrame: window.tavFirstFrameMs === undefined ? -1 : performance.now() - window.tavFirstFrameMs,
        activated: navigator.userActivation.hasBeenActive,
        states: rec.contexts.map((c) => c.state),
        loud: rec.loud,
      })), 200);
      const connect = AudioNode.prototype.connect;
      AudioNode.prototype.connect = function (target, ...rest) {
        const result = connect.call(this, target, ...rest);
        if (target instanceof AudioDestinationNode && !this.tavTap) {
          const ctx = this.context;
          const tap = ctx.createScriptProcessor(4096, 2, 2);
          tap.tavTap = true;
          tap.onaudioprocess = (e) => {
            const left = Float32Array.from(e.inputBuffer.getChannelData(0));
            rec.left.push(left);
            for (let i = 0; i < left.length; i++) {
              if (Math.abs(left[i]) > 1e-4) { rec.loud++; rec.lastLoud = rec.frames + i + 1; }
            }
            rec.frames += left.length;
          };
          connect.call(this, tap);
          connect.call(tap, ctx.destination);  // a processor runs only when connected; it adds silence
          rec.contexts.push(ctx);
        }
        return result;
      };
    });
    const page = await context.newPage();
    let report = null;
    page.on('console', (m) => { if (m.text().startsWith('tav-audio ')) report = JSON.parse(m.text().slice(10)); });
    await page.goto(server.url);
    // The title's demonstration places its first piece, with the placement sound, two seconds
    // after the first frame.
    const end = Date.now() + 40000;
    while (!(report && report.sinceFirstFrame > 2600) && Date.now() < end) await sleep(100);
    log(`  audio before any click: ${JSON.stringify(report)}`);
    check(report && report.sinceFirstFrame > 2600 && !report.activated,
      'the title ran for 2.6 s with no user activation given to the page');
    check(report.states.length === 1 && report.states[0] !== 'running' && report.loud === 0,
      'before the first click the page\'s one audio output waits and nothing is heard, the title\'s placement included');
    await toMenu(page);
    await checkWithin(page.waitForFunction(() => tavRecording.contexts[0].state === 'running', null,
      { timeout: 5000 }), 'the first click starts the audio device');
    const rate = await page.evaluate(() => tavRecording.contexts[0].sampleRate);
    await newGame(page);
    // Each try's click is marked in the recording once every sound before it has ended (a
    // refused try's sound, a binned tile's, lasts half a second, longer than the steps between
    // two tries), so the sound the recording holds after the mark is the click's alone: half a
    // second recorded from here on (a sound played reaches the recording 90 to 240 ms later),
    // the last quarter of it silent (no sound of the game falls silent inside for 21 ms).
    let mark = 0;
    const markedClick = async (p, x, y) => {
      try {
        await p.waitForFunction((from) => {
          const rec = tavRecording, rate = rec.contexts[0].sampleRate;
          return rec.frames >= from + rate / 2 && rec.frames - rec.lastLoud >= rate / 4;
        }, await p.evaluate(() => tavRecording.frames), { timeout: 10000, polling: 20 });
      } catch (e) {
        throw new Failure('the page\'s output did not fall silent for a quarter of a second within 10 s before a try');
      }
      mark = await p.evaluate(() => tavRecording.frames);
      await click(p, x, y);
    };
    await placeOneTile(page, 'sound', markedClick);
    await sleep(800);
    const heard = await page.evaluate(({ from, count }) => {
      const all = new Float32Array(tavRecording.frames);
      let at = 0;
      for (const chunk of tavRecording.left) { all.set(chunk, at); at += chunk.length; }
      return Array.from(all.subarray(from, from + count));
    }, { from: mark, count: Math.round(rate * 1.5) });
    // The placement sound as the browser decodes the shipped file, at the same rate.
    const bytes = Array.from(fs.readFileSync(path.join(__dirname, '../../Data/sfx/setz.ogg')));
    const reference = await page.evaluate(async ({ bytes, rate }) => {
      const ctx = new OfflineAudioContext(2, rate, rate);
      const buffer = await ctx.decodeAudioData(new Uint8Array(bytes).buffer);
      return Array.from(buffer.getChannelData(0));
    }, { bytes, rate });
    fs.writeFileSync(path.join(OUT, 'sound.json'), JSON.stringify({ rate, heard, reference }));
    // The recording from the first sample heard, against the reference from the offset where
    // it fits best: the recording has been seen to begin up to a few hundred samples into the
    // sound (on a busy machine), so the two are lined up before the gain is measured.
    const start = heard.findIndex((v) => Math.abs(v) > 1e-4);
    check(start >= 0, 'something is heard after the click');
    const span = Math.min(4000, heard.length - start, reference.length - 2048);
    let best = { corr: -1, offset: 0 };
    for (let offset = 0; offset < 2048; offset++) {
      let dot = 0, e1 = 0, e2 = 0;
      for (let i = 0; i < span; i++) {
        const h = heard[start + i], r = reference[offset + i];
        dot += h * r; e1 += h * h; e2 += r * r;
      }
      const corr = dot / Math.sqrt(e1 * e2);
      if (corr > best.corr) best = { corr, offset };
    }
    let dot = 0, energy = 0;
    for (let i = 0; i < span; i++) {
      dot += heard[start + i] * reference[best.offset + i];
      energy += reference[best.offset + i] ** 2;
    }
    const gainDb = 20 * Math.log10(dot / energy);  // least-squares gain of the reference
    const expectedDb = -(1 - Math.pow(2 / 3, 0.1)) * 100;  // volume two thirds, the start value
    log(`  device ${rate} Hz; heard ${((start / rate) * 1000).toFixed(0)} ms after the click, from the sound's sample ${best.offset}; correlation ${best.corr.toFixed(5)}; gain ${gainDb.toFixed(3)} dB, the game's ${expectedDb.toFixed(3)} dB`);
    // A quiet machine gives a correlation of 1.00000 and the gain to 0.002 dB; a busy one can
    // make the page's audio callback late, which leaves small gaps (0.9966 and 0.06 dB seen).
    // The next volume step is 6 dB away, and a linear volume law (2/3 = -3.52 dB) 0.45 dB.
    check(best.corr > 0.99, 'the placement sound is what the page sends to its output');
    check(Math.abs(gainDb - expectedDb) < 0.2, 'at the volume the game chose (within 0.2 dB)');
  } finally {
    await browser.close();
  }
});

// ---- Running them --------------------------------------------------------------------------

(async () => {
  const only = process.env.TAV_WEB_TESTS ? new RegExp(process.env.TAV_WEB_TESTS) : null;
  if (only && !tests.some((t) => only.test(t.name))) {
    console.error(`TAV_WEB_TESTS=${process.env.TAV_WEB_TESTS} selects no test; the tests are:\n${tests.map((t) => `  ${t.name}`).join('\n')}`);
    process.exit(1);
  }
  const server = await serve(SITE);
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ARGS });
  let failed = 0;
  const results = [];
  for (const t of tests) {
    if (only && !only.test(t.name)) continue;
    log(`\n-- ${t.name}`);
    const start = Date.now();
    let result;
    try {
      await t.fn({ browser, server, site: SITE });
      result = 'pass';
    } catch (e) {
      failed++;
      result = 'FAIL';
      log(`  FAIL: ${e instanceof Failure ? e.message : e.stack}`);
    }
    results.push(`${result.padEnd(8)} ${((Date.now() - start) / 1000).toFixed(1).padStart(6)} s  ${t.name}`);
  }
  await browser.close();
  await server.close();
  log('\n' + results.join('\n'));
  fs.writeFileSync(path.join(OUT, 'log.txt'), logLines.join('\n') + '\n');
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
