// Lighthouse's mobile performance run against the site as host.js serves it (gzip, ETag), in
// Debian's Chromium, headless: its default mobile settings (a phone's screen, simulated slow
// 4G and a CPU four times slower). Prints each run's total blocking time and the page's long
// tasks, the median of the runs; figures only. The Lighthouse release is the one
// bench/web/package-lock.json pins (bash scripts/npm-ci.sh bench/web installs it).
//
//   node bench/web/lighthouse.js <site folder> [runs]     # 3 runs unless given
//     writes bench-web-lighthouse.md beside the site
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { host } = require('./host');

const SITE = path.resolve(process.argv[2] || 'build-web/site');
const RUNS = Number(process.argv[3] || 3);
const LIGHTHOUSE = path.join(__dirname, 'node_modules', '.bin', 'lighthouse');
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
const lines = [];
const out = (l) => { console.log(l); lines.push(l); };

(async () => {
  if (!fs.existsSync(LIGHTHOUSE)) throw new Error('no Lighthouse: bash scripts/npm-ci.sh bench/web');
  const site = await host(SITE);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tav-lighthouse-'));
  const reports = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      const report = path.join(dir, `run-${i}.json`);
      // Run beside this process's host, which must go on serving meanwhile.
      await new Promise((resolve, reject) => {
        const child = spawn(process.execPath, [LIGHTHOUSE, site.url, '--quiet', '--output=json',
          `--output-path=${report}`, '--only-categories=performance',
          '--chrome-flags=--headless=new --no-sandbox --use-angle=swiftshader ' +
          '--enable-unsafe-swiftshader --disable-background-networking --no-first-run'],
        { env: { ...process.env, CHROME_PATH: process.env.CHROME_PATH || '/usr/bin/chromium' },
          stdio: ['ignore', 'inherit', 'inherit'] });
        child.on('error', reject);
        child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`lighthouse exited ${code}`))));
      });
      reports.push(JSON.parse(fs.readFileSync(report, 'utf8')));
    }
  } finally {
    await site.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const first = reports[0];
  const audit = (r, id) => r.audits[id] || {};
  const ms = (r, id) => audit(r, id).numericValue;
  out(`Lighthouse ${first.lighthouseVersion}, ${first.environment.hostUserAgent.match(/Chrome\/[\d.]+/)[0]}, ` +
      `${first.configSettings.formFactor}, throttling ${first.configSettings.throttlingMethod} ` +
      `(${first.configSettings.throttling.rttMs} ms, ${first.configSettings.throttling.throughputKbps} kbit/s, ` +
      `CPU ${first.configSettings.throttling.cpuSlowdownMultiplier}x), ` +
      `${new Date().toISOString().slice(0, 10)}, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}`);
  out('');
  out('| run | total blocking time, ms | first contentful paint, ms | largest contentful paint, ms | speed index, ms | performance score |');
  out('|---|---:|---:|---:|---:|---:|');
  reports.forEach((r, i) => {
    const cell = (id) => (ms(r, id) === undefined ? '' : ms(r, id).toFixed(0));
    out(`| ${i + 1} | ${cell('total-blocking-time')} | ${cell('first-contentful-paint')} | ` +
        `${cell('largest-contentful-paint')} | ${cell('speed-index')} | ` +
        `${Math.round((r.categories.performance.score || 0) * 100)} |`);
  });
  const tbt = reports.map((r) => ms(r, 'total-blocking-time'));
  out('');
  out(`Total blocking time, median of ${RUNS}: ${median(tbt).toFixed(0)} ms (${tbt.map((v) => v.toFixed(0)).join(', ')})`);
  // The long tasks of each run as Lighthouse lists them (simulated times under its throttling).
  reports.forEach((r, i) => {
    const items = (audit(r, 'long-tasks').details || {}).items || [];
    out('');
    out(`Run ${i + 1}: ${items.length} long tasks (start, duration in ms; where)`);
    for (const t of items) {
      out(`- ${t.startTime.toFixed(0)}, ${t.duration.toFixed(0)}: ${typeof t.url === 'string' ? t.url.replace(site.url, '/') : ''}`);
    }
  });
  fs.writeFileSync(path.join(SITE, '..', 'bench-web-lighthouse.md'), lines.join('\n') + '\n');
})().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
