// The game's screens in the browser: the title, menu and high-score table pixel for pixel
// against the Linux build's (also with its first shaders failing to compile), a game played
// with real clicks (its table and volume kept across a reload, another player's fresh table),
// a page scaled down and tapped, full screen, dense screens at 2 and 1.5 screen pixels a CSS
// pixel (their pictures, downloads, clicks and taps), a zoom to 200 %, a landscape phone
// (the canvas the screen's height, a tap, and no zoom, scroll or going back under the
// player's fingers; the header beside the board and its controls), a phone held upright (a
// hint to turn it, once) and the page at a desktop's sizes as it always was.
'use strict';
const fs = require('fs');
const path = require('path');
const { folders, ROOT, W, H, serve, sleep, Failure, check, log, checkWithin, settled, cell, letter, frames,
  finalClick, click, park, tap, shot, differing, rmse, resized, cellChanges, waitLateFiles, waitFirstFrame,
  openGame, readPlayerFile, writePlayerFile, waitPlayerFile, encodeTable, decodeTable, LOW_TABLE,
  toMenu, startGame, toHighScores, binTile, placeOneTile, onModule, waitSiteCached, picturePackage,
} = require('../helpers');
const crypto = require('crypto');
const { pngPixels } = require('../../../cmake/web/png_pixels');

const tests = [];
const test = (name, run) => tests.push({ name, run });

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
  if (!folders.linux) throw new Failure('no Linux screens to compare with (tests/web/run.sh takes them)');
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
    const n1 = differing(title, path.join(folders.linux, 'title.png'), [[416, 32, 64, 64]], `${tag}-title-diff`);
    const n2 = differing(menu, path.join(folders.linux, 'menu.png'), [], `${tag}-menu-diff`);
    const n3 = differing(scores, path.join(folders.linux, 'highscores.png'), [], `${tag}-highscores-diff`);
    log(`  differing pixels: title ${n1}, menu ${n2}, high scores ${n3} (of ${W * H})`);
    check(n1 === 0, 'the title screen is pixel-identical (the random piece left out)');
    check(n2 === 0, 'the menu is pixel-identical');
    check(n3 === 0, 'the high-score table is pixel-identical');
    await context.close();
  }
});

// Follows the uploads of the page's decoded pictures (a texture's part from an ImageBitmap or an
// Image) and the read-backs made before the first frame.
function watchUploads() {
  const proto = WebGLRenderingContext.prototype;
  const texSubImage2D = proto.texSubImage2D, readPixels = proto.readPixels;
  window.tavUploads = [];
  window.tavReadsBeforeFirstFrame = [];
  proto.texSubImage2D = function (...args) {
    const source = args[6];
    if (args.length === 7 && source && !ArrayBuffer.isView(source)) {
      window.tavUploads.push({ texture: this.getParameter(this.TEXTURE_BINDING_2D), x: args[2], y: args[3], source });
    }
    return texSubImage2D.apply(this, args);
  };
  proto.readPixels = function (...args) {
    if (window.tavFirstFrameMs === undefined) window.tavReadsBeforeFirstFrame.push(`${args[2]} x ${args[3]}`);
    return readPixels.apply(this, args);
  };
}

// The texels of each picture's place on its texture, read back here (the game's settings put
// back after), as the SHA-256 of their RGBA bytes, by picture; missing for one never uploaded.
function uploadedTexels({ folder, names }) {
  const gl = document.getElementById('canvas').getContext('webgl');
  const framebuffer = gl.createFramebuffer();
  const was = gl.getParameter(gl.FRAMEBUFFER_BINDING);
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  const found = {};
  const reads = [];
  for (const name of names) {
    const picture = window.Module.tavPicture(folder + name);
    const uploads = window.tavUploads.filter((u) => picture && u.source === picture.image);
    if (!uploads.length) continue;
    const { texture, x, y } = uploads[uploads.length - 1];
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    const texels = new Uint8Array(picture.width * picture.height * 4);
    gl.readPixels(x, y, picture.width, picture.height, gl.RGBA, gl.UNSIGNED_BYTE, texels);
    reads.push(crypto.subtle.digest('SHA-256', texels).then((d) => { found[name] = { uploads: uploads.length, texels: hex(d) }; }));
  }
  gl.bindFramebuffer(gl.FRAMEBUFFER, was);
  gl.deleteFramebuffer(framebuffer);
  return Promise.all(reads).then(() => found);
}

