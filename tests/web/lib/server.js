'use strict';
// A small static HTTP server for the web build's folder, on 127.0.0.1 at a
// free port. It sends what a real host must send for the game (WebAssembly as
// application/wasm; the page, the service worker and the manifest with
// "Cache-Control: no-cache"), and can answer extra addresses of its own (the
// switch page). Every request is recorded, so a test can tell what the page
// asked for and what it was given.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css',
  '.txt': 'text/plain; charset=utf-8',
};
const NO_CACHE = new Set(['index.html', 'sw.js', 'manifest.webmanifest']);

/**
 * Serves `site`. `routes` maps an address path ("/switch.txt") to
 * { status, type, body, headers } answered instead of a file.
 * Resolves to { origin, port, requests, setCut(bool), close() }; `requests`
 * holds { method, path, status, bytes } in the order they were answered
 * (bytes: of the body sent);
 * while cut, every connection is dropped unanswered (the network is down).
 */
function serveSite(site, routes = {}) {
  const root = path.resolve(site);
  const requests = [];
  let cut = false;
  const server = http.createServer((req, res) => {
    if (cut) {
      // The network is down: the connection goes without an answer.
      req.socket.destroy();
      return;
    }
    const url = new URL(req.url, 'http://127.0.0.1');
    let name;
    try {
      name = decodeURIComponent(url.pathname);
    } catch {
      name = url.pathname;
    }
    const record = { method: req.method, path: url.pathname, status: 0, bytes: 0 };
    requests.push(record);
    const answer = (status, headers, body) => {
      record.status = status;
      record.bytes = body ? body.length : 0;
      res.writeHead(status, status === 304 ? headers : { 'Content-Length': record.bytes, ...headers });
      res.end(req.method === 'HEAD' || status === 304 ? undefined : body);
    };
    if (Object.prototype.hasOwnProperty.call(routes, name)) {
      const r = routes[name];
      const body = Buffer.from(r.body ?? '');
      answer(r.status ?? 200, { 'Content-Type': r.type ?? 'text/plain', ...(r.headers ?? {}) }, body);
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      answer(405, { 'Content-Type': 'text/plain' }, Buffer.from('only GET and HEAD\n'));
      return;
    }
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep)) {
      answer(403, { 'Content-Type': 'text/plain' }, Buffer.from('outside the site\n'));
      return;
    }
    fs.stat(file, (statErr, st) => {
      if (statErr || !st.isFile()) {
        answer(404, { 'Content-Type': 'text/plain' }, Buffer.from('not found\n'));
        return;
      }
      // As a static host does: validators, so a browser (or a service worker's no-cache
      // fetch) asking again for an unchanged file gets 304 and no body.
      const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
      const headers = {
        'Content-Type': TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
        ETag: etag,
        'Last-Modified': st.mtime.toUTCString(),
      };
      if (NO_CACHE.has(path.basename(file))) headers['Cache-Control'] = 'no-cache';
      const since = Date.parse(req.headers['if-modified-since'] ?? '');
      const match = req.headers['if-none-match'];
      if (match ? match.split(/\s*,\s*/).includes(etag) : since >= Math.floor(st.mtimeMs / 1000) * 1000) {
        answer(304, headers, null);
        return;
      }
      fs.readFile(file, (err, body) => {
        if (err) answer(404, { 'Content-Type': 'text/plain' }, Buffer.from('not found\n'));
        else answer(200, headers, body);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        port,
        origin: `http://127.0.0.1:${port}`,
        requests,
        setCut: (on) => {
          cut = !!on;
          if (cut) server.closeAllConnections?.();
        },
        close: () => new Promise((done) => {
          server.closeAllConnections?.();
          server.close(() => done());
        }),
      });
    });
  });
}

module.exports = { serveSite, TYPES };
