// The page's service worker: on the first visit it keeps every file of the
// page in a cache named after this version, and from then on the page is
// served from that cache, with the network or without it. A new version of
// the page comes with a new sw.js (its name below changes with any file):
// the browser installs it beside the page in use, it keeps the new files,
// takes over and drops the old cache, and the next visit shows it.
'use strict';

const kCache = 'ripple-@PAGE_VERSION@';
const kFiles = [
@PAGE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll(kFiles.map((name) => new Request(
                                                                   name, {cache: 'no-cache'}))))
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
// and the others are read by the page itself), the folder's address as
// index.html; a file not kept yet (a large icon) is kept once fetched.
// Anything else goes on as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname === scope.pathname ? 'index.html' : request;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const kept = await cache.match(name, {ignoreSearch: true});
    if (kept) return kept;
    const fetched = await fetch(request);
    if (fetched.ok && /\/icon-[0-9]+\.png$/.test(url.pathname)) {
      await cache.put(request, fetched.clone());
    }
    return fetched;
  }));
});
