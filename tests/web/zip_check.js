// Serves <root> and opens <root>/<sub-path> in Chromium: the game must show its first frame and
// have its late files, with every request inside the sub-path and none failing.
//
//   node zip_check.js <root> <sub-path/>
'use strict';
const { chromium } = require('playwright-core');
const { serve } = require('./server');

(async () => {
  const [root, sub] = process.argv.slice(2);
  const server = await serve(root);
  const browser = await chromium.launch({ executablePath: process.env.TAV_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'] });
  const page = await browser.newPage();
  const failed = [];
  page.on('response', (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
  let ok = true;
  try {
    await page.goto(server.url + sub);
    await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 30000 });
    await page.waitForFunction(() => window.tavLateFilesMs !== undefined, null, { timeout: 30000 });
  } catch (e) {
    ok = false;
    console.log(`[zip_test] FAIL: no first frame at /${sub}: ${e.message.split('\n')[0]}`);
  }
  const outside = server.requests.filter((p) => !p.startsWith('/' + sub));
  if (outside.length) { ok = false; console.log(`[zip_test] FAIL: asked outside /${sub}: ${outside.join(' ')}`); }
  if (failed.length) { ok = false; console.log(`[zip_test] FAIL: ${failed.join(', ')}`); }
  if (ok) console.log(`[zip_test] ok: the game starts from the unpacked zip at /${sub} (${server.requests.length} requests)`);
  await browser.close();
  await server.close();
  process.exit(ok ? 0 : 1);
})().catch((e) => { console.error(e); process.exit(1); });
