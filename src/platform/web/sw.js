// The page's files, kept for play without a network. Each build's worker keeps its own files in
// a cache named by their hash and serves them from there, so a page is always one build whole.
// A newer build's worker fills its cache beside the old one and waits; once the page of the old
// build holds its game (compiled and running) it lets the new one take over, which deletes the
// old cache: the next visit is the new build.
'use strict';

var kCache = 'kalmiro-@KALMIRO_BUILD@';
var kFiles = [@KALMIRO_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kCache).then(function (cache) {
    // Past the browser's own cache: the files as this build put them on the server.
    return cache.addAll(kFiles.map(function (file) { return new Request(file, { cache: 'reload' }); }));
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('kalmiro-') === 0 && name !== kCache;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(function (cache) {
    // The page itself, at its folder's address or by name, is index.html.
    var kept = request.mode === 'navigate' ? cache.match('index.html') : cache.match(request, { ignoreSearch: true });
    return kept.then(function (response) { return response || fetch(request); });
  }));
});
