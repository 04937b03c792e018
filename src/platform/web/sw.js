// The page's files, kept for play without a network. Each build's worker keeps its own files in
// a cache named by their hash and serves them from there, so a page is always one build whole.
// A newer build's worker fills its cache beside the old one and waits; once the page of the old
// build holds its game (compiled and running) it lets the new one take over, which deletes the
// old cache: the next visit is the new build.
'use strict';

var kCache = 'kalmiro-@KALMIRO_BUILD@';
// Each file by its SHA-256, as this build made it.
var kFiles = {
  @KALMIRO_FILES@
};

function hex(digest) {
  return Array.prototype.map.call(new Uint8Array(digest), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
}

// The response, where it holds `file` as this build made it; otherwise null.
function ofThisBuild(file, response) {
  if (!response || !response.ok) return Promise.resolve(null);
  return response.clone().arrayBuffer().then(function (bytes) { return crypto.subtle.digest('SHA-256', bytes); })
    .then(function (digest) { return hex(digest) === kFiles[file] ? response : null; });
}

// The first of `addresses` the browser's own cache holds as this build made `file`, or null.
function alreadyHere(file, addresses) {
  return addresses.reduce(function (found, address) {
    return found.then(function (response) {
      if (response) return response;
      return fetch(address, { cache: 'only-if-cached', mode: 'same-origin' })
        .then(function (held) { return ofThisBuild(file, held); }, function () { return null; });
    });
  }, Promise.resolve(null));
}

// The page that brought this worker has just loaded its files: from the browser's own cache
// each comes into the worker's without a second download (index.html under the address the
// page was opened at). A file the browser does not hold, or holds from another build, comes
// from the server past that cache; one the server holds from another build stops the install,
// for no page may mix two builds (the next visit tries again).
function keep(cache, file, pages) {
  var addresses = [file].concat(file === 'index.html' ? pages : []);
  return alreadyHere(file, addresses).then(function (response) {
    return response || fetch(new Request(file, { cache: 'reload' })).then(function (fetched) {
      return ofThisBuild(file, fetched).then(function (ours) {
        if (!ours) throw new Error(file + ' on the server is not of the build this worker keeps');
        return ours;
      });
    });
  }).then(function (response) { return cache.put(file, response); });
}

self.addEventListener('install', function (event) {
  event.waitUntil(Promise.all([caches.open(kCache), self.clients.matchAll({ type: 'window', includeUncontrolled: true })])
    .then(function (got) {
      var cache = got[0];
      var pages = got[1].map(function (client) { return client.url.replace(/#.*/, ''); }).filter(function (url) {
        return new URL(url).origin === self.location.origin;
      });
      return Promise.all(Object.keys(kFiles).map(function (file) { return keep(cache, file, pages); }));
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
