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

  // The pictures and the script, fetched while the program loaded.
  addRunDependency('files');
  page.files.then(function () {
    // The pictures stand where an installed game keeps them.
    FS.mkdirTree(page.pictureFolder);
    page.pictures.forEach(function (p) {
      FS.writeFile(page.pictureFolder + '/' + p.name, p.bytes);
    });
    if (page.script !== null) FS.writeFile(page.scriptPath, page.script);
    removeRunDependency('files');
  }, function () {});

  // Reading the drive in writes its files: no write-back for those. A
  // browser that refuses storage still plays, on a drive of this visit.
  var reading = true;
  addRunDependency('drive');
  try {
    FS.syncfs(true, function (error) {
      reading = false;
      if (error) page.storage = false;
      removeRunDependency('drive');
    });
  } catch (e) {
    reading = false;
    page.storage = false;
    removeRunDependency('drive');
  }

  // One write-back at a time; a change during one asks for another after it.
  var busy = false, again = false;
  function writeBack() {
    if (!page.storage) {
      page.showScores();
      return;
    }
    if (busy) { again = true; return; }
    busy = page.writing = true;
    FS.syncfs(false, function (error) {
      busy = page.writing = false;
      if (error) page.fail('The high scores could not be written into the browser\'s storage.');
      else page.saved();
      if (again) {
        again = false;
        writeBack();
      }
    });
  }
  function onDrive(path) {
    return !reading && typeof path === 'string' && path.indexOf(drive + '/') === 0;
  }
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var path = stream.path, writing = (stream.flags & 3) !== 0;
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
