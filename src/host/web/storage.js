// Drive C: in the browser's IndexedDB, and the high-score table on it kept
// by every tab of the page at once: a tab's save merges with what another
// stored since, and every tab learns of the new table.
const kTableName = 'QUINTA.HSC';
const kStore = 'FILE_DATA';

// The drive's database opens while the program downloads, as the drive
// will find it (its version, its store and index).
export function openDatabase(name) {
  return new Promise((resolve) => {
    try {
      const request = indexedDB.open(name, 21);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(kStore)
          ? request.transaction.objectStore(kStore)
          : db.createObjectStore(kStore);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = (e) => {
        e.preventDefault?.();
        resolve(null);
      };
    } catch {
      resolve(null);
    }
  });
}

// A file's bytes as the drive stored them (whichever typed array), or null.
const bytes = (entry) =>
  entry?.contents ? new Uint8Array(entry.contents.buffer, entry.contents.byteOffset, entry.contents.byteLength) : null;
const same = (a, b) => a === b || (a !== null && b !== null && a.length === b.length && a.every((v, i) => v === b[i]));

// `page` gives the drive's folder and database, the table's reader and
// merge, and a way to write the drive with no write-back of its own.
export function keepTable(page) {
  // The table as the tab last had it in common with the storage.
  let base = null;
  const lockName = page.driveName + ' ' + kTableName;
  // One tab at a time reads, merges and writes the table; a browser without
  // Web Locks still has each read, merge and put as one IndexedDB
  // transaction, which IndexedDB runs one at a time.
  const locked = (task) => (navigator.locks?.request ? navigator.locks.request(lockName, task) : task());
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(lockName) : null;

  function path() {
    try {
      const name = FS.readdir(page.drive).find((n) => n.toUpperCase() === kTableName);
      return page.drive + '/' + (name ?? kTableName);
    } catch {
      return page.drive + '/' + kTableName;
    }
  }
  function mine() {
    try {
      return FS.readFile(path());
    } catch {
      return null;
    }
  }
  // Stored at `time`, so that the drive's next write-back leaves the file be.
  function place(bytes, time) {
    const p = path();
    page.quietly(() => FS.writeFile(p, bytes));
    FS.utime(p, time, time);
  }
  function entries() {
    const bytes = mine();
    return bytes === null ? [] : page.table.read(bytes);
  }

  // In one transaction: the stored table, the tab's save merged into it,
  // the result put back. `done` when the transaction is over.
  function merge(db, done) {
    const saved = mine();
    // No table, or one the program has made but not yet written: its save
    // comes after.
    if (db === null || saved === null || saved.length === 0) return done();
    const t = db.transaction(kStore, 'readwrite');
    const store = t.objectStore(kStore);
    const at = path();
    const got = store.get(at);
    got.onsuccess = () => {
      const stored = bytes(got.result);
      const merged = page.table.merge(base ?? new Uint8Array(0), saved, stored ?? new Uint8Array(0));
      if (merged === null) {
        place(stored, got.result.timestamp.getTime());
      } else {
        const now = Date.now();
        store.put({ timestamp: new Date(now), mode: FS.stat(at).mode, contents: merged }, at);
        place(merged, now);
      }
    };
    t.oncomplete = t.onerror = t.onabort = () => done();
  }

  return {
    // Whether a path of the drive's is the table, which only the merge writes.
    isTable: (p) => p === path(),
    // The table the program read at its start.
    started() {
      base = mine();
    },
    entries,
    // A save of the drive: the table merged, then the rest of the drive
    // written back by `write(callback)`; `done(error)` after.
    save(write, done) {
      locked(
        () =>
          new Promise((resolve) => {
            page.database.then((db) =>
              merge(db, () =>
                write((error) => {
                  base = mine();
                  resolve();
                  channel?.postMessage('saved');
                  done(error);
                }),
              ),
            );
          }),
      );
    },
    // Another tab saved: the stored table comes onto this tab's drive,
    // unless a save of this tab's is still to merge with it.
    listen(busy, shown) {
      if (channel === null) return;
      channel.onmessage = () =>
        locked(
          () =>
            new Promise((resolve) => {
              page.database.then((db) => {
                if (db === null || busy() || !same(mine(), base)) return resolve();
                const got = db.transaction(kStore, 'readonly').objectStore(kStore).get(path());
                got.onsuccess = () => {
                  const stored = bytes(got.result);
                  if (stored !== null && !busy() && same(mine(), base)) {
                    place(stored, got.result.timestamp.getTime());
                    base = mine();
                    shown();
                  }
                  resolve();
                };
                got.onerror = () => resolve();
              });
            }),
        );
    },
  };
}