// The pictures go from the browser's decoded copy straight into the program's textures, and
// come out of them as the PNGs' own pixels, at each density, as bitmaps and, as where the
// browser's bitmaps are not exact (WebKit's), as Images, whose upload the context's settings
// make exact; before the first frame nothing is read back but the probe's 2 x 1 picture
// (pre.js: whether the browser's bitmaps are exact), and nothing at all without bitmaps.
test('each picture uploaded once from the browser\'s copy into its texture, the PNG\'s texels exactly; no read-back but the probe\'s', async ({ browser, site }) => {
  for (const [density, bitmaps] of [[1, true], [2, true], [1, false]]) {
    const gfx = density > 1 ? `gfx-${density}x` : 'gfx';
    const how = `at ${density}x as ${bitmaps ? 'bitmaps' : 'Images'}`;
    const own = await serve(site);
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 }, deviceScaleFactor: density });
    await context.addInitScript(watchUploads);
    if (!bitmaps) await context.addInitScript(() => { delete window.createImageBitmap; });
    const page = await context.newPage();
    try {
      await openGame(page, own.url);
      const first = picturePackage(path.join(site, `pictures-${density}x.data`));
      const later = first.head.later;
      check(later && later.package === `pictures-late-${density}x.data` && later.pictures.join() === 'Schein.png,Trash.png',
        `at ${density}x the bin's and the glow's pictures come in a package of their own (${JSON.stringify(later)})`);
      const names = [...first.pictures.map((p) => p.name), ...later.pictures];
      const reads = await page.evaluate(() => window.tavReadsBeforeFirstFrame);
      log(`  ${how}: read back before the first frame: ${reads.join(', ') || 'nothing'}`);
      check(reads.join() === (bitmaps ? '2 x 1' : ''), `${how} nothing but the probe is read back before the first frame`);
      const texels = await page.evaluate(uploadedTexels, { folder: `/share/games/tavrimo/Data/${gfx}/`, names });
      const wrong = names.filter((name) => {
        const png = pngPixels(fs.readFileSync(path.join(ROOT, 'Data', gfx, name)), name);
        const want = crypto.createHash('sha256').update(png.data).digest('hex');
        return !texels[name] || texels[name].uploads !== 1 || png.channels !== 4 || texels[name].texels !== want;
      });
      log(`  ${how}: ${names.length} pictures, uploaded ${JSON.stringify(Object.fromEntries(Object.entries(texels).map(([n, t]) => [n, t.uploads])))}`);
      check(wrong.length === 0, `${how} each picture was uploaded once from the browser's copy, and its texels are the PNG's (${wrong.join(', ') || 'all'}${wrong.length ? ' not' : ''})`);
    } finally {
      await context.close();
      await own.close();
    }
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
  if (!folders.linux) throw new Failure('no Linux screens to compare the default table with');
  const n2 = differing(fresh, path.join(folders.linux, 'highscores.png'), [], 'other-linux-diff');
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
  await waitLateFiles(page);
  const title = path.join(folders.out, `${tag}-title.png`);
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

