// The web build in Debian's Chromium, headless, driven by playwright-core against the built
// site served on 127.0.0.1: the screens against the Linux build's, a game played with real
// clicks, the late files held back, the player's files kept in the browser, a scaled page,
// touch, damaged and missing files, the offline copy and its replacement by a new version,
// and the sound.
//
//   node tests/web/run.js <site folder> <out folder> [<Linux screens folder> [<the same at 200 %>]]
//
// The tests are in cases/, a file a topic, and run in the order of CASES below, each file's in
// its own order; what they share is in helpers.js. TAV_WEB_TESTS=<regex> runs only the tests
// whose names match (one that matches none is an error). Screenshots and a log of each test go
// to the out folder. Exit status 0 when every test passed; without the Linux screens the tests
// that compare with them fail.
'use strict';
const fs = require('fs');
const path = require('path');
const { folders, launchBrowser, serve, Failure, log, logLines } = require('./helpers');

const CASES = ['screens', 'late', 'files', 'errors', 'offline', 'sound'];

const [siteArg, outArg, linuxArg, linux2xArg] = process.argv.slice(2);
if (!siteArg || !outArg) {
  console.error('usage: node run.js <site folder> <out folder> [<Linux screens folder> [<the same at 200 %>]]');
  process.exit(2);
}
const SITE = path.resolve(siteArg);
folders.out = path.resolve(outArg);
folders.linux = linuxArg ? path.resolve(linuxArg) : null;
folders.linux2x = linux2xArg ? path.resolve(linux2xArg) : null;
fs.mkdirSync(folders.out, { recursive: true });

// A file in cases/ that CASES does not name would never run.
const unlisted = fs.readdirSync(path.join(__dirname, 'cases'))
  .filter((f) => f.endsWith('.js') && !CASES.includes(path.basename(f, '.js')));
if (unlisted.length) {
  console.error(`tests/web/cases/ holds tests run.js does not run: ${unlisted.join(' ')}`);
  process.exit(1);
}
const tests = CASES.flatMap((name) => require(`./cases/${name}`));

(async () => {
  const only = process.env.TAV_WEB_TESTS ? new RegExp(process.env.TAV_WEB_TESTS) : null;
  if (only && !tests.some((t) => only.test(t.name))) {
    console.error(`TAV_WEB_TESTS=${process.env.TAV_WEB_TESTS} selects no test; the tests are:\n${tests.map((t) => `  ${t.name}`).join('\n')}`);
    process.exit(1);
  }
  const server = await serve(SITE);
  const browser = await launchBrowser();
  let failed = 0;
  const results = [];
  for (const t of tests) {
    if (only && !only.test(t.name)) continue;
    log(`\n-- ${t.name}`);
    const start = Date.now();
    let result;
    try {
      await t.run({ browser, server, site: SITE });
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
  fs.writeFileSync(path.join(folders.out, 'log.txt'), logLines.join('\n') + '\n');
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
