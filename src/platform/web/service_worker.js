// The page's service worker: on the first visit it keeps every file of the
// page in a cache named after this version, and from then on the page is
// served from that cache, with the network or without it. A new version of
// the page comes with a new sw.js (its name below changes with any file):
// the browser installs it beside the page in use, it keeps the new files,
// takes over and drops the old cache, and the next visit shows it.
'use strict';

const kCache = 'ripple-@PAGE_VERSION@';
const kFiles = [
  './',
@PAGE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map((name) => new Request(
                                                                   name, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(
                                names.filter((name) => name.startsWith('ripple-') && name !== kCache)
                                    .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

// The page's own files from the cache, whatever the query (?keys=, ?start=
// and the others are read by the page itself); anything else as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(request, {ignoreSearch: true}))
                        .then((kept) => kept || fetch(request)));
});