test('dense screens: the canvas in screen pixels, the 200 % pictures, their own downloads, clicks and taps', async ({ browser, site }) => {
  if (!folders.linux || !folders.linux2x) throw new Failure('no Linux screens at 100 % and 200 % to compare with (tests/web/run.sh takes them)');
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
        const n1 = differing(screens.title, path.join(folders.linux2x, 'title.png'), [[832, 64, 128, 128]], `${tag}-title-diff`);
        const n2 = differing(screens.menu, path.join(folders.linux2x, 'menu.png'), [], `${tag}-menu-diff`);
        const n3 = differing(screens.highscores, path.join(folders.linux2x, 'highscores.png'), [], `${tag}-highscores-diff`);
        log(`  differing pixels from the Linux build at 200 %: title ${n1}, menu ${n2}, high scores ${n3} (of ${4 * W * H})`);
        check(n1 === 0 && n2 === 0 && n3 === 0, 'title (its random piece left out), menu and high-score table are pixel-identical to the Linux build at 200 %');
      } else {
        // Drawn at 200 % and filtered: near the 200 % screens shrunk, far from the 100 % ones stretched.
        for (const name of ['menu', 'highscores']) {
          const near = rmse(screens[name], resized(path.join(folders.linux2x, `${name}.png`), 100 * ratio / 2, `${tag}-${name}-200-shrunk`));
          const far = rmse(screens[name], resized(path.join(folders.linux, `${name}.png`), 100 * ratio, `${tag}-${name}-100-stretched`));
          check(near < far / 2, `${name}: near the Linux 200 % screen shrunk (RMSE ${near.toFixed(4)}), not the 100 % one stretched (${far.toFixed(4)})`);
        }
      }
      // The downloads and the offline copy: the 2x pictures, never the 1x ones.
      const copy = await waitSiteCached(page, 30000, 2);
      const kept = await page.evaluate(async (name) =>
        (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.split('/').pop()), copy);
      const asked = (d) => own.requests.filter((p) => new RegExp(`^/pictures-(late-)?${d}x\\.`).test(p));
      log(`  pictures asked for: ${[...asked(2), ...asked(1)].join(' ')}; offline copy ${copy}: ${kept.filter((f) => f.startsWith('pictures-')).join(' ')}`);
      check(asked(2).includes('/pictures-2x.data') && asked(2).includes('/pictures-late-2x.data') && asked(1).length === 0,
        'the visit downloads the 2x pictures (both packages) and not the 1x ones');
      check(kept.includes('pictures-2x.data') && kept.includes('pictures-late-2x.data') &&
        !kept.some((f) => /^pictures-(late-)?1x/.test(f)), 'the offline copy holds the 2x pictures (both packages) and not the 1x ones');
      if (ratio === 2) {
        await own.close();
        await page.reload();
        await checkWithin(waitFirstFrame(page), 'with the server stopped a reload starts the game');
        await toHighScores(page);
        const offline = await shot(page, `${tag}-offline-highscores`);
        const n = differing(offline, path.join(folders.linux2x, 'highscores.png'), [], `${tag}-offline-diff`);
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


// ---- A phone ---------------------------------------------------------------------------------

// Touches sent to the page as a touch screen sends them: a finger drawn from one point to
// another (CSS pixels), and two fingers drawn apart around a point.
async function swipe(cdp, [x0, y0], [x1, y1]) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x0, y: y0 }] });
  for (let i = 1; i <= 15; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ x: x0 + (x1 - x0) * i / 15, y: y0 + (y1 - y0) * i / 15 }] });
    await sleep(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
async function pinch(cdp, [x, y]) {
  const fingers = (d) => [{ x: x - d, y, id: 1 }, { x: x + d, y, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
  for (let i = 1; i <= 10; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(20 + 8 * i) });
    await sleep(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
async function doubleTap(cdp, [x, y]) {
  for (let i = 0; i < 2; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(80);
  }
}

// A phone held sideways: 844 x 390 CSS pixels, 3 screen pixels a CSS pixel, a touch screen
// and a phone's page layout. The canvas must take the screen's whole height (the header goes
// beside it), and a tap place a tile.
// The player's fingers on the board must not move the page: neither zoom it, scroll it nor
// take it back to the page before (the browser does the last on a swipe from the side,
// losing the game), nor may a swipe from the screen's edge beside the board. The page is
// still the player's to scroll and zoom beside the game (which also shows that these touches
// do scroll and zoom a page here). Chromium on Linux makes no zoom of a double tap, even on a
// page that allows one: there the double tap is only watched, and what keeps a phone's
// browser from taking it (the canvas's touch-action) checked.
test('a landscape phone: the canvas the screen\'s height, a tap places a tile, the board neither zooms, scrolls nor leaves the page', async ({ browser, server }) => {
  const [width, height] = [844, 390];
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 3,
    hasTouch: true, isMobile: true });
  const page = await context.newPage();
  try {
    await page.goto(server.url + 'LICENSE.txt');  // the page a swipe could take it back to
    await openGame(page, server.url);
    const box = await page.locator('#canvas').boundingBox();
    log(`  canvas shown at ${box.width} x ${box.height} from (${box.x}, ${box.y})`);
    check(box.x >= 0 && box.x + box.width <= width && box.y >= 0 && box.y + box.height <= height &&
      Math.abs(box.width / box.height - W / H) < 0.01 && box.height >= 0.97 * height,
    'the canvas takes the screen\'s height (97 % of it at least), all of it on the screen, its aspect kept');
    await checkBackingStore(page, 'on the phone');
    await pressLandsOnCell(page, 'phone-tap', tap);

    const cdp = await context.newCDPSession(page);
    const url = page.url();
    // Where the page is, how far zoomed and scrolled; only the address once it has left.
    const state = async () => {
      if (page.url() !== url) return { url: page.url() };
      try {
        return await page.evaluate(() => ({ url: location.href, scale: visualViewport.scale,
          scrolled: [window.scrollX, window.scrollY] }));
      } catch (e) {
        return { url: page.url(), error: e.message.split('\n')[0] };
      }
    };
    const still = (m) => m.url === url && m.scale === 1 && m.scrolled[0] === 0 && m.scrolled[1] === 0;
    // Game pixels (x, y) to the page's CSS pixels.
    const at = (x, y) => [box.x + x * box.width / W, box.y + y * box.height / H];
    // Far from the tiles placed so far (around level one's targets, rows 2 to 4), and from
    // the buttons, so that the game takes these touches as presses that change nothing.
    const GESTURES = [
      { what: 'a swipe up the board', run: () => swipe(cdp, at(...cell(2, 7)), at(...cell(2, 1))) },
      { what: 'a swipe from the canvas\'s left edge across the board',
        run: () => swipe(cdp, [box.x + 2, at(...cell(0, 7))[1]], at(...cell(10, 7))) },
      { what: 'a pinch on the board', run: () => pinch(cdp, at(...cell(6, 6))) },
      { what: 'a swipe from the screen\'s left edge, beside the board',
        run: () => swipe(cdp, [3, height / 2], [box.x + box.width / 2, height / 2]) },
    ];
    // A scroll, a zoom or a page left behind begins as the browser takes the touch: watched
    // for two seconds after it (the frames of a page left behind cannot be counted).
    const after = () => settled(state, (m) => !still(m), 2000);
    for (const g of GESTURES) {
      await g.run();
      const m = await after();
      check(still(m), `${g.what} leaves the page as it was (${JSON.stringify(m)})`);
    }
    await doubleTap(cdp, at(...cell(1, 6)));
    log(`  after a double tap on the board: ${JSON.stringify(await after())}`);
    check(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).touchAction) === 'none',
      'the canvas asks the browser to take no gesture of its own on it (touch-action: none), a double tap\'s zoom included');
    await checkWithin(frames(page, 5), 'the game plays on');

    // Beside the game the page is the player's.
    await swipe(cdp, [100, height - 20], [100, 60]);
    const scrolled = await settled(state, (m) => m.scrolled[1] > 0, 3000);
    check(scrolled.scrolled[1] > 0, `a swipe up beside the board scrolls the page (to ${scrolled.scrolled[1]})`);
    await page.evaluate(() => window.scrollTo(0, 0));
    await pinch(cdp, [100, height / 2]);
    const zoomed = await settled(state, (m) => m.scale > 1, 3000);
    check(zoomed.scale > 1, `a pinch beside the board zooms the page (to ${zoomed.scale.toFixed(2)})`);
  } finally {
    await context.close();
  }
});

