// A static file server on 127.0.0.1 that answers as common static hosts do, for measuring what
// a visit transfers: every response but the already-compressed pictures gzip-compressed (when
// the browser accepts it), a strong ETag from the file's bytes, ten minutes of freshness
// (Cache-Control: max-age=600) and 304 Not Modified to a matching If-None-Match. It counts
// the bytes it sends, headers included, by request.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};
const STORED = new Set(['.png']);  // compressed already: sent as they are

// Resolves to { url, close(), log, reset() }; log holds one entry a request:
// { path, status, bytes } (bytes: status line, headers and body as sent).
function host(root, { port = 0 } = {}) {
  const cache = new Map();  // file -> { mtime, etag, raw, gzip }
  function load(file) {
    const stat = fs.statSync(file);
    const hit = cache.get(file);
    if (hit && hit.mtime === stat.mtimeMs && hit.size === stat.size) return hit;
    const raw = fs.readFileSync(file);
    const entry = {
      mtime: stat.mtimeMs, size: stat.size, raw,
      etag: '"' + crypto.createHash('sha256').update(raw).digest('base64url').slice(0, 27) + '"',
      gzip: STORED.has(path.extname(file)) ? null : zlib.gzipSync(raw, { level: 6 }),
    };
    cache.set(file, entry);
    return entry;
  }

  const log = [];
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = path.normalize(path.join(root, urlPath));
    if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
    const record = { path: urlPath, status: 0, bytes: 0 };
    log.push(record);
    const send = (status, headers, body) => {
      res.writeHead(status, headers);
      res.end(body);
      record.status = status;
      // What went on the wire for this response, as Node wrote it.
      record.bytes = Buffer.byteLength(res._header || '') + (body ? body.length : 0);
    };
    let entry;
    try {
      if (!file.startsWith(path.resolve(root))) throw new Error('outside');
      entry = load(file);
    } catch (e) {
      send(404, { 'Content-Type': 'text/plain' }, Buffer.from('not found'));
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'max-age=600',
      ETag: entry.etag,
      Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === entry.etag) {
      send(304, headers, null);
      return;
    }
    const gzip = entry.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (gzip) headers['Content-Encoding'] = 'gzip';
    const body = gzip ? entry.gzip : entry.raw;
    headers['Content-Length'] = body.length;
    send(200, headers, body);
  });
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        log,
        reset: () => { log.length = 0; },
        close: () => new Promise((done) => {
          for (const s of sockets) s.destroy();
          server.close(() => done());
        }),
      });
    });
  });
}

module.exports = { host };

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root) { console.error('usage: node host.js <site folder> [port]'); process.exit(2); }
  host(path.resolve(root), { port: Number(port || 8897) }).then((h) => console.log(h.url));
}
