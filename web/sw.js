// The page's offline copy. Everything the game needs is kept in one cache named by this build
// (the name is stamped in when the page is built, from the files' contents), so a visit without
// the network plays as before; a new build's worker fills a cache of its own and, once active,
// removes the old ones. The player's progress is not here: it lives in IndexedDB.
const CACHE = '@CACHE@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      // Through the browser's cache: the page has just fetched these files, and every name but
      // the document's carries a hash of its contents, so what is cached under a name is that
      // build's file. The document is asked again (the server sends it no-cache), which a
      // server answers "not modified" when the page already has it.
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith('tandrel-') && name !== CACHE)
        .map((name) => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The page's own files from the cache first (the address's ?ad-sdk= and the like do not make
// another page), anything else from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // caches.match with the name, not caches.open: a worker still serving a page after a newer
  // one has taken over would otherwise make its removed cache again, empty.
  // A visit by any address of the page (./, index.html, with a query) gets the kept document.
  const kept = request.mode === 'navigate' ? './' : request;
  event.respondWith(
    caches.match(kept, { cacheName: CACHE, ignoreSearch: true })
      .then((found) => found || fetch(request)));
});
