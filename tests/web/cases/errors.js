// What the page says when the game cannot run: a data package that fails to download, before
// the first frame or after it (the late files), pictures that fail to download or decode
// (before the first frame or after it), a browser without WebAssembly or without WebGL; and a
// font's glyph file missing or cut short.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { folders, ARGS, launchBrowser, serve, Failure, check, log, openGame, toHighScores, shot,
  differing, picturePackage } = require('../helpers');

const tests = [];
const test = (name, run) => tests.push({ name, run });

// The message the page shows for the site in root served with the files in hide missing;
// look(page, text) then sees the page before it closes.
async function messageOf(browser, root, hide, look = async () => {}) {
  const broken = await serve(root, { hide });
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  const page = await context.newPage();
  try {
    await page.goto(broken.url);
    await page.waitForSelector('#message:not([hidden])', { timeout: 15000 });
    const text = await page.textContent('#message');
    await look(page, text);
    return text;
  } finally {
    await context.close();
    await broken.close();
  }
}


test('the late files missing: the page says so after the first frame', async ({ browser, site }) => {
  // The late files' package (its data or its script) is asked for once the title shows, which
  // then must not run on as if all were well (the pictures' package: below).
  for (const file of ['late.data', 'late.js']) {
    let shown = false;
    const text = await messageOf(browser, site, [file], async (page) => {
      shown = await page.evaluate(() => window.tavFirstFrameMs !== undefined);
      await page.screenshot({ path: path.join(folders.out, `missing-${file}.png`) });
    });
    log(`  without ${file}: ${text}`);
    check(/could not be loaded|stopped/.test(text) && text.includes(file),
      `without ${file} the page says the game could not be loaded and names the file`);
    check(shown, 'the first frame came before');
  }
});

// The font is its glyph files in the late files' package (cmake/web.cmake); the package's
// list of its files is changed on the way, so that the one at 1x is not there, or is cut short
// inside its glyph table. Either way the game goes on with its built-in font, and says why.
test('a glyph file missing or cut short: the built-in font, and the console says why', async ({ browser, server }) => {
  if (!folders.linux) throw new Failure('no Linux screens to compare with (tests/web/run.sh takes them)');
  const file = '/share/fonts/LiberationSans-Regular-18px-1x.glyphs';
  const entry = new RegExp(`("?filename"?:\\s*")${file.replace(/[.]/g, '\\.')}(",\\s*"?start"?:\\s*)(\\d+)(,\\s*"?end"?:\\s*)(\\d+)`);
  const cases = [
    { what: 'missing', edit: (m, a, s, start, e, end) => `${a}${file}.gone${s}${start}${e}${end}`,
      why: 'cannot read it' },
    { what: 'cut short', edit: (m, a, s, start, e) => `${a}${file}${s}${start}${e}${Number(start) + 40}`,
      why: 'cut short in its glyph table' },
  ];
  for (const { what, edit, why } of cases) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    let edited = 0;
    await context.route('**/*.js', async (route) => {
      const response = await route.fetch();
      const body = await response.text();
      if (!entry.test(body)) return route.fulfill({ response, body });
      edited++;
      return route.fulfill({ response, body: body.replace(entry, edit) });
    });
    const page = await context.newPage();
    const lines = [], errors = [];
    page.on('console', (message) => lines.push(message.text()));
    page.on('pageerror', (error) => errors.push(error.message));
    try {
      await openGame(page, server.url);
      await toHighScores(page);
      check(edited > 0, `${what}: the package's list of files was changed (in ${edited} responses)`);
      const said = `Tavrimo: no font: ${file}: ${why}; the text is the built-in font's`;
      log(`  ${what}: the console says ${JSON.stringify(lines.filter((l) => l.includes('font')))}`);
      check(lines.includes(said), `${what}: the console says "${said}"`);
      check(errors.length === 0, `${what}: no error on the page (${errors.join('; ')})`);
      const scores = await shot(page, `glyphs-${what.replace(' ', '-')}-highscores`);
      const n = differing(scores, path.join(folders.linux, 'highscores.png'), [], `glyphs-${what.replace(' ', '-')}-diff`);
      check(n > 0, `${what}: the high-score table's text is in another font (${n} pixels differ from the Linux build's)`);
    } finally {
      await context.close();
    }
  }
});

// The pictures come as WebP, which the page has the browser decode: before main(), or for the
// bin's and the glow's (which the title never draws) with the late files. A package that does
// not come, or a picture in it that does not decode, stops the game as a broken picture stops
// its start, with the program's own message naming it, never a hang; for a late one, after the
// first frame.
test('pictures that fail to download or to decode, before the first frame or after it: the game says it cannot start, and which', async ({ browser, site }) => {
  const copies = [];
  // A copy of the site with one picture's compressed pixels overwritten in its package.
  const damaged = (file, name) => {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrimo-site-'));
    copies.push(copy);
    fs.cpSync(site, copy, { recursive: true });
    const { bytes, pictures } = picturePackage(path.join(copy, file));
    const picture = pictures.find((p) => p.name === name);
    bytes.fill(0xff, picture.start + 40, picture.start + picture.size - 40);
    fs.writeFileSync(path.join(copy, file), bytes);
    return copy;
  };
  try {
    const cases = [
      { what: 'the package is missing', root: site, hide: ['pictures-1x.data'], picture: 'Steuerung',
        says: 'pictures-1x.data', late: false },
      { what: 'a picture is damaged', root: damaged('pictures-1x.data', 'Steuerung.png'), hide: [],
        picture: 'Steuerung', says: 'gfx/Steuerung.png: the browser could not decode', late: false },
      { what: 'the late pictures\' package is missing', root: site, hide: ['pictures-late-1x.data'],
        picture: 'Trash', says: 'pictures-late-1x.data', late: true },
      { what: 'a late picture is damaged', root: damaged('pictures-late-1x.data', 'Schein.png'), hide: [],
        picture: 'Schein', says: 'gfx/Schein.png: the browser could not decode', late: true },
    ];
    for (const { what, root, hide, picture, says, late } of cases) {
      let shown;
      const text = await messageOf(browser, root, hide, async (page) => {
        shown = await page.evaluate(() => window.tavFirstFrameMs !== undefined);
      });
      log(`  ${what}: ${text}`);
      check(text.includes('could not start') && text.includes(`cannot load Data\\gfx\\${picture}.png`) &&
        text.includes(says), `${what}: the game says it cannot start, names the picture and says why`);
      check(shown === late, `${what}: ${late ? 'after' : 'before'} the first frame`);
    }
  } finally {
    for (const copy of copies) fs.rmSync(copy, { recursive: true, force: true });
  }
});

test('no WebAssembly, no WebGL: the page says which', async ({ server }) => {
  const cases = [
    { what: 'WebAssembly', args: [], init: () => { delete window.WebAssembly; } },
    { what: 'WebGL', args: ['--disable-webgl', '--disable-3d-apis'], init: null },
  ];
  for (const { what, args, init } of cases) {
    const browser = await launchBrowser([...ARGS, ...args]);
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

module.exports = tests;