// ---- The page around the game on a phone, and at a desktop's sizes ----------------------------

const PHONE = { deviceScaleFactor: 3, hasTouch: true, isMobile: true };
// Where the page shows its parts, in CSS pixels of the view; null for a part not shown.
async function layout(page) {
  return page.evaluate(() => {
    const box = (selector) => {
      const e = document.querySelector(selector);
      const r = e && e.getBoundingClientRect();
      return r && r.width > 0 && r.height > 0 ? { x: r.x, y: r.y, w: r.width, h: r.height } : null;
    };
    return { view: [document.documentElement.clientWidth, window.innerHeight], canvas: box('#canvas'),
      header: box('header'), button: box('#fullscreen'), help: box('#to-help'), hint: box('#turn') };
  });
}
const onScreen = (b, [w, h]) => b.x >= 0 && b.y >= 0 && b.x + b.w <= w + 0.5 && b.y + b.h <= h + 0.5;
const apart = (a, b) => a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
const aspectKept = (b) => Math.abs(b.w / b.h - W / H) < 0.01;
const sized = (b) => (b ? `${b.w} x ${b.h} at (${b.x}, ${b.y})` : 'not shown');
// Waits (bounded) until the view is the size asked for and laid out as `ok` says.
async function laidOut(page, [width, height], ok) {
  return settled(() => layout(page), (m) => m.view[0] === width && m.view[1] === height && ok(m), 5000);
}
const fullScreen = (page) => page.waitForFunction(() => document.fullscreenElement !== null &&
  document.fullscreenElement.id === 'stage', null, { timeout: 5000 });
