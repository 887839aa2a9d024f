// The site's pictures: each PNG made into lossless WebP, checked to decode to exactly the
// PNG's pixels, and each density's put into one package for the page to fetch and have the
// browser decode (platform/web/pre.js).
//
//   node pictures.js encode <cwebp> <dwebp> <picture.png> <picture.webp>
//   node pictures.js pack <package> <picture.webp>... [--later <package> <picture.webp>...]
//
// A package is a line of JSON, then the WebP files one after another. The line lists its
// pictures in that order ("pictures": [name, bytes], the PNG's name and the WebP's size); the
// first package of a density also names the second, of the pictures the page asks for after
// the title's first frame, and their names ("later": { "package", "pictures" }).
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { pngPixels } = require('./png_pixels');

function fail(text) {
  console.error(`pictures: ${text}`);
  process.exit(1);
}

// A PAM's header (as dwebp -pam writes it) and its samples.
function pamPixels(buf, name) {
  const end = buf.indexOf('ENDHDR\n');
  if (buf.toString('latin1', 0, 3) !== 'P7\n' || end < 0) fail(`${name}: not a PAM file`);
  const header = {};
  for (const line of buf.toString('latin1', 3, end).split('\n')) {
    const [key, value] = line.split(' ');
    if (key) header[key] = value;
  }
  if (header.DEPTH !== '4' || header.MAXVAL !== '255') fail(`${name}: not 8-bit RGBA`);
  return { width: Number(header.WIDTH), height: Number(header.HEIGHT), data: buf.subarray(end + 7) };
}

function encode(cwebp, dwebp, png, webp) {
  let want;
  try {
    want = pngPixels(fs.readFileSync(png), png);
  } catch (e) {
    fail(e.message);
  }
  // The game masks the black of a picture without alpha (DecodePng), which no WebP would
  // carry: the site's pictures have an alpha channel of their own.
  if (want.channels !== 4) fail(`${png} has no alpha channel; the site carries only RGBA pictures`);
  const pam = `${webp}.pam`;
  execFileSync(cwebp, ['-quiet', '-lossless', '-z', '9', '-exact', '-metadata', 'none', png, '-o', webp]);
  execFileSync(dwebp, ['-quiet', webp, '-pam', '-o', pam]);
  const got = pamPixels(fs.readFileSync(pam), pam);
  fs.unlinkSync(pam);
  if (got.width !== want.width || got.height !== want.height) {
    fail(`${webp} is ${got.width} x ${got.height}, ${png} ${want.width} x ${want.height}`);
  }
  const at = Buffer.compare(got.data, want.data) === 0 ? -1 : got.data.findIndex((v, i) => v !== want.data[i]);
  if (at >= 0 || got.data.length !== want.data.length) {
    const pixel = Math.floor(Math.max(at, 0) / 4);
    fs.unlinkSync(webp);
    fail(`${webp} does not decode to the pixels of ${png}: pixel (${pixel % want.width}, ` +
         `${Math.floor(pixel / want.width)}) differs`);
  }
}

const pngName = (webp) => path.basename(webp, '.webp') + '.png';

function pack(out, webps, later) {
  const files = webps.map((file) => fs.readFileSync(file));
  const head = { pictures: webps.map((file, i) => [pngName(file), files[i].length]) };
  if (later) head.later = { package: path.basename(later.out), pictures: later.webps.map(pngName) };
  fs.writeFileSync(out, Buffer.concat([Buffer.from(JSON.stringify(head) + '\n'), ...files]));
}

const [verb, ...args] = process.argv.slice(2);
if (verb === 'encode' && args.length === 4) encode(...args);
else if (verb === 'pack' && args.length >= 2 && args.indexOf('--later') !== 1) {
  const split = args.indexOf('--later');
  const first = split < 0 ? args : args.slice(0, split);
  const later = split < 0 ? null : { out: args[split + 1], webps: args.slice(split + 2) };
  if (later && (!later.out || later.webps.length === 0)) fail('--later needs a package and its pictures');
  pack(first[0], first.slice(1), later);
  if (later) pack(later.out, later.webps, null);
} else {
  fail('usage: pictures.js encode <cwebp> <dwebp> <png> <webp> | ' +
       'pack <package> <webp>... [--later <package> <webp>...]');
}
