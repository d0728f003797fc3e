// Drive C: is kept in the browser's IndexedDB. It is read before the
// program starts and written back after each file the program closes,
// renames or removes there, so that a reload finds the high scores.
addOnPreRun(function () {
  var page = Module.page;
  var drive = page.drive;
  FS.mkdirTree(drive);
  FS.mount(IDBFS, {}, drive);
  // The pictures stand where an installed game keeps them.
  FS.mkdirTree(page.pictureFolder);
  page.pictures.forEach(function (p) {
    FS.writeFile(page.pictureFolder + '/' + p.name, p.bytes);
  });
  if (page.script !== null) FS.writeFile(page.scriptPath, page.script);

  // Reading the drive in writes its files: no write-back for those.
  var reading = true;
  addRunDependency('drive');
  FS.syncfs(true, function (error) {
    reading = false;
    if (error) {
      page.fail('This browser refuses the page its storage, so the game cannot keep its high scores.');
      return;
    }
    removeRunDependency('drive');
  });

  // One write-back at a time; a change during one asks for another after it.
  var busy = false, again = false;
  function writeBack() {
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
