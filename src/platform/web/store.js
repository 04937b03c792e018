// The games the page keeps, listed under the screen (folded, so the screen keeps its size until
// the player opens it): each can be downloaded or, after the player confirms, deleted. The list follows every save, import and delete, in this tab and in
// the other tabs of the page (they tell each other over a BroadcastChannel).

mergeInto(LibraryManager.library, {
  $KalmiroStore__deps: ['$KalmiroWeb', '$FS', '$IDBFS'],
  $KalmiroStore: {
    channel: null,

    // What a download is called: the name as kept, with ".gib" where it has no extension of its
    // own, so the player's system knows the file.
    downloadName: function (name) {
      return /\.[^.]+$/.test(name.replace(/^\.+/, '')) ? name : name + '.gib';
    },

    // A file of the page's own, never listed: a save's temporary file, the game in progress.
    ownFile: function (name) {
      return name.indexOf('.kalmiro-save-') === 0 || name === '.kalmiro-game-in-progress.json';
    },

    // The files of the folder, by name: what this tab holds (what other tabs kept is read in
    // before the list is shown again). The page's own files are no games; any other name with
    // a dot in front (".gib", an SGF named ".sgf" imported) is a game the player saved.
    games: function () {
      var folder = KalmiroWeb.folder, games = [];
      var names;
      try { names = FS.readdir(folder); } catch (e) { return games; }
      names.forEach(function (name) {
        if (KalmiroStore.ownFile(name)) return;
        var path = folder + '/' + name;
        try {
          var stat = FS.stat(path);
          if (FS.isFile(stat.mode)) games.push({ name: name, path: path, size: stat.size, time: stat.mtime });
        } catch (e) { /* gone meanwhile */ }
      });
      return games.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0; });
    },

    show: function () {
      var list = document.getElementById('games');
      if (!list) return;
      var games = KalmiroStore.games();
      var items = document.createDocumentFragment();
      games.forEach(function (game) {
        var item = document.createElement('li');
        var name = document.createElement('span');
        name.className = 'name';
        name.textContent = game.name;
        var when = document.createElement('span');
        when.className = 'when';
        when.textContent = game.time.toLocaleString();
        // At the menu it loads the game through menu 3, as the name typed would (touch.js).
        var load = document.createElement('button');
        load.type = 'button';
        load.textContent = 'load';
        load.setAttribute('aria-label', 'Load ' + game.name);
        load.addEventListener('click', function (e) {
          e.target.blur();
          if (KalmiroWeb.page().load) KalmiroWeb.page().load(game.name);
        });
        var download = document.createElement('button');
        download.type = 'button';
        download.textContent = 'download';
        download.setAttribute('aria-label', 'Download ' + game.name);
        download.addEventListener('click', function (e) { e.target.blur(); KalmiroStore.download(game.name); });
        var remove = document.createElement('button');
        remove.type = 'button';
        remove.textContent = 'delete';
        remove.setAttribute('aria-label', 'Delete ' + game.name);
        remove.addEventListener('click', function (e) { e.target.blur(); KalmiroStore.askRemove(game.name); });
        item.append(name, ' ', when, ' ', load, ' ', download, ' ', remove);
        item.dataset.name = game.name;
        items.appendChild(item);
      });
      var shown = list.querySelector('ul');
      shown.replaceChildren(items);
      list.querySelector('.count').textContent = games.length;
      list.hidden = games.length === 0;
      KalmiroWeb.page().games = games.map(function (game) { return game.name; });
    },

    download: function (name) {
      var bytes;
      try {
        bytes = FS.readFile(KalmiroWeb.folder + '/' + name);
      } catch (e) {
        KalmiroWeb.say(name + ' is no longer in the page.');
        return KalmiroStore.show();
      }
      KalmiroWeb.download(KalmiroStore.downloadName(name), new Blob([bytes], { type: 'application/octet-stream' }));
    },

    askRemove: function (name) {
      if (!window.confirm('Delete ' + name + ' from this page? It cannot be brought back.')) return;
      KalmiroStore.remove(name);
    },

    // Out of the store and out of this tab's folder, that one file alone; the other tabs are
    // told, so none keeps showing (or loading) it.
    remove: function (name) {
      var path = KalmiroWeb.folder + '/' + name;
      var page = KalmiroWeb.page();
      page.syncing = (page.syncing || 0) + 1;
      KalmiroWeb.inStorage(function (done) {
        var finish = function (error) {
          --page.syncing;
          if (error) KalmiroWeb.say(name + ' is not deleted: ' + error);
          else {
            try { FS.unlink(path); } catch (e) { /* not in this tab */ }
            KalmiroWeb.say(name + ' deleted.');
            KalmiroStore.tell({ deleted: path });
          }
          KalmiroStore.show();
          done();
        };
        KalmiroWeb.database(function (error, db) {
          if (error) return finish(error);
          var transaction;
          try {
            transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          } catch (e) {
            return finish(e);
          }
          transaction.objectStore(IDBFS.DB_STORE_NAME).delete(path);
          transaction.oncomplete = function () { finish(null); };
          transaction.onabort = function () { finish(transaction.error || 'the store refused it'); };
        });
      });
    },

    // A file this tab has put in the store.
    kept: function (path) {
      KalmiroStore.tell({ kept: path });
      KalmiroStore.show();
    },

    tell: function (news) {
      if (KalmiroStore.channel) KalmiroStore.channel.postMessage(news);
    },

    // Another tab kept or deleted a file: read in what the store holds now, then show it.
    heard: function (e) {
      var news = e.data || {};
      KalmiroWeb.inStorage(function (done) {
        var shown = function () {
          KalmiroStore.show();
          done();
        };
        if (!news.deleted) return KalmiroWeb.readIn(shown);
        // Gone from this tab too, unless this tab has kept it again since.
        KalmiroWeb.database(function (error) {
          if (error) return shown();
          IDBFS.getRemoteSet(FS.lookupPath(KalmiroWeb.folder).node.mount, function (error, remote) {
            if (!error && !remote.entries[news.deleted]) {
              try { FS.unlink(news.deleted); } catch (e) { /* never here */ }
            }
            shown();
          });
        });
      });
    },

    listen: function () {
      if (window.BroadcastChannel) {
        KalmiroStore.channel = new BroadcastChannel('kalmiro-store');
        KalmiroStore.channel.onmessage = KalmiroStore.heard;
      }
      KalmiroStore.show();
    },
  },

  kalmiro_web_may_replace__deps: ['$KalmiroWeb'],
  kalmiro_web_may_replace: function (name, data, size) {
    name = UTF8ToString(name);
    var path = KalmiroWeb.placeOf(name);
    var kept;
    try {
      kept = path && FS.readFile(path);
    } catch (e) { /* none kept by that name */ }
    if (!kept) return 1;
    var bytes = HEAPU8.subarray(data, data + size);
    if (kept.length === bytes.length && kept.every(function (b, i) { return b === bytes[i]; })) return 1;
    return window.confirm('Replace ' + name + ', the game kept in this page under that name, with the file opened?' +
                          ' The game kept now cannot be brought back.') ? 1 : 0;
  },
});
