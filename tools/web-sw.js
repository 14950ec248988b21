// The game's service worker: after one visit the game starts with no network.
// tools/web-site.py writes it into the site as sw.js, with BUILD filled in:
// the cache's name (a hash of every file of the build) and each file with the
// SHA-256 it must have.
'use strict';

const BUILD = __BUILD__;

// One cache per build and per place the site is served from, so two copies of
// the game on one host keep apart and a new build never mixes with the old.
const PREFIX = 'hollowhouse ' + new URL(self.registration.scope).pathname + ' ';
const CACHE = PREFIX + BUILD.hash;

// Wrong or missing types from a host would slow the start (the wasm would not
// compile as it streams) or break the install prompt.
const TYPES = {
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.js': 'text/javascript',
  '.html': 'text/html; charset=utf-8',
};

function typeFor(path) {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? undefined : TYPES[path.slice(dot)];
}

// A response fit to keep: complete, checked against the build's hash by the
// browser (integrity), not a redirect (a redirected response cannot answer a
// navigation) and of the type the file needs.
async function fetchChecked(file) {
  const response = await fetch(file.url, {cache: 'no-cache', integrity: file.integrity, credentials: 'same-origin'});
  if (response.status !== 200) throw new Error(file.url + ': HTTP ' + response.status);
  const type = typeFor(file.url);
  const sent = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
  if (!response.redirected && (!type || sent === type.split(';')[0])) return response;
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');  // the body below is already decoded
  headers.delete('Content-Length');
  if (type) headers.set('Content-Type', type);
  return new Response(await response.blob(), {status: 200, statusText: 'OK', headers});
}

self.addEventListener('install', event => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(BUILD.files.map(async file => {
        const response = await fetchChecked(file);
        // The folder's own address answers with the page, whatever the host
        // serves there.
        if (file.url === 'index.html') await cache.put('./', response.clone());
        await cache.put(file.url, response);
      }));
    } catch (error) {
      // The build in use stays; the next visit tries again from scratch.
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', event => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function respond(request) {
  const cache = await caches.open(CACHE);
  const navigation = request.mode === 'navigate';
  const hit = await cache.match(request, {ignoreSearch: navigation, ignoreVary: true});
  if (hit) return hit;
  try {
    return await fetch(request);
  } catch (error) {
    // Offline, at an address inside the game's folder that was never cached.
    const page = navigation && await cache.match('index.html');
    if (page) return page;
    throw error;
  }
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  event.respondWith(respond(request));
});
