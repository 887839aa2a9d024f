// What the page says when the game cannot run: a data package that fails to download, before
// the first frame or after it (the late files), a browser without WebAssembly or without WebGL;
// and a font's glyph file missing or cut short.
'use strict';
const path = require('path');
const { folders, ARGS, launchBrowser, serve, Failure, check, log, openGame, toHighScores, shot,
  differing } = require('../helpers');

const tests = [];
const test = (name, run) => tests.push({ name, run });

test('a data package missing, before the first frame or after it: the page says so', async ({ browser, site }) => {
  // The pictures come before the first frame; the late files' package (its data or its script)
  // is asked for once the title shows, which then must not run on as if all were well.
  const cases = [
    { file: 'pictures-1x.data', late: false },
    { file: 'late.data', late: true },
    { file: 'late.js', late: true },
  ];
  for (const { file, late } of cases) {
    const broken = await serve(site, { hide: [file] });
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    const page = await context.newPage();
    try {
      await page.goto(broken.url);
      await page.waitForSelector('#message:not([hidden])', { timeout: 15000 });
      const text = await page.textContent('#message');
      log(`  without ${file}: ${text}`);
      check(/could not be loaded|stopped/.test(text) && text.includes(file),
        `without ${file} the page says the game could not be loaded and names the file`);
      const shown = await page.evaluate(() => window.tavFirstFrameMs !== undefined);
      check(shown === late, `the first frame ${late ? 'came before' : 'never came'}`);
      await page.screenshot({ path: path.join(folders.out, `missing-${file}.png`) });
    } finally {
      await context.close();
      await broken.close();
    }
  }
});

// The font is its glyph files in the program's data package (cmake/web.cmake); the package's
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
