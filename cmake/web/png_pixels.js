// The pixels of a PNG of 8-bit RGB or RGBA, not interlaced: what the game's pictures are and
// what Chromium's screenshots are. Read by the site's build (cmake/web/pictures.js), which
// checks each picture's WebP copy against them, and by the browser tests (tests/web/helpers.js).
'use strict';
const zlib = require('zlib');

// { width, height, channels (3 or 4), data: rows top to bottom }; throws on any other kind.
function pngPixels(buf, name = 'the picture') {
  if (buf.length < 8 || buf.readUInt32BE(0) !== 0x89504e47) throw new Error(`${name}: not a PNG file`);
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at + 8 <= buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || ![2, 6].includes(body[9])) {
        throw new Error(`${name}: not an 8-bit RGB or RGBA PNG without interlacing`);
      }
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  if (raw.length < (stride + 1) * height) throw new Error(`${name}: its pixels end early`);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, data: out };
}

module.exports = { pngPixels };