async function leaveFullScreen(page) {
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
}
const helpShown = (page) => page.waitForFunction(() => {
  const r = document.getElementById('how').getBoundingClientRect();
  return r.top >= -1 && r.top < window.innerHeight / 2;
}, null, { timeout: 5000 });

// Phones held sideways, with their browser's bars (the shorter views) and without: the board
// takes the view's height, and the header, its full-screen button and its way to the help sit
// beside it, on the screen. The page follows a view that changes as the bars come and go.
const LANDSCAPE_PHONES = [[844, 390], [915, 412], [844, 340], [667, 375], [568, 320]];
const besideTheBoard = (m) => m.canvas && m.header && m.button && m.help && onScreen(m.canvas, m.view) &&
  aspectKept(m.canvas) && m.canvas.h >= 0.97 * m.view[1] &&
  [m.header, m.button, m.help].every((b) => onScreen(b, m.view) && apart(b, m.canvas));

test('a landscape phone: the header beside the board, its full screen and help by touch and keys', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, ...PHONE });
  const page = await context.newPage();
  try {
    await openGame(page, server.url);
    for (const view of [...LANDSCAPE_PHONES, LANDSCAPE_PHONES[0]]) {
      await page.setViewportSize({ width: view[0], height: view[1] });
      const m = await laidOut(page, view, besideTheBoard);
      log(`  ${view[0]} x ${view[1]}: canvas ${sized(m.canvas)}, header ${sized(m.header)}`);
      check(m.canvas && onScreen(m.canvas, m.view) && aspectKept(m.canvas) && m.canvas.h >= 0.97 * view[1],
        `${view[0]} x ${view[1]}: the canvas takes 97 % of the height at least (${m.canvas ? (100 * m.canvas.h / view[1]).toFixed(1) : 0} %), on the screen, its aspect kept`);
      check(besideTheBoard(m), `${view[0]} x ${view[1]}: the header, its full-screen button and "How to play" are on the screen, beside the board`);
      check(!m.hint, `${view[0]} x ${view[1]}: no hint to turn the phone`);
    }
    // By touch.
    await page.tap('#fullscreen');
    await checkWithin(fullScreen(page), 'a tap on the full-screen button puts the game in full screen');
    await leaveFullScreen(page);
    await laidOut(page, LANDSCAPE_PHONES[0], besideTheBoard);
    await page.tap('#to-help');
    await checkWithin(helpShown(page), 'a tap on "How to play" shows the help');
    await page.evaluate(() => window.scrollTo(0, 0));
    // By keys, on a control reached as a keyboard reaches the page's first one (Tab from the
    // browser's own bar): there the keys are the page's, not the game's.
    await page.focus('#fullscreen');
    await page.keyboard.press('Enter');
    await checkWithin(fullScreen(page), 'Enter on the focused full-screen button puts the game in full screen');
    await leaveFullScreen(page);
    await page.focus('#fullscreen');
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.id);
    check(focused === 'to-help', `Tab goes on from it to "How to play" (${focused || 'elsewhere'})`);
    await page.keyboard.press('Enter');
    await checkWithin(helpShown(page), 'Enter on it shows the help');
  } finally {
    await context.close();
  }
});

