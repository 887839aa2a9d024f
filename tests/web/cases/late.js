// The late files (the sounds, the levels and the font, late.data, and the pictures the title
// does not draw, pictures-late-1x.data), which the page asks for once the title's first frame
// shows: while the server holds them back the title runs on, and a key and a click made
// meanwhile reach the game in order once they are all in.
'use strict';
const path = require('path');
const { folders, serve, sleep, check, log, checkWithin, frames, click, park, shot, differing,
  waitLateFiles, newGame, placeOneTile } = require('../helpers');

// Resolves once ok() holds, checked every 50 ms; rejects after the timeout.
async function waitFor(ok, timeout) {
  const end = Date.now() + timeout;
  while (!ok()) {
    if (Date.now() > end) throw new Error(`not within ${timeout} ms`);
    await sleep(50);
  }
}

const tests = [];
const test = (name, run) => tests.push({ name, run });

test('the late files held back: the title runs, a key and a click made meanwhile are taken in order once they are in, then the game plays', async ({ browser, site }) => {
  if (!folders.linux) throw new Error('no Linux screens to compare with (tests/web/run.sh takes them)');
  const slow = await serve(site, { hold: ['late.data', 'pictures-late-1x.data'] });
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(slow.url);
    await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 30000 });
    await checkWithin(waitFor(() => slow.requests.includes('/late.data') &&
      slow.requests.includes('/pictures-late-1x.data'), 10000),
      'the page asks for the late files and pictures once the first frame shows (which waited for neither)');
    check(await page.evaluate(() => window.tavLateFilesMs === undefined), 'the server holds them back');
    const before = await shot(page, 'late-held-a');
    // The title's OK by the keyboard (Enter clicks where the pointer starts, the OK), then
    // the menu's high-score table by the mouse: both wait, and the title goes on, placing a
    // piece of its demonstration every second and a half.
    await page.keyboard.press('Enter');
    await frames(page, 3);
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.move(box.x + 448.5 * box.width / 896, box.y + 499.5 * box.height / 768);
    await page.mouse.down();
    await page.mouse.up();
    await frames(page, 150);
    const during = await shot(page, 'late-held-b');
    check(differing(before, during, [], 'late-held-diff') > 100, 'the title ran on while the late files were held back');
    const menu = differing(during, path.join(folders.linux, 'menu.png'), [], 'late-held-menu-diff');
    check(menu > 1000 && await page.evaluate(() => window.tavLateFilesMs === undefined),
      `the game stayed on its title (${menu} pixels differ from the menu)`);

    // The late files' package alone: the game still waits, for the pictures.
    slow.release('late.data');
    await checkWithin(page.waitForFunction(() => performance.getEntriesByType('resource')
      .some((r) => r.name.endsWith('/late.data') && r.responseEnd > 0), null, { timeout: 15000 }),
      'late.data came once the server let it go');
    await frames(page, 30);
    const waiting = differing(await shot(page, 'late-held-c'), path.join(folders.linux, 'menu.png'), [], 'late-held-menu-diff-c');
    check(waiting > 1000 && await page.evaluate(() => window.tavLateFilesMs === undefined),
      `without the late pictures the late files are not in, and the game stays on its title (${waiting} pixels differ from the menu)`);
    slow.release();
    await checkWithin(waitLateFiles(page, 15000), 'the late files came once the server let them go');
    await frames(page, 10);
    await park(page);
    await frames(page, 3);
    const table = await shot(page, 'late-table');
    const n = differing(table, path.join(folders.linux, 'highscores.png'), [], 'late-table-diff');
    check(n === 0, `the key and the click were taken in order (the title's OK, the menu's table): the table shows, its text in the game's font, pixel-identical to the Linux build's (${n} differ)`);

    await click(page, 448, 720);  // the table's OK: the menu
    await newGame(page);
    const placed = await placeOneTile(page, 'late-game');
    log(`  a tile went into cell ${placed.cell}: level one's board was read`);
  } finally {
    await context.close();
    await slow.close();
  }
});

module.exports = tests;
