// What the page says when the game cannot run: a data package that fails to download, before
// the first frame or after it (the late files), a browser without WebAssembly or without WebGL.
'use strict';
const path = require('path');
const { folders, ARGS, launchBrowser, serve, check, log } = require('../helpers');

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
