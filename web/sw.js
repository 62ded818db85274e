// The page's service worker: every file of the site in one cache named after
// the site's version (a digest of the files' contents, written by the build),
// answered from that cache first; the network only for what it lacks. A new
// version caches all its files before it takes over, then removes every
// older cache of the site.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const PREFIX = 'valutrix-';
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((cached) => cached || fetch(event.request)));
});