// Held upright the board is as wide as the screen and shown smaller than turned: the page
// says so once (not again, in this browser), at the first frame, below the board; the hint
// goes at a tap, by itself, or when the phone turns.
const PORTRAIT = [390, 844];
const hintHidden = (page) => page.waitForFunction(() => document.getElementById('turn').hidden, null, { timeout: 30000 });
async function openUpright(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 30000 });
  const m = await layout(page);
  const text = await page.evaluate(() => (document.getElementById('turn') || {}).textContent);
  log(`  upright: canvas ${sized(m.canvas)}, hint ${sized(m.hint)}: "${text}"`);
  return { m, text };
}

test('a phone held upright: a hint to turn it, once, gone at a tap, by itself or when turned', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: PORTRAIT[0], height: PORTRAIT[1] }, ...PHONE });
  const page = await context.newPage();
  try {
    const { m, text } = await openUpright(page, server.url);
    check(m.hint && onScreen(m.hint, m.view) && apart(m.hint, m.canvas) && /sideways/i.test(text),
      'at the first frame the page says the board shows larger with the phone turned sideways, on the screen, off the board');
    // A tap's events are handled by the time the tap is done: the hint is gone then (not
    // merely a little later, as it goes by itself).
    await page.touchscreen.tap(m.hint.x + m.hint.w / 2, m.hint.y + m.hint.h / 2);
    check((await layout(page)).hint === null, 'a tap takes the hint away');
    await page.reload();
    await waitFirstFrame(page);
    check((await layout(page)).hint === null, 'after a reload it does not come back');
    // Turned and back: the board takes the height, then the width again, and no hint.
    await page.setViewportSize({ width: LANDSCAPE_PHONES[0][0], height: LANDSCAPE_PHONES[0][1] });
    const turned = await laidOut(page, LANDSCAPE_PHONES[0], besideTheBoard);
    check(besideTheBoard(turned), `turned, the board takes the height, the header beside it (canvas ${sized(turned.canvas)})`);
    await page.setViewportSize({ width: PORTRAIT[0], height: PORTRAIT[1] });
    const back = await laidOut(page, PORTRAIT, (b) => b.canvas && Math.abs(b.canvas.w - PORTRAIT[0]) <= 1);
    check(back.canvas && Math.abs(back.canvas.w - PORTRAIT[0]) <= 1 && back.hint === null,
      `upright again, the board is as wide as the screen (${sized(back.canvas)}) and the hint stays away`);
  } finally {
    await context.close();
  }
  // New visitors: one who does nothing, one who turns the phone (the page lays the board out
  // for the turned view as it hears of the turn, and the hint is gone by then; a tap still
  // lands there).
  for (const turn of [false, true]) {
    const how = turn ? 'when the phone turns' : 'by itself';
    const other = await browser.newContext({ viewport: { width: PORTRAIT[0], height: PORTRAIT[1] }, ...PHONE });
    try {
      const p = await other.newPage();
      const { m } = await openUpright(p, server.url);
      check(m.hint !== null, `another visitor is shown the hint (to see it go ${how})`);
      if (turn) {
        await p.setViewportSize({ width: LANDSCAPE_PHONES[0][0], height: LANDSCAPE_PHONES[0][1] });
        const turned = await laidOut(p, LANDSCAPE_PHONES[0], besideTheBoard);
        check(besideTheBoard(turned) && turned.hint === null, `the hint goes ${how}`);
        await pressLandsOnCell(p, 'turned-tap', tap);
      } else {
        await checkWithin(hintHidden(p), `the hint goes ${how}`);
      }
    } finally {
      await other.close();
    }
  }
});

