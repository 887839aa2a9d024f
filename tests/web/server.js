// A static file server for the built site on 127.0.0.1, for the browser tests and for playing
// it here. Files named in `hide` answer 404, as on a host where they failed to upload; files
// named in `hold` are answered only once release() is called (release(name) for that file's
// alone), as on a slow network.
//
//   node tests/web/server.js <site folder> [port]     serves until stopped, prints the address
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};

// Resolves to { url, port, close(), requests, release() } once listening.
function serve(root, { port = 0, hide = [], hold = [] } = {}) {
  const requests = [];
  const released = new Set();
  let held = [];  // the answers waiting for release(), by file name, or null once released
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    requests.push(urlPath);
    let file = path.normalize(path.join(root, urlPath));
    if (!file.startsWith(path.resolve(root))) { res.writeHead(403).end(); return; }
    if (urlPath.endsWith('/')) file = path.join(file, 'index.html');
    if (hide.includes(path.basename(file))) { res.writeHead(404).end('not found'); return; }
    const answer = () => answerWith(file, res);
    const name = path.basename(file);
    if (held && hold.includes(name) && !released.has(name)) held.push({ name, answer });
    else answer();
  });
  function answerWith(file, res) {
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404).end('not found'); return; }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(body);
    });
  }
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const actual = server.address().port;
      resolve({
        url: `http://127.0.0.1:${actual}/`, port: actual, requests,
        release: (name) => {
          const waiting = (held || []).filter((h) => !name || h.name === name);
          if (name) {
            released.add(name);
            held = held && held.filter((h) => h.name !== name);
          } else {
            held = null;
          }
          waiting.forEach((h) => h.answer());
        },
        close: () => new Promise((done) => {
          for (const s of sockets) s.destroy();
          server.close(() => done());
        }),
      });
    });
  });
}

module.exports = { serve };

if (require.main === module) {
  const [root, port] = process.argv.slice(2);
  if (!root) { console.error('usage: node server.js <site folder> [port]'); process.exit(2); }
  serve(path.resolve(root), { port: Number(port || 8896) }).then((s) => {
    console.log(`Tavrimo: ${s.url} (Ctrl+C stops the server)`);
  });
}
