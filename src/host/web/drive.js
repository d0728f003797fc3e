// Drive C: is kept in the browser's IndexedDB. It is read before the
// program starts and written back after each file the program closes,
// renames or removes there, so that a reload finds the high scores.
addOnPreRun(function () {
  var page = Module.page;
  var drive = page.drive;
  // One database per page path, so two copies on one origin keep their own.
  // The page opened it while the program downloaded.
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function (name, callback) {
    page.database.then(function (opened) {
      if (opened) IDBFS.dbs[page.driveName] = opened;
      getDB.call(IDBFS, page.driveName, function (error, db) {
        // A refused open can report no error and no database.
        callback(error || (db ? null : new Error('no storage')), db);
      });
    });
  };
  FS.mkdirTree(drive);
  FS.mount(IDBFS, {}, drive);

  // Once the drive is read, every write-back (the program's fsync makes one
  // too) leaves the table to the page's merge, which alone writes it: the
  // drive shows it half saved while the program saves.
  var besideTable = false;
  function withoutTable(callback) {
    return function (error, set) {
      if (!error && besideTable) {
        Object.keys(set.entries).forEach(function (p) {
          if (page.tables.isTable(p)) delete set.entries[p];
        });
      }
      callback(error, set);
    };
  }
  var getLocalSet = IDBFS.getLocalSet,
    getRemoteSet = IDBFS.getRemoteSet;
  IDBFS.getLocalSet = function (mount, callback) {
    return getLocalSet.call(IDBFS, mount, withoutTable(callback));
  };
  IDBFS.getRemoteSet = function (mount, callback) {
    return getRemoteSet.call(IDBFS, mount, withoutTable(callback));
  };

  // The pictures and the script, fetched while the program loaded.
  addRunDependency('files');
  page.files.then(
    function () {
      // The pictures stand where an installed game keeps them.
      FS.mkdirTree(page.pictureFolder);
      page.pictures.forEach(function (p) {
        FS.writeFile(page.pictureFolder + '/' + p.name, p.bytes);
      });
      if (page.script !== null) FS.writeFile(page.scriptPath, page.script);
      removeRunDependency('files');
    },
    function () {},
  );

  // Reading the drive in writes its files: no write-back for those. A
  // browser that refuses storage still plays, on a drive of this visit.
  var reading = true;
  addRunDependency('drive');
  try {
    FS.syncfs(true, function (error) {
      reading = false;
      besideTable = true;
      if (error) page.storage = false;
      removeRunDependency('drive');
    });
  } catch {
    reading = false;
    page.storage = false;
    removeRunDependency('drive');
  }

  // One write-back at a time, the table merged with what another tab
  // stored since; a change during one asks for another after it.
  var busy = false,
    again = false;
  function writeBack() {
    if (!page.storage) {
      page.showScores();
      return;
    }
    if (busy) {
      again = true;
      return;
    }
    busy = page.writing = true;
    page.tables.save(
      function (written) {
        FS.syncfs(false, written);
      },
      function (error) {
        busy = page.writing = false;
        if (error) page.fail(page.words.notWritten);
        else page.saved();
        if (again) {
          again = false;
          writeBack();
        }
      },
    );
  }
  page.tables.listen(function () {
    return busy;
  }, page.showScores);
  // Writes of the page's own: no write-back for those.
  var quiet = false;
  page.quietly = function (write) {
    quiet = true;
    try {
      write();
    } finally {
      quiet = false;
    }
  };
  function onDrive(path) {
    return !reading && !quiet && typeof path === 'string' && path.indexOf(drive + '/') === 0;
  }
  var close = FS.close,
    rename = FS.rename,
    unlink = FS.unlink;
  FS.close = function (stream) {
    var path = stream.path,
      writing = (stream.flags & 3) !== 0;
    var result = close.apply(this, arguments);
    if (writing && onDrive(path)) writeBack();
    return result;
  };
  FS.rename = function (from, to) {
    var result = rename.apply(this, arguments);
    if (onDrive(from) || onDrive(to)) writeBack();
    return result;
  };
  FS.unlink = function (path) {
    var result = unlink.apply(this, arguments);
    if (onDrive(path)) writeBack();
    return result;
  };
});

// The high-score table's bytes read and merged by the program's own code:
// the tables go into its buffer, the entries come back one by one.
Module.page.table = {
  put: function (tables) {
    var at = _quinta_table_in();
    tables.forEach(function (t, i) {
      HEAPU8.set(t.subarray(0, 360), at + 360 * i);
    });
  },
  read: function (bytes) {
    var entries = [];
    Module.page.tableEntry = function (place, name, points) {
      entries.push({ place: place, name: String.fromCharCode.apply(null, name), points: points });
    };
    this.put([bytes]);
    _quinta_table_read(Math.min(360, bytes.length));
    return entries;
  },
  // Null when the stored table stands.
  merge: function (base, mine, stored) {
    this.put([base, mine, stored]);
    var out = _quinta_table_merge(Math.min(360, base.length), Math.min(360, mine.length), Math.min(360, stored.length));
    return out === 0 ? null : HEAPU8.slice(out, out + 360);
  },
};
