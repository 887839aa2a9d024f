// What the page says when the game cannot run: a data package that fails to download, a
// browser without WebAssembly or without WebGL.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { folders, ARGS, launchBrowser, serve, check, log } = require('../helpers');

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

test('a missing .data file: the page says so', async ({ browser, site }) => {
  const text = await messageOf(browser, site, ['tavrimo.data'], async (page) => {
    await page.screenshot({ path: path.join(folders.out, 'missing-data.png') });
  });
  log(`  message: ${text}`);
  check(/could not be loaded|stopped/.test(text) && text.includes('tavrimo.data'),
    'the page says the game could not be loaded and names the file that failed');
});

// The pictures come as WebP, which the page has the browser decode before main(): a package
// that does not come, or a picture in it that does not decode, stops the start as a broken
// picture does, with the program's own message naming it, never a hang.
test('pictures that fail to download or to decode: the game says it cannot start, and which', async ({ browser, site }) => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrimo-site-'));
  try {
    // A copy of the site whose first picture (Steuerung, the package's fourth) has its
    // compressed pixels overwritten.
    fs.cpSync(site, copy, { recursive: true });
    const file = path.join(copy, 'pictures-1x.data');
    const bytes = fs.readFileSync(file);
    const end = bytes.indexOf(10);
    const list = JSON.parse(bytes.subarray(0, end).toString());
    let at = end + 1;
    for (const [name, size] of list) {
      if (name === 'Steuerung.png') bytes.fill(0xff, at + 40, at + size - 40);
      at += size;
    }
    fs.writeFileSync(file, bytes);
    const cases = [
      { what: 'the package is missing', root: site, hide: ['pictures-1x.data'], says: 'pictures-1x.data' },
      { what: 'a picture is damaged', root: copy, hide: [], says: 'gfx/Steuerung.png: the browser could not decode' },
    ];
    for (const { what, root, hide, says } of cases) {
      const text = await messageOf(browser, root, hide);
      log(`  ${what}: ${text}`);
      check(text.includes('could not start') && text.includes('cannot load Data\\gfx\\Steuerung.png') &&
        text.includes(says), `${what}: the game says it cannot start, names the picture and says why`);
    }
  } finally {
    fs.rmSync(copy, { recursive: true, force: true });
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
