// The sound: silent until the player's first click, then the placement sound found, whole and
// at the game's volume, in what the game hands the browser and in what the page sends to its
// audio output.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { folders, ROOT, ARGS, launchBrowser, serve, sleep, Failure, check, log, checkWithin, frames,
  click, toMenu, newGame, placeOneTile } = require('../helpers');

const tests = [];
const test = (name, run) => tests.push({ name, run });

// The sounds in the site's data package, as the package's script lists them ({ filename,
// start, end } a file; the program's script is through Closure Compiler, which leaves the
// names unquoted): each one's name in the game's folder and its bytes.
function shippedSounds(site) {
  const sounds = [];
  for (const script of fs.readdirSync(site).filter((f) => f.endsWith('.js'))) {
    const text = fs.readFileSync(path.join(site, script), 'utf8');
    const entry = /"?filename"?:\s*"\/share\/games\/tavrimo\/Data\/sfx\/([^"]+)",\s*"?start"?:\s*(\d+),\s*"?end"?:\s*(\d+)/g;
    let data = null;
    for (let m; (m = entry.exec(text));) {
      data = data || fs.readFileSync(path.join(site, script.replace(/\.js$/, '.data')));
      sounds.push({ name: m[1], package: script.replace(/\.js$/, '.data'), start: +m[2],
        bytes: data.subarray(+m[2], +m[3]) });
    }
  }
  return sounds;
}

test('sound: each sound on the site is the browser libvorbis\'s decoding of its .ogg, sample for sample', async ({ site }) => {
  // The browser's program has no Vorbis decoder: the build decodes the game's .ogg files with
  // the libvorbis the program used to have, and the program plays those samples. So every
  // shipped file, read as the program reads it, must hold exactly what that libvorbis makes
  // of its .ogg (the build's own tool, next to the site, compares them); a desktop's
  // libvorbis, built by another compiler, gives a few samples one step apart.
  const oggs = fs.readdirSync(path.join(ROOT, 'Data/sfx')).filter((f) => f.endsWith('.ogg')).sort();
  const shipped = shippedSounds(site);
  log(`  shipped: ${shipped.map((s) => `${s.name} (${s.bytes.length} bytes in ${s.package})`).join(', ')}`);
  check(JSON.stringify(shipped.map((s) => s.name).sort()) ===
    JSON.stringify(oggs.map((f) => f.replace(/\.ogg$/, '.samples'))),
    `the site carries the samples of each of the game's ${oggs.length} sounds, and no other sound file`);
  const folder = path.join(folders.out, 'shipped-sounds');
  fs.mkdirSync(folder, { recursive: true });
  const pairs = shipped.flatMap((s) => {
    const file = path.join(folder, s.name);
    fs.writeFileSync(file, s.bytes);
    return [path.join(ROOT, 'Data/sfx', s.name.replace(/\.samples$/, '.ogg')), file];
  });
  const tool = path.join(site, '..', 'tav_sound_samples.js');
  check(fs.existsSync(tool), `the build's sound tool is beside the site (${tool})`);
  const run = spawnSync(process.execPath, [tool, '--compare', ...pairs], { encoding: 'utf8' });
  for (const line of `${run.stdout}${run.stderr}`.trim().split('\n')) log(`  ${line}`);
  check(run.status === 0, 'every shipped sound holds the very samples of its .ogg\'s decoding');
});