// A desktop's windows (also a tall narrow one and a short wide one) and a tablet: the header
// across the top, 40 px high, the canvas below it, centred, as large as fits up to the game's
// own size, and nothing else; the page is loaded at the first size and follows to the others.
// The icons are asked for only once what the first frame needs has come: on a slow line
// (a phone's, as Lighthouse's mobile run has it: 150 ms a round trip, 1.6 Mbit/s) they would
// otherwise share it with the program and the pictures.
test('on a slow line the icons wait for the program and the pictures', async ({ browser, site }) => {
  const own = await serve(site);
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
      downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await page.goto(own.url);
    await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 30000 });
    await page.waitForFunction(() => performance.getEntriesByType('resource')
      .filter((e) => /\/icons\/tavrimo[.-]/.test(e.name)).length === 2, null, { timeout: 30000 });
    const icons = await page.evaluate(() => {
      const entries = performance.getEntriesByType('resource');
      const named = [...document.querySelectorAll('link[rel=icon]')].map((l) => l.getAttribute('href'));
      const asked = entries.filter((e) => /\/icons\/tavrimo[.-]/.test(e.name)).map((e) => e.startTime);
      const needed = entries.filter((e) => /\/(tavrimo\.wasm|pictures-\dx\.data)$/.test(e.name)).map((e) => e.responseEnd);
      return { named, asked: Math.min(...asked), needed: Math.max(...needed) };
    });
    log(`  icons ${icons.named.join(', ')} asked for at ${icons.asked.toFixed(0)} ms, the program and pictures in at ${icons.needed.toFixed(0)} ms`);
    check(icons.named.join() === 'icons/tavrimo-64.png,icons/tavrimo.svg', 'the page names its two icons');
    check(icons.asked >= icons.needed, 'they are asked for only after the program and the pictures came');
  } finally {
    await context.close();
    await own.close();
  }
});

test('the desktop page and a tablet\'s as they always were: the header above the board', async ({ browser, server }) => {
  const kinds = [
    ['a desktop', {}, [[400, 800], [1000, 900], [1366, 650], [640, 480], [1280, 480], [500, 450]]],
    ['a tablet', { deviceScaleFactor: 2, hasTouch: true, isMobile: true }, [[768, 1024], [1024, 768], [640, 480]]],
  ];
  for (const [kind, options, views] of kinds) {
    const context = await browser.newContext({ viewport: { width: views[0][0], height: views[0][1] }, ...options });
    const page = await context.newPage();
    try {
      await openGame(page, server.url);
      for (const view of views) {
        await page.setViewportSize({ width: view[0], height: view[1] });
        const expected = (m) => {
          const scale = Math.min(m.view[0] / W, (m.view[1] - 40) / H, 1);
          return { w: Math.floor(W * scale), h: Math.floor(H * scale) };
        };
        const asBefore = (m) => m.canvas && m.header && m.button && !m.help && !m.hint &&
          m.header.x === 0 && m.header.y === 0 && m.header.w === m.view[0] && m.header.h === 40 &&
          m.canvas.y === 40 && m.canvas.w === expected(m).w && m.canvas.h === expected(m).h &&
          Math.abs(m.canvas.x - (m.view[0] - m.canvas.w) / 2) <= 0.5;
        const m = await laidOut(page, view, asBefore);
        log(`  ${kind}, ${view[0]} x ${view[1]}: header ${sized(m.header)}, canvas ${sized(m.canvas)} (${JSON.stringify(expected(m))} expected)`);
        check(asBefore(m), `${kind}, ${view[0]} x ${view[1]}: the header across the top, the canvas below it, centred, as large as fits, no link to the help nor hint`);
      }
    } finally {
      await context.close();
    }
  }
});

