// Figures of the web build, measured and printed, never asserted:
//   - the sizes of tavrimo.wasm, .js and .data, raw and gzip-compressed (level 9);
//   - navigation to the first frame the game shows: cold (a fresh browser profile, nothing
//     cached) and warm (a reload in the same profile: the HTTP cache and the offline copy);
//   - CPU of the whole browser (every process of it, from /proc) over 10 s of the idle menu,
//     against bare.html, which draws a picture of that same frame with WebGL on the same
//     16 ms tick schedule.
//
//   node bench/web/run.js <site folder> [runs]      (writes bench-web.md beside the site)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('../../tests/web/node_modules/playwright-core');
const { serve } = require('../../tests/web/server');

const SITE = path.resolve(process.argv[2] || 'build-web/site');
const RUNS = Number(process.argv[3] || 5);
const ARGS = ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run'];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const lines = [];
const out = (l) => { console.log(l); lines.push(l); };

// CPU seconds of all descendants of a process (here: the browsers this script started).
function treeCpu(root) {
  const tick = 100;  // USER_HZ on Linux
  const children = {};
  const cpu = {};
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = fields[1];
      (children[ppid] = children[ppid] || []).push(pid);
      cpu[pid] = (Number(fields[11]) + Number(fields[12])) / tick;
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const stack = [...(children[String(root)] || [])];
  while (stack.length) {
    const pid = stack.pop();
    total += cpu[pid] || 0;
    stack.push(...(children[pid] || []));
  }
  return total;
}

async function launch() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
}

(async () => {
  out(`Web build figures (${new Date().toISOString().slice(0, 10)}, ${require('os').cpus().length} cores, Chromium headless, SwiftShader WebGL)\n`);
  out('| file | raw bytes | gzip -9 bytes |');
  out('|---|---:|---:|');
  for (const f of ['tavrimo.wasm', 'tavrimo.js', 'tavrimo.data']) {
    const bytes = fs.readFileSync(path.join(SITE, f));
    out(`| ${f} | ${bytes.length} | ${zlib.gzipSync(bytes, { level: 9 }).length} |`);
  }

  const server = await serve(SITE);
  const browser = await launch();
  const cold = [], warm = [];
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 60000 });
    cold.push(await page.evaluate(() => window.tavFirstFrameMs));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await sleep(1500);  // the offline copy is written
    await page.reload();
    await page.waitForFunction(() => window.tavFirstFrameMs !== undefined, null, { timeout: 60000 });
    warm.push(await page.evaluate(() => window.tavFirstFrameMs));
    await context.close();
  }
  out('');
  out(`Navigation to the first frame, median of ${RUNS} (all runs, ms):`);
  out(`- cold: ${median(cold).toFixed(0)} ms (${cold.map((v) => v.toFixed(0)).join(', ')})`);
  out(`- warm: ${median(warm).toFixed(0)} ms (${warm.map((v) => v.toFixed(0)).join(', ')})`);
  await browser.close();

  // Idle: each measured in a browser of its own, in turns, twice.
  const bareServer = await serve(__dirname);
  const menuPicture = path.join(SITE, '..', 'bench-menu.png');
  const idle = { game: [], bare: [] };
  for (let round = 0; round < 2; round++) {
    for (const which of ['game', 'bare']) {
      const b = await launch();
      const context = await b.newContext({ viewport: { width: 1000, height: 900 } });
      const page = await context.newPage();
      if (which === 'game') {
        await page.goto(server.url);
        await page.waitForFunction(() => window.tavFirstFrameMs !== undefined);
        const box = await page.locator('#canvas').boundingBox();
        await page.mouse.click(box.x + 448, box.y + 720);  // OK: the menu
        await page.mouse.move(box.x + 860, box.y + 700);
        await sleep(500);
        if (round === 0) await page.locator('#canvas').screenshot({ path: menuPicture });
      } else {
        fs.copyFileSync(menuPicture, path.join(__dirname, 'menu.png'));
        await page.goto(bareServer.url + 'bare.html?picture=menu.png');
        await page.waitForFunction(() => window.tavFirstFrameMs !== undefined);
      }
      await sleep(2000);
      const pid = process.pid;
      const c0 = treeCpu(pid);
      const t0 = Date.now();
      await sleep(10000);
      idle[which].push((treeCpu(pid) - c0) / ((Date.now() - t0) / 1000));
      await b.close();
    }
  }
  fs.rmSync(path.join(__dirname, 'menu.png'), { force: true });
  await bareServer.close();
  await server.close();
  const mean = (a) => a.reduce((t, v) => t + v, 0) / a.length;
  const g = mean(idle.game), bb = mean(idle.bare);
  out('');
  out('Idle menu, CPU seconds per second of the whole browser (two 10 s samples each):');
  out(`- game: ${idle.game.map((v) => v.toFixed(3)).join(', ')}`);
  out(`- bare page: ${idle.bare.map((v) => v.toFixed(3)).join(', ')}`);
  out(`- game / bare, means: ${(g / bb).toFixed(2)} (${g.toFixed(3)} / ${bb.toFixed(3)})`);
  fs.writeFileSync(path.join(SITE, '..', 'bench-web.md'), lines.join('\n') + '\n');
})().catch((e) => { console.error(e); process.exit(1); });
