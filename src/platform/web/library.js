// The browser side of the web backend: the canvas, the keys, Web Audio, the page's storage
// and downloads. The game calls these from web_platform.cpp; nothing here runs on its own
// except the event handlers, which only queue what happened and wake a waiting game.

mergeInto(LibraryManager.library, {
  $KalmiroWeb__deps: ['$FS', '$IDBFS', '$PATH_FS', 'malloc'],
  $KalmiroWeb__postset: 'addOnPreRun(KalmiroWeb.mountStorage);',
  $KalmiroWeb: {
    folder: '/kalmiro',  // the game's files: kept in IndexedDB across reloads
    events: [],          // "K repeat shift code key" keys and "F name" files, oldest first
    wake: null,          // ends the game's current wait for an event
    palette: [],
    canvas: null,
    context: null,
    audio: null,
    gain: null,
    audioEnd: 0,
    quietTimer: 0,
    pictures: 0,
    savedUrl: null,      // the bytes behind the status line's download of the last game saved
    // The stored folder's changes, one after another: a read-in never starts before a file
    // this tab kept is in the store. (A promise, made at the first: the library keeps no object.)
    storing: null,

    mountStorage: function () {
      FS.mkdir(KalmiroWeb.folder);
      FS.mount(IDBFS, {}, KalmiroWeb.folder);
      addRunDependency('kalmiro-storage');
      FS.syncfs(true, function (error) {
        if (error) KalmiroWeb.say('The page cannot keep files here: ' + error);
        removeRunDependency('kalmiro-storage');
        // Watched from now on: a store cleared under the page is opened again.
        if (!error) KalmiroWeb.database(function () {});
      });
    },

    // The page's store, open: IDBFS keeps one connection, and the browser closes it under the
    // page when the player clears the site's data. Then the connection is let go (the next step
    // opens the store anew) and the tab's copy of the folder loses what the store lost, so the
    // list shows no game that is gone and a later save is kept in the new store.
    database: function (done) {
      var folder = KalmiroWeb.folder;
      var open = function (again) {
        IDBFS.getDB(folder, function (error, db) {
          if (error) return done(error);
          try {
            db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
          } catch (e) {
            // Closed, and the browser has not told the page yet.
            if (IDBFS.dbs[folder] === db) delete IDBFS.dbs[folder];
            return again ? open(false) : done(e);
          }
          if (!db.kalmiroWatched) {
            db.kalmiroWatched = true;
            db.addEventListener('close', function () { KalmiroWeb.storeClosed(db); });
          }
          done(null, db);
        });
      };
      open(true);
    },

    storeClosed: function (db) {
      if (IDBFS.dbs[KalmiroWeb.folder] === db) delete IDBFS.dbs[KalmiroWeb.folder];
      KalmiroWeb.inStorage(function (done) {
        var shown = function () {
          if (typeof KalmiroStore !== 'undefined') KalmiroStore.show();
          done();
        };
        var mount = FS.lookupPath(KalmiroWeb.folder).node.mount;
        KalmiroWeb.database(function (error) {
          if (error) return shown();
          // What the store holds now is all there is: the rest of this tab's copy was cleared.
          IDBFS.getLocalSet(mount, function (error, local) {
            if (error) return shown();
            IDBFS.getRemoteSet(mount, function (error, remote) {
              if (error) return shown();
              IDBFS.reconcile(remote, local, shown);
            });
          });
        });
      });
    },

    inStorage: function (step) {
      KalmiroWeb.storing = (KalmiroWeb.storing || Promise.resolve()).then(function () {
        return new Promise(function (done) { step(done); });
      });
    },

    // Where a file is in the stored folder, or null for one outside it (in /tmp, say).
    placeOf: function (name) {
      var path = PATH_FS.resolve(name);
      try { path = FS.lookupPath(path, { follow: true }).path; } catch (e) { /* not here (yet) */ }
      return path.indexOf(KalmiroWeb.folder + '/') === 0 ? path : null;
    },

    // Other tabs of the page share the store, each with its own copy of the folder: so a file
    // is put in alone, as IDBFS keeps it (under its path: time, mode, bytes), and never the whole
    // folder, which would take away or undo what another tab kept meanwhile. Its time is after
    // the stored one's, so every tab's read-in sees it is new.
    entryOf: function (path, bytes) {
      var stat = FS.stat(path);
      return { timestamp: stat.mtime, mode: stat.mode, contents: bytes };
    },

    keep: function (path, entry, done) {
      var written = entry.timestamp.getTime();
      KalmiroWeb.database(function (error, db) {
        if (error) return done(error);
        var transaction;
        try {
          transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return done(e);
        }
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        store.get(path).onsuccess = function (e) {
          var old = e.target.result;
          if (old && old.timestamp.getTime() >= entry.timestamp.getTime())
            entry.timestamp = new Date(old.timestamp.getTime() + 1);
          store.put(entry, path);
        };
        transaction.oncomplete = function () {
          // This tab's copy carries the stored time, so its own read-in leaves it be.
          try {
            if (FS.stat(path).mtime.getTime() === written)
              FS.utime(path, entry.timestamp.getTime(), entry.timestamp.getTime());
          } catch (e) { /* gone meanwhile */ }
          done(null);
        };
        transaction.onabort = function () { done(transaction.error || 'the store refused it'); };
      });
    },

    // What other tabs kept since, into this tab's folder: files new or newer in the store
    // replace this tab's; one only here (a keep that failed) stays, where FS.syncfs(true) would
    // take it away.
    readIn: function (done) {
      var mount = FS.lookupPath(KalmiroWeb.folder).node.mount;
      KalmiroWeb.database(function (error) {
        if (error) return done(error);
        IDBFS.getLocalSet(mount, function (error, local) {
          if (error) return done(error);
          IDBFS.getRemoteSet(mount, function (error, remote) {
            if (error) return done(error);
            Object.keys(local.entries).forEach(function (path) {
              if (!remote.entries[path]) remote.entries[path] = local.entries[path];
            });
            IDBFS.reconcile(remote, local, done);
          });
        });
      });
    },

    page: function () { return Module.kalmiro || (Module.kalmiro = {}); },

    say: function (text) {
      var line = document.getElementById('status');
      if (!line) return;
      line.textContent = text;
      KalmiroWeb.releaseSaved();  // its link has just left the page
    },

    // A saved game's download holds a copy of its bytes until its URL is let go: once the link
    // to it is gone (a newer save's, or any message, takes the status line), nothing can reach it.
    releaseSaved: function () {
      if (KalmiroWeb.savedUrl) URL.revokeObjectURL(KalmiroWeb.savedUrl);
      KalmiroWeb.savedUrl = null;
    },

    // The line under the screen after a save: what became of the game, and its download.
    offerSaved: function (base, bytes, said) {
      var line = document.getElementById('status');
      if (!line) return;
      line.textContent = said;
      KalmiroWeb.releaseSaved();
      var link = document.createElement('a');
      link.href = KalmiroWeb.savedUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = KalmiroStore.downloadName(base);
      link.textContent = 'Download ' + base;
      link.id = 'saved';
      line.appendChild(link);
    },

    queue: function (event) {
      KalmiroWeb.events.push(event);
      if (KalmiroWeb.wake) KalmiroWeb.wake();
    },

    onKey: function (e) {
      // The browser keeps its own shortcuts: reload, close, full screen, anything with Ctrl,
      // Alt or the system key.
      if (e.ctrlKey || e.altKey || e.metaKey || e.code === 'F5' || e.code === 'F11') return;
      if (e.code === 'F12') {
        e.preventDefault();
        if (!e.repeat) KalmiroWeb.savePicture();
        return;
      }
      if (!e.code || /^(Shift|Control|Alt|Meta|OS|ContextMenu)/.test(e.code)) return;
      // Tab moves between the screen and the page's controls, and a focused control takes its
      // own keys (Space ticks a box): the game takes keys only while no control has the focus.
      if (e.code === 'Tab' || KalmiroWeb.controlFocused(e.target)) return;
      e.preventDefault();  // a key the game takes never scrolls the page or moves the focus
      KalmiroWeb.startAudio();
      // The game reads the key by its place (code) or by what it typed (key).
      KalmiroWeb.queue('K ' + (e.repeat ? 1 : 0) + ' ' + (e.shiftKey ? 1 : 0) + ' ' + e.code + ' ' + e.key);
    },

    controlFocused: function (target) {
      return !!target && target.nodeType === 1 && /^(INPUT|BUTTON|SELECT|TEXTAREA|A)$/.test(target.tagName);
    },

    // The browsers let sound start only after the player has touched the page.
    startAudio: function () {
      if (KalmiroWeb.audio) return;
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      KalmiroWeb.audio = new Context();
      KalmiroWeb.gain = KalmiroWeb.audio.createGain();
      KalmiroWeb.gain.gain.value = 0.08;  // a full-scale square wave is harsh
      KalmiroWeb.gain.connect(KalmiroWeb.audio.destination);
    },

    muted: function () {
      var box = document.getElementById('sound');
      return box && !box.checked;
    },

    tone: function (hertz, seconds) {
      var audio = KalmiroWeb.audio;
      if (!audio || KalmiroWeb.muted()) return;
      if (audio.state === 'suspended') audio.resume();
      var at = Math.max(audio.currentTime, KalmiroWeb.audioEnd);
      if (hertz > 0) {
        var wave = audio.createOscillator();
        wave.type = 'square';
        wave.frequency.value = hertz;
        wave.connect(KalmiroWeb.gain);
        wave.start(at);
        wave.stop(at + seconds);
      }
      KalmiroWeb.audioEnd = at + seconds;
      var page = KalmiroWeb.page();
      page.tones = (page.tones || 0) + 1;
      page.audio = 'running';
      // A few seconds of silence and the audio device is let go.
      clearTimeout(KalmiroWeb.quietTimer);
      KalmiroWeb.quietTimer = setTimeout(function () {
        audio.suspend().then(function () { page.audio = audio.state; });
      }, (KalmiroWeb.audioEnd - audio.currentTime) * 1000 + 3000);
    },

    download: function (name, blob) {
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    },

    savePicture: function () {
      var name = 'kalmiro-' + String(++KalmiroWeb.pictures).padStart(4, '0') + '.png';
      KalmiroWeb.canvas.toBlob(function (blob) { KalmiroWeb.download(name, blob); }, 'image/png');
    },

    // A GIBO or SGF from the player's disk: put in /tmp under its own name for the game to take.
    openFiles: function (files) {
      Array.prototype.forEach.call(files, function (file) {
        file.arrayBuffer().then(function (data) {
          var name = file.name.replace(/[\/\\]/g, '_');
          if (/^\.*$/.test(name)) return;
          FS.writeFile('/tmp/' + name, new Uint8Array(data));
          KalmiroWeb.queue('F ' + name);
        });
      });
    },

    // Menu "4": nothing to exit to on a page. A key (the game's own wait takes it) or a tap on
    // the screen starts the game again at its title.
    ended: function () {
      KalmiroWeb.say('KALMIRO has ended. Press a key or tap the screen to play again.');
    },
    tapWhenEnded: function () {
      if (KalmiroWeb.page().state === 'ended') KalmiroWeb.queue('R');
    },

    // The browser's leave-page question, asked where the window's close button asks first.
    beforeUnload: function (e) {
      if (!KalmiroWeb.page().atStake) return;
      e.preventDefault();
      e.returnValue = '';  // the browsers that still want one to ask
    },

    listen: function () {
      window.addEventListener('beforeunload', KalmiroWeb.beforeUnload);
      KalmiroWeb.canvas.addEventListener('pointerdown', KalmiroWeb.tapWhenEnded);
      window.addEventListener('keydown', KalmiroWeb.onKey);
      window.addEventListener('pointerdown', KalmiroWeb.startAudio);
      var picker = document.getElementById('open');
      if (picker) picker.addEventListener('change', function () {
        KalmiroWeb.openFiles(picker.files);
        picker.value = '';
        picker.blur();
      });
      // Left without a file, the picker gives the keys back to the game all the same.
      if (picker) picker.addEventListener('cancel', function () { picker.blur(); });
      window.addEventListener('dragover', function (e) { e.preventDefault(); });
      window.addEventListener('drop', function (e) {
        e.preventDefault();
        if (e.dataTransfer) KalmiroWeb.openFiles(e.dataTransfer.files);
      });
    },
  },

  kalmiro_web_start__deps: ['$KalmiroWeb', '$KalmiroStore'],
  kalmiro_web_start: function (palette, colours) {
    for (var i = 0; i < colours; ++i) KalmiroWeb.palette.push(HEAPU32[(palette >> 2) + i]);
    KalmiroWeb.canvas = document.getElementById('screen');
    KalmiroWeb.context = KalmiroWeb.canvas.getContext('2d', { alpha: false });
    KalmiroWeb.listen();
    KalmiroStore.listen();
    var page = KalmiroWeb.page();
    page.started = performance.now();
    page.keysTaken = 0;
    page.waits = 0;
    page.polls = 0;
  },

  // The game's own lock state, so a page (or a test) knows what a letter key gives.
  kalmiro_web_locks__deps: ['$KalmiroWeb'],
  kalmiro_web_locks: function (capsLock, numLock) {
    var page = KalmiroWeb.page();
    page.capsLock = !!capsLock;
    page.numLock = !!numLock;
  },

  // What the game shows, for the page's touch keys and its spoken text (touch.js, spoken.js):
  // kept as Module.kalmiro.view and told to the page as a 'kalmiro-view' event.
  kalmiro_web_view__deps: ['$KalmiroWeb'],
  kalmiro_web_view: function (scene, cursor, rows, moves, lastPoint, lastSide, taken, asked) {
    var view = {
      scene: UTF8ToString(scene), cursor: cursor, rows: UTF8ToString(rows).split('\n').slice(0, 25),
      moves: moves, last: lastPoint ? { point: lastPoint, side: lastSide, taken: taken } : null, asked: asked,
    };
    KalmiroWeb.page().view = view;
    window.dispatchEvent(new CustomEvent('kalmiro-view', { detail: view }));
  },

  // A sentence of the game in words (the narration), told to the page as a 'kalmiro-said' event
  // for its live region (spoken.js).
  kalmiro_web_say: function (text) {
    window.dispatchEvent(new CustomEvent('kalmiro-said', { detail: UTF8ToString(text) }));
  },

  // The rows `top` to `bottom` of the picture, which changed since the last one (in a waiting
  // turn the clock's, once a second), drawn again; the rest of the canvas stays as it is.
  kalmiro_web_present__deps: ['$KalmiroWeb'],
  kalmiro_web_present: function (pixels, top, bottom) {
    // A picture of those rows alone (one kept for each height drawn: the clock's row, the screen).
    var rows = bottom - top + 1;
    var images = KalmiroWeb.images || (KalmiroWeb.images = {});
    var image = images[rows] || (images[rows] = KalmiroWeb.context.createImageData(320, rows));
    var data = image.data, palette = KalmiroWeb.palette;
    for (var i = top * 320, o = 0, end = (bottom + 1) * 320; i < end; ++i, o += 4) {
      var rgb = palette[HEAPU8[pixels + i] & 3];
      data[o] = rgb >> 16 & 255;
      data[o + 1] = rgb >> 8 & 255;
      data[o + 2] = rgb & 255;
      data[o + 3] = 255;
    }
    KalmiroWeb.context.putImageData(image, 0, top);
    var page = KalmiroWeb.page();
    page.frames = (page.frames || 0) + 1;
    if (!page.firstFrame) page.firstFrame = performance.now();
  },

  // Sleeps (Asyncify) until the page queues an event or the time is up (never, for -1).
  kalmiro_web_wait_event__deps: ['$KalmiroWeb'],
  kalmiro_web_wait_event: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      if (KalmiroWeb.events.length) return wakeUp();
      var timer = milliseconds >= 0 ? setTimeout(done, milliseconds) : null;
      function done() {
        clearTimeout(timer);
        KalmiroWeb.wake = null;
        wakeUp();
      }
      KalmiroWeb.wake = done;
    });
  },

  kalmiro_web_next_event__deps: ['$KalmiroWeb', 'malloc'],
  kalmiro_web_next_event: function () {
    if (!KalmiroWeb.events.length) return 0;
    var text = KalmiroWeb.events.shift();
    var size = lengthBytesUTF8(text) + 1;
    var at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
  },

  kalmiro_web_tone__deps: ['$KalmiroWeb'],
  kalmiro_web_tone: function (hertz, seconds) { KalmiroWeb.tone(hertz, seconds); },

  // A saved file: kept in the page's storage, and offered as a download.
  kalmiro_web_stored__deps: ['$KalmiroWeb', '$KalmiroStore'],
  kalmiro_web_stored: function (name, data, size) {
    name = UTF8ToString(name);
    var bytes = HEAPU8.slice(data, data + size);
    var base = name.replace(/^.*[\/\\]/, '');
    var path = KalmiroWeb.placeOf(name);
    // A file of the page's own (the game in progress): kept, and nothing said or offered.
    if (path && KalmiroStore.ownFile(base)) {
      var own = KalmiroWeb.page();
      own.syncing = (own.syncing || 0) + 1;
      var kept = KalmiroWeb.entryOf(path, bytes);
      KalmiroWeb.inStorage(function (done) {
        KalmiroWeb.keep(path, kept, function () {
          --own.syncing;
          done();
        });
      });
      return;
    }
    if (path) {
      var page = KalmiroWeb.page();
      page.syncing = (page.syncing || 0) + 1;
      var entry = KalmiroWeb.entryOf(path, bytes);  // as saved now, not as a later save leaves it
      KalmiroWeb.inStorage(function (done) {
        KalmiroWeb.keep(path, entry, function (error) {
          --page.syncing;
          // Not kept, the game is still this tab's to download, and the line says so.
          if (error) KalmiroWeb.offerSaved(base, bytes, base + ' is not kept in the page (' + error +
            '): it is gone when the tab is, and the download is all that keeps it. ');
          else KalmiroStore.kept(path);
          done();
        });
      });
    }
    // A name outside the page's folder ("../x.gib", "/tmp/x.gib") is written where the store
    // never looks: it is gone with the tab, and the download is all that keeps it.
    KalmiroWeb.offerSaved(base, bytes, path ? base + ' saved in the page. '
      : base + ' is outside the page\'s folder: it is not kept in the page and is gone when the tab is. ');
  },

  // Before the game reads a file of the folder: Asyncify sleeps until what other tabs kept
  // since is read in (and this tab's own keeping is done).
  kalmiro_web_refresh__deps: ['$KalmiroWeb'],
  kalmiro_web_refresh: function (name) {
    if (!KalmiroWeb.placeOf(UTF8ToString(name))) return;
    return Asyncify.handleSleep(function (wakeUp) {
      KalmiroWeb.inStorage(function (done) {
        KalmiroWeb.readIn(function (error) {
          if (error) KalmiroWeb.say('The files other tabs kept are not read in: ' + error);
          done();
          wakeUp();
        });
      });
    });
  },

  // With Asyncify, emscripten's fsync writes the tab's whole copy of an IDBFS folder over the
  // store (IDBFS has no one-file sync), undoing what other tabs kept meanwhile. A save's fsync
  // has nothing to do here: the file, once in place, is kept by itself (kalmiro_web_stored).
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    return FS.getStream(fd) ? 0 : {{{ cDefine('EBADF') }}};
  },

  // The offer beside the screen of a game cut off on an earlier visit: "An unfinished game,
  // DESCRIPTION, HH:MM: resume", the time the page last kept it; an empty description withdraws it.
  kalmiro_web_offer__deps: ['$KalmiroWeb'],
  kalmiro_web_offer: function (name, description) {
    name = UTF8ToString(name);
    description = UTF8ToString(description);
    var offer = document.getElementById('resume');
    if (!offer) return;
    offer.hidden = !description;
    if (!description) return;
    var when = '';
    try {
      var time = FS.stat(KalmiroWeb.folder + '/' + name).mtime;
      when = ', ' + String(time.getHours()).padStart(2, '0') + ':' + String(time.getMinutes()).padStart(2, '0');
    } catch (e) { /* no time known */ }
    offer.querySelector('.what').textContent = 'An unfinished game, ' + description + when + ': ';
    var button = offer.querySelector('button');
    button.onclick = function (e) {
      e.target.blur();
      KalmiroWeb.queue('G');
    };
  },

  kalmiro_web_message__deps: ['$KalmiroWeb'],
  kalmiro_web_message: function (text) { KalmiroWeb.say(UTF8ToString(text)); },

  // What the game is doing, for the page and its tests: "waiting" for a key, "running",
  // "ended"; and counts of the keys taken and of the polls for a key.
  kalmiro_web_state__deps: ['$KalmiroWeb'],
  kalmiro_web_state: function (what) {
    what = UTF8ToString(what);
    var page = KalmiroWeb.page();
    if (what === 'key') { ++page.keysTaken; return; }
    if (what === 'poll') { ++page.polls; return; }
    if (what === 'woke') { page.wakes = (page.wakes || 0) + 1; return; }
    if (what === 'waiting' && !page.waits++) page.firstWait = performance.now();
    var was = page.state;
    page.state = what;
    // The touch keys press their next key only when the game asks for one.
    if (what === 'waiting') window.dispatchEvent(new Event('kalmiro-waiting'));
    if (what === 'ended') KalmiroWeb.ended();
    else if (was === 'ended') KalmiroWeb.say('');
  },

  // Whether leaving the page now loses a game (or its record): only then the browser asks first.
  kalmiro_web_at_stake__deps: ['$KalmiroWeb'],
  kalmiro_web_at_stake: function (atStake) { KalmiroWeb.page().atStake = !!atStake; },
});