test('a game by the keyboard alone, menu to table, the page never scrolled', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  await page.goto(server.url + 'LICENSE.txt');
  await writePlayerFile(page, 'H.score', encodeTable(LOW_TABLE));
  await openGame(page, server.url);
  // Not one mouse event from here: each key pressed and let go, with frames between them.
  const keys = async (...names) => {
    for (const name of names) {
      await page.keyboard.press(name);
      await frames(page, 2);
    }
  };
  await keys('Enter');  // the title's OK
  await keys('Enter');  // the menu's Play, where the pointer starts
  await frames(page, 25);  // level one's targets fly to (4, 3) and (8, 3): 22 frames at most
  // From the board's centre cell (6, 4), up and left: (5, 3), beside the target in (4, 3).
  await keys('ArrowUp', 'ArrowLeft');
  const before = await shot(page, 'keys-before');
  await keys(' ');
  await frames(page, 25);
  const after = await shot(page, 'keys-after');
  const box = await page.locator('#canvas').boundingBox();
  const scale = box.width * await page.evaluate(() => window.devicePixelRatio) / W;
  const placed = cellChanges(before, after, scale).find((ch) => ch.cell[0] === 5 && ch.cell[1] === 3).share > 0.5;
  log(`  the tile was ${placed ? 'placed' : 'refused'} in (5, 3)`);
  let jokers = 0;
  await frames(page, 3);  // the next tile in hand
  if (await binTile(page, 'keys-delete', () => keys('Delete'))) jokers++;
  await frames(page, 3);
  if (await binTile(page, 'keys-x', () => keys('x'))) jokers++;
  await frames(page, 3);
  // Up to the top row, left to column 1, up onto the end-game button, and Enter.
  await keys('ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowUp', 'Enter');
  await frames(page, 3);
  await keys('b', 'a', 'd', 'Backspace', 'g', 'Enter');
  const expected = (placed ? 10 : 0) - 20 * (2 - jokers) + 100 * jokers;
  const table = decodeTable(await waitPlayerFile(page, 'H.score',
    (b) => decodeTable(b).some(([n]) => n === 'BAG'), 'the name typed enters the table'));
  log(`  table: ${JSON.stringify(table)}`);
  check(table[0][0] === 'BAG' && table[0][1] === expected,
    `BAG leads the table with ${placed ? '+10 for the tile, ' : ''}-20 for each of the ${2 - jokers} pieces binned and +100 for each of the ${jokers} jokers: ${expected} (${table[0][1]})`);
  await frames(page, 3);
  const onTable = await shot(page, 'keys-table');
  await keys('Enter');  // the table's OK, where the pointer starts
  await frames(page, 3);
  const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
  check(scrolled[0] === 0 && scrolled[1] === 0, `the keys never scrolled the page (${scrolled})`);
  check(differing(onTable, await shot(page, 'keys-after-table'), [], 'keys-table-diff') > 1000,
    'Enter on the table left it');
  await context.close();
});

// A gamepad as the browser reports one: once plugged in, the page's navigator.getGamepads()
// answers with a pad of the standard layout, which the test presses through window.tavPad.
function fakeGamepad() {
  const pad = { id: 'Tavrimo test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.tavPad = {
    plugIn() {
      pads = [pad];
      window.dispatchEvent(Object.assign(new Event('gamepadconnected'), { gamepad: pad }));
    },
    set(button, down) {
      pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp++;
    },
  };
  let pads = [];
  navigator.getGamepads = () => pads;
}

test('a game by a gamepad plugged in while the game runs, menu to table', async ({ browser, server }) => {
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  await context.addInitScript(fakeGamepad);
  const page = await context.newPage();
  await page.goto(server.url + 'LICENSE.txt');
  await writePlayerFile(page, 'H.score', encodeTable(LOW_TABLE));
  await openGame(page, server.url);
  await page.evaluate(() => window.tavPad.plugIn());
  await frames(page, 3);
  // The standard layout's buttons: 0 A, 1 B, 12 to 15 the d-pad's up, down, left and right.
  const A = 0, B = 1, UP = 12, DOWN = 13, LEFT = 14;
  const press = async (...buttons) => {
    for (const button of buttons) {
      await page.evaluate((b) => window.tavPad.set(b, true), button);
      await frames(page, 2);
      await page.evaluate((b) => window.tavPad.set(b, false), button);
      await frames(page, 2);
    }
  };
  await press(A);  // the title's OK
  await press(A);  // Play
  await frames(page, 25);
  let jokers = 0;
  if (await binTile(page, 'pad-bin', () => press(B))) jokers++;
  await frames(page, 3);
  // From the centre cell (6, 4): up to the top row, left to column 1, up onto the end-game
  // button, A; on the name screen A types the letter tile A, where the pointer starts, and
  // four steps down lead to the OK.
  await press(UP, UP, UP, UP, LEFT, LEFT, LEFT, LEFT, LEFT, UP, A);
  await frames(page, 3);
  await press(A, DOWN, DOWN, DOWN, DOWN, A);
  const expected = jokers ? 100 : -20;
  const table = decodeTable(await waitPlayerFile(page, 'H.score',
    (b) => decodeTable(b).some(([n]) => n === 'A'), 'the name given by the pad enters the table'));
  log(`  table: ${JSON.stringify(table)}`);
  check(table[0][0] === 'A' && table[0][1] === expected,
    `A leads the table with ${expected} for the tile binned (${table[0][1]})`);
  await context.close();
});

module.exports = tests;