test('sound: a damaged or missing sound stops the game and the page names it', async ({ browser, site }) => {
  const setz = shippedSounds(site).find((s) => s.name === 'setz.samples');
  check(setz !== undefined, 'the placement sound is on the site');
  const cases = [
    // Found before the first frame, decoded after it.
    { what: 'damaged', reason: 'not a sound of the site\'s form',
      change: (copy) => {
        const file = path.join(copy, setz.package);
        const data = fs.readFileSync(file);
        data.fill(0x5a, setz.start, setz.start + 4);
        fs.writeFileSync(file, data);
      } },
    // Not there when the game opens.
    { what: 'missing', reason: 'cannot read /share/games/tavrimo/Data/sfx/setz.samples',
      change: (copy) => {
        const file = path.join(copy, setz.package.replace(/\.data$/, '.js'));
        const text = fs.readFileSync(file, 'utf8');
        fs.writeFileSync(file, text.replace('Data/sfx/setz.samples"', 'Data/sfx/setz.gone"'));
      } },
  ];
  for (const { what, reason, change } of cases) {
    const copy = fs.mkdtempSync(path.join(folders.out, 'site-'));
    fs.cpSync(site, copy, { recursive: true });
    change(copy);
    const own = await serve(copy);
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    try {
      const page = await context.newPage();
      await page.goto(own.url);
      await checkWithin(page.waitForSelector('#message:not([hidden])', { timeout: 30000 }),
        `with a ${what} placement sound the page says the game has stopped`);
      const text = await page.textContent('#message');
      log(`  ${what}: ${text}`);
      check(text.includes('cannot load Data\\sfx\\setz.ogg') && text.includes(reason),
        `a ${what} placement sound: the page says the game could not start, naming the sound and why`);
    } finally {
      await context.close();
      await own.close();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  }
});

test('sound: silent until the first click, then a placement heard at the chosen volume', async ({ server }) => {
  // A browser with a desktop browser's rule for sound: a page may start its audio only once
  // the player has clicked or pressed a key in it (Chrome's default outside headless mode).
  // Until the first click nothing here may give the page a user activation, and a script the
  // test runs in the page (page.evaluate and the waits built on it) counts as one: the page
  // is only watched, through what it prints to the console.
  const browser = await launchBrowser(
    [...ARGS.filter((a) => !a.startsWith('--autoplay-policy')), '--autoplay-policy=document-user-activation-required']);
  try {
    const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
    // Everything connected to the page's audio output is also recorded: the samples the page
    // really sends to the speakers, after the game's mixing and the browser's audio graph.
    // So is what the game mixed, as its audio callback hands it to the browser.
    await context.addInitScript(() => {
      // frames: samples recorded; loud: how many of them were heard; lastLoud: the recording's
      // sample count just after the last one heard; mixed, mixedFrames, mixedLastLoud: the same
      // of the game's own.
      const rec = window.tavRecording = { contexts: [], left: [], frames: 0, loud: 0, lastLoud: 0,
        mixed: [], mixedFrames: 0, mixedLastLoud: 0 };
      setInterval(() => console.log('tav-audio ' + JSON.stringify({
        sinceFirstFrame: window.tavFirstFrameMs === undefined ? -1 : performance.now() - window.tavFirstFrameMs,
        late: window.tavLateFilesMs !== undefined,
        activated: navigator.userActivation.hasBeenActive,
        states: rec.contexts.map((c) => c.state),
        loud: rec.loud,
      })), 200);
      const connect = AudioNode.prototype.connect;
      AudioNode.prototype.connect = function (target, ...rest) {
        const result = connect.call(this, target, ...rest);
        if (target instanceof AudioDestinationNode && !this.tavTap) {
          const ctx = this.context;
          // The game's node has its callback before it is connected; the callback fills the
          // buffer the browser plays next.
          const own = this.onaudioprocess;
          if (typeof own === 'function') {
            this.onaudioprocess = function (e) {
              const result = own.call(this, e);
              const mixed = Float32Array.from(e.outputBuffer.getChannelData(0));
              rec.mixed.push(mixed);
              for (let i = 0; i < mixed.length; i++) {
                if (Math.abs(mixed[i]) > 1e-4) rec.mixedLastLoud = rec.mixedFrames + i + 1;
              }
              rec.mixedFrames += mixed.length;
              return result;
            };
          }
          const tap = ctx.createScriptProcessor(4096, 2, 2);
          tap.tavTap = true;
          tap.onaudioprocess = (e) => {
            const left = Float32Array.from(e.inputBuffer.getChannelData(0));
            rec.left.push(left);
            for (let i = 0; i < left.length; i++) {
              if (Math.abs(left[i]) > 1e-4) { rec.loud++; rec.lastLoud = rec.frames + i + 1; }
            }
            rec.frames += left.length;
          };
          connect.call(this, tap);
          connect.call(tap, ctx.destination);  // a processor runs only when connected; it adds silence
          rec.contexts.push(ctx);
        }
        return result;
      };
    });
    const page = await context.newPage();
    let report = null;
    page.on('console', (m) => { if (m.text().startsWith('tav-audio ')) report = JSON.parse(m.text().slice(10)); });
    await page.goto(server.url);
    // The title's demonstration places its first piece, with the placement sound, two seconds
    // after the first frame; the late files (the sounds) are in by then.
    const end = Date.now() + 40000;
    while (!(report && report.sinceFirstFrame > 2600 && report.late) && Date.now() < end) await sleep(100);
    log(`  audio before any click: ${JSON.stringify(report)}`);
    check(report && report.sinceFirstFrame > 2600 && report.late && !report.activated,
      'the title ran for 2.6 s, its late files in, with no user activation given to the page');
    check(report.states.length === 1 && report.states[0] !== 'running' && report.loud === 0,
      'before the first click the page\'s one audio output waits and nothing is heard, the title\'s placement included');
    await toMenu(page);
    await checkWithin(page.waitForFunction(() => tavRecording.contexts[0].state === 'running', null,
      { timeout: 5000 }), 'the first click starts the audio device');
    const rate = await page.evaluate(() => tavRecording.contexts[0].sampleRate);
    await newGame(page);
    // Each try's click is marked in the recording once every sound before it has ended (a
    // refused try's sound, a binned tile's, lasts half a second, longer than the steps between
    // two tries), so the sound the recording holds after the mark is the click's alone: half a
    // second recorded from here on (a sound played reaches the recording 90 to 240 ms later),
    // the last quarter of it silent (no sound of the game falls silent inside for 21 ms), in
    // the output and in the game's mix.
    let mark = { heard: 0, mixed: 0 };
    const markedClick = async (p, x, y) => {
      try {
        await p.waitForFunction((from) => {
          const rec = tavRecording, rate = rec.contexts[0].sampleRate;
          return rec.frames >= from + rate / 2 && rec.frames - rec.lastLoud >= rate / 4 &&
            rec.mixedFrames - rec.mixedLastLoud >= rate / 4;
        }, await p.evaluate(() => tavRecording.frames), { timeout: 10000, polling: 20 });
      } catch (e) {
        throw new Failure('the page\'s output did not fall silent for a quarter of a second within 10 s before a try');
      }
      mark = await p.evaluate(() => ({ heard: tavRecording.frames, mixed: tavRecording.mixedFrames }));
      await click(p, x, y);
    };
    await placeOneTile(page, 'sound', markedClick);
    await sleep(800);
    const [heard, mixed] = await page.evaluate(({ mark, count }) => {
      const after = (chunks, total, from) => {
        const all = new Float32Array(total);
        let at = 0;
        for (const chunk of chunks) { all.set(chunk, at); at += chunk.length; }
        return Array.from(all.subarray(from, from + count));
      };
      const rec = tavRecording;
      return [after(rec.left, rec.frames, mark.heard), after(rec.mixed, rec.mixedFrames, mark.mixed)];
    }, { mark, count: Math.round(rate * 1.5) });
    // The placement sound as the browser decodes the shipped file, at the same rate.
    const bytes = Array.from(fs.readFileSync(path.join(ROOT, 'Data/sfx/setz.ogg')));
    const reference = await page.evaluate(async ({ bytes, rate }) => {
      const ctx = new OfflineAudioContext(2, rate, rate);
      const buffer = await ctx.decodeAudioData(new Uint8Array(bytes).buffer);
      return Array.from(buffer.getChannelData(0));
    }, { bytes, rate });
    fs.writeFileSync(path.join(folders.out, 'sound.json'), JSON.stringify({ rate, heard, mixed, reference }));
    const expectedDb = -(1 - Math.pow(2 / 3, 0.1)) * 100;  // volume two thirds, the start value
    // A recording from its first sound against the reference from the offset where it fits
    // best (within a game buffer, 2048 samples), and the least-squares gain of the reference.
    const align = (signal) => {
      const start = signal.findIndex((v) => Math.abs(v) > 1e-4);
      if (start < 0) return null;
      const span = Math.min(4000, signal.length - start, reference.length - 2048);
      let best = { corr: -1, offset: 0 };
      for (let offset = 0; offset < 2048; offset++) {
        let dot = 0, e1 = 0, e2 = 0;
        for (let i = 0; i < span; i++) {
          const h = signal[start + i], r = reference[offset + i];
          dot += h * r; e1 += h * h; e2 += r * r;
        }
        const corr = dot / Math.sqrt(e1 * e2);
        if (corr > best.corr) best = { corr, offset };
      }
      let dot = 0, energy = 0;
      for (let i = 0; i < span; i++) {
        dot += signal[start + i] * reference[best.offset + i];
        energy += reference[best.offset + i] ** 2;
      }
      return { start, ...best, gainDb: 20 * Math.log10(dot / energy) };
    };
    const said = (a) => `${((a.start / rate) * 1000).toFixed(0)} ms after the click, from the sound's sample ${a.offset}; correlation ${a.corr.toFixed(5)}; gain ${a.gainDb.toFixed(3)} dB`;
    const game = align(mixed), out = align(heard);
    check(game !== null, 'the game mixes a sound after the click');
    check(out !== null, 'something is heard after the click');
    log(`  device ${rate} Hz, the game's volume ${expectedDb.toFixed(3)} dB`);
    log(`  mixed by the game ${said(game)}`);
    log(`  heard ${said(out)}`);
    // The game's mixer starts a sound at the beginning of the buffer it fills next, from the
    // sound's first sample.
    check(game.offset === 0 && game.corr > 0.999,
      'the game mixes the placement sound whole, from its first sample');
    // What the page sends to its output is that mix, later, unless the page's audio callback
    // was late: the browser has then played some of the buffer before it was filled, and what
    // it played in place of the sound's start is a whole number of its render quanta (128
    // samples; 384 seen on a page kept busy). A start cut short by anything else is not.
    // A quiet machine gives a correlation of 1.00000 and the gain to 0.002 dB; a busy one can
    // make the page's audio callback late, which leaves small gaps (0.9966 and 0.06 dB seen).
    // The next volume step is 6 dB away, and a linear volume law (2/3 = -3.52 dB) 0.45 dB.
    check((out.offset - game.offset) % 128 === 0,
      `the output holds the sound from its start, or from a render quantum the browser played before the game filled it (${out.offset} samples in)`);
    check(out.corr > 0.99, 'the placement sound is what the page sends to its output');
    check(Math.abs(out.gainDb - expectedDb) < 0.2, 'at the volume the game chose (within 0.2 dB)');
  } finally {
    await browser.close();
  }
});

module.exports = tests;
