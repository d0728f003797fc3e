// The page around the game: fits the picture, holds the host's own keys and
// buttons, the keys for touch, plays the speaker, shows the high scores,
// loads the program and hands it its files.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), stage = $('stage'), status = $('status');
  let failed = false;

  function fail(line) {
    failed = true;
    status.textContent = line;
    status.className = 'error';
  }
  function say(line) {
    if (!failed) status.textContent = line;
  }

  // --- the picture: 4:3 as a monitor showed every mode, crisp, with bars ---
  function fit() {
    const w = stage.clientWidth, h = stage.clientHeight;
    let cw = w, ch = Math.floor(w * 3 / 4);
    if (ch > h) { ch = h; cw = Math.floor(h * 4 / 3); }
    canvas.style.width = Math.max(1, cw) + 'px';
    canvas.style.height = Math.max(1, ch) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  new ResizeObserver(fit).observe(stage);
  fit();

  // When each picture size was first shown, in ms from the navigation.
  const firstShown = {};
  // The size of the picture last handed over: the canvas on the page learns it later.
  const drawn = { w: 0, h: 0 };
  // --- the picture's pixels: drawn in a worker where the browser has an
  // OffscreenCanvas, so that the colour cycling's sixty frames a second
  // cost the page's own thread no painting; else here ---
  // The drawing end: keeps the indices and turns them into colours.
  function drawing(scope) {
    'use strict';
    let g = null, image = null, pixels = null, index = null, w = 0, h = 0;
    const colours = new Uint32Array(256);
    scope.onmessage = ({ data: m }) => {
      if (m.canvas) {
        g = m.canvas.getContext('2d', { alpha: false });
      } else if (m.colours) {
        const sized = m.w !== w || m.h !== h;
        if (sized) {
          w = m.w;
          h = m.h;
          g.canvas.width = w;
          g.canvas.height = h;
          image = new ImageData(w, h);
          pixels = new Uint32Array(image.data.buffer);
          index = new Uint8Array(w * h);
        }
        index.set(m.rows, m.indexFrom * w);
        // RGBA in memory order, as every browser's machine is little-endian.
        const c = m.colours;
        for (let i = 0; i < 256; ++i) colours[i] = 0xff000000 | (c[3 * i + 2] << 16) | (c[3 * i + 1] << 8) | c[3 * i];
        for (let i = m.from * w, end = m.to * w; i < end; ++i) pixels[i] = colours[index[i]];
        g.putImageData(image, 0, 0, 0, m.from, w, m.to - m.from);
        if (sized) scope.postMessage({ shown: w + 'x' + h });
      } else if ('read' in m) {
        scope.postMessage({ read: m.read, image: w === 0 ? null : g.getImageData(0, 0, w, h) });
      }
    };
  }
  const replies = new Map();
  let reads = 0, send = null, drawsIn = 'worker';
  function answer({ data: r }) {
    if (r.shown) {
      if (Object.keys(firstShown).length === 0) setTimeout(() => page.keepFiles(), 1000);
      firstShown[r.shown] ??= performance.now();
    } else {
      replies.get(r.read)(r.image);
      replies.delete(r.read);
    }
  }
  try {
    if (typeof canvas.transferControlToOffscreen !== 'function' || typeof Worker !== 'function' ||
        !new OffscreenCanvas(1, 1).getContext('2d')) throw new Error('no OffscreenCanvas');
    const code = URL.createObjectURL(new Blob([`(${drawing})(self);`], { type: 'text/javascript' }));
    const worker = new Worker(code);
    worker.onmessage = answer;
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ canvas: offscreen }, [offscreen]);
    send = (m, transfer) => worker.postMessage(m, transfer);
  } catch (e) {
    drawsIn = 'page';
    const here = { postMessage: (r) => answer({ data: r }) };
    drawing(here);
    here.onmessage({ data: { canvas } });
    send = (m) => here.onmessage({ data: m });
  }
  // The picture as the canvas shows it (ImageData, or null before the first).
  function picture() {
    return new Promise((resolve) => {
      replies.set(++reads, resolve);
      send({ read: reads });
    });
  }
  // Rows [from, to) of the program's picture are to be drawn again with the
  // 256 RGB colours; `rows` holds the new indices of the rows from
  // indexFrom on (none while the colours cycle).
  function present(rows, colours, w, h, from, to, indexFrom) {
    drawn.w = w;
    drawn.h = h;
    const copy = { rows: rows.slice(), colours: colours.slice(), w, h, from, to, indexFrom };
    send(copy, [copy.rows.buffer, copy.colours.buffer]);
  }
  // The program draws its own hand on the board; elsewhere the system's shows.
  function pointer(hidden) {
    canvas.classList.toggle('hand', hidden && !params.has('no-mouse'));
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if ($('play').requestFullscreen) {
      $('play').requestFullscreen().then(() => {
        // Esc is the game's pause: held, it leaves full screen.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
      }, () => {});
    }
  }

  // The picture as the player sees it: 4:3, each pixel a whole block.
  function pictureAsSeen() {
    const w = Math.max(640, drawn.w), h = w * 3 / 4;
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d', { alpha: false });
    g.imageSmoothingEnabled = false;
    g.drawImage(canvas, 0, 0, w, h);
    return c;
  }
  let shots = 0;
  function screenshot() {
    pictureAsSeen().toBlob((blob) => {
      if (!blob) return;
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'quinta-' + String(++shots).padStart(3, '0') + '.png';
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  }

  // --- the speaker: a square wave, from the first gesture on ---
  let audio = null, tone = null, level = null, master = null;
  let speakerOn = false, speakerHz = 0, muted = false;
  const kLevel = 0.08, kLatency = 0.05;
  function schedule(at) {
    const audible = speakerOn && speakerHz > 0 && speakerHz * 2 < audio.sampleRate;
    if (audible) tone.frequency.setValueAtTime(speakerHz, at);
    level.gain.setValueAtTime(audible ? kLevel : 0, at);
  }
  // At every gesture until it runs: a browser may not count the first key.
  // A silent speaker costs nothing: the context sleeps after a second
  // without a tone, and wakes for the next one, which it then plays late
  // by the wake rather than losing its start.
  let resting = false, restTimer = 0;
  function startAudio() {
    if (audio !== null) {
      if (!resting && audio.state !== 'running') audio.resume().catch(() => {});
      return;
    }
    if (typeof AudioContext !== 'function') return;
    audio = new AudioContext();
    tone = audio.createOscillator();
    tone.type = 'square';
    level = audio.createGain();
    master = audio.createGain();
    level.gain.value = 0;
    master.gain.value = muted ? 0 : 1;
    tone.connect(level).connect(master).connect(audio.destination);
    tone.start();
    schedule(audio.currentTime);
    rest(0);
  }
  function rest(afterMs) {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (speakerOn && !muted) return;
      resting = true;
      audio.suspend().catch(() => {});
    }, afterMs + 1000);
  }
  function wake() {
    clearTimeout(restTimer);
    if (!resting) return;
    resting = false;
    audio.resume().catch(() => {});
  }
  function speaker(atMs, on, hz) {
    speakerOn = on !== 0;
    speakerHz = hz;
    if (audio === null) return;
    // A tone the program reached late still starts in its place, within the
    // latency kept for it.
    const ahead = Math.max(-kLatency * 1000, atMs - performance.now());
    if (speakerOn && !muted) wake();
    schedule(audio.currentTime + ahead / 1000 + kLatency);
    if (!speakerOn) rest(ahead);
  }
  const muteButton = $('mute');
  // The button says what pressing it does.
  function toggleMute() {
    muted = !muted;
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    muteButton.setAttribute('aria-pressed', String(muted));
    if (master === null) return;
    master.gain.value = muted ? 0 : 1;
    if (muted) rest(0);
    else if (speakerOn) wake();
  }

  // --- the program's sleeps: a timer ends them, or the player's input ---
  let waking = null, timer = 0;
  const wakeChannel = new MessageChannel();
  wakeChannel.port1.onmessage = () => wakeNow(1);
  function wakeNow(byInput) {
    if (waking === null) return;
    const wake = waking;
    waking = null;
    clearTimeout(timer);
    wake(byInput);
  }
  function sleep(ms, wake) {
    waking = wake;
    timer = setTimeout(wakeNow, ms, 0);
  }
  // After the event's own handlers have queued it for the program.
  const wakeSoon = () => { if (waking !== null) wakeChannel.port2.postMessage(0); };
  for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove']) {
    window.addEventListener(type, wakeSoon, true);
  }

  // --- the host's own keys, which the game never sees ---
  let fastForward = false;
  window.addEventListener('keydown', (e) => {
    startAudio();
    let mine = true;
    if (e.code === 'Enter' && e.altKey && !e.ctrlKey) {
      if (!e.repeat) toggleFullscreen();
    } else if (e.code === 'KeyS' && e.ctrlKey && e.altKey) {
      if (!e.repeat) screenshot();
    } else if (e.code === 'KeyM' && e.ctrlKey && e.altKey) {
      if (!e.repeat) toggleMute();
    } else if (e.code === 'F12' && e.altKey && !e.ctrlKey) {
      fastForward = true;
    } else {
      mine = false;
    }
    if (mine) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener('keyup', (e) => {
    if (fastForward && (e.code === 'F12' || e.key === 'Alt')) {
      fastForward = false;
      if (e.code === 'F12') e.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener('blur', () => { fastForward = false; });
  for (const type of ['mousedown', 'touchend', 'pointerup']) window.addEventListener(type, startAudio, true);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', screenshot);
  muteButton.addEventListener('click', toggleMute);

  // --- touch: on-screen keys, the device's keyboard, a magnifier ---
  // A key as the keyboard would send it, down and up, so the program sees
  // no difference.
  function sendKey(key, code) {
    for (const type of ['keydown', 'keyup']) {
      window.dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true }));
    }
  }
  function codeOf(ch) {
    if (/^[a-z]$/i.test(ch)) return 'Key' + ch.toUpperCase();
    if (/^[0-9]$/.test(ch)) return 'Digit' + ch;
    return ch === ' ' ? 'Space' : '';
  }
  function touchMode() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    fit();
  }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) touchMode();
  window.addEventListener('touchstart', touchMode, { capture: true, passive: true });
  for (const b of document.querySelectorAll('#keys button[data-key]')) {
    b.addEventListener('click', () => {
      startAudio();
      sendKey(b.dataset.key, b.dataset.code);
    });
  }
  // The device's keyboard types into an input off the page; its characters
  // go on as keys. A key it reports as itself has reached the game already.
  const typing = $('typing');
  let typedByKey = null;
  $('type').addEventListener('click', () => typing.focus());
  typing.addEventListener('keydown', (e) => {
    typedByKey = e.key.length === 1 ? e.key : null;
  });
  typing.addEventListener('input', (e) => {
    if (e.inputType === 'deleteContentBackward') {
      if (typedByKey === null) sendKey('Backspace', 'Backspace');
    } else {
      for (const ch of e.data ?? '') {
        if (ch === typedByKey) typedByKey = null;
        else sendKey(ch, codeOf(ch));
      }
    }
    typedByKey = null;
    typing.value = '';
  });

  // A 15-pixel point under a finger: while the finger is down, the points
  // around it are shown three times as large above it, with the program's
  // hand following it; where it is lifted is clicked.
  // It is drawn at every frame of the browser's while the finger is down:
  // the picture on the page takes the worker's frames a moment after they
  // are handed over.
  const loupe = {
    element: $('loupe'),
    shown: false,
    x: 0,
    y: 0,
    show(yes) {
      const was = this.shown;
      this.shown = yes;
      this.element.classList.toggle('shown', yes);
      if (yes && !was) {
        const frame = () => {
          if (!this.shown) return;
          this.draw();
          requestAnimationFrame(frame);
        };
        frame();
      }
    },
    draw() {
      const r = canvas.getBoundingClientRect();
      const e = this.element, size = e.width, zoom = 3;
      const sx = drawn.w / r.width, sy = drawn.h / r.height;
      const w = size / zoom, h = size / zoom;
      const g = e.getContext('2d', { alpha: false });
      g.imageSmoothingEnabled = false;
      g.fillStyle = '#000';
      g.fillRect(0, 0, size, size);
      g.drawImage(canvas, (this.x - r.left - w / 2) * sx, (this.y - r.top - h / 2) * sy, w * sx, h * sy,
        0, 0, size, size);
      const s = stage.getBoundingClientRect();
      e.style.left = Math.max(0, Math.min(s.width - size, this.x - s.left - size / 2)) + 'px';
      e.style.top = Math.max(0, this.y - s.top - size - 48) + 'px';
    },
  };
  function mouse(type, x, y) {
    canvas.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y, button: 0, buttons: type === 'mouseup' ? 0 : 1, bubbles: true, cancelable: true }));
  }
  function follow(e) {
    const t = e.changedTouches[0];
    loupe.x = t.clientX;
    loupe.y = t.clientY;
    mouse('mousemove', loupe.x, loupe.y);
  }
  canvas.addEventListener('touchstart', (e) => {
    e.preventDefault();
    follow(e);
    loupe.show(true);
  }, { passive: false });
  canvas.addEventListener('touchmove', (e) => {
    e.preventDefault();
    follow(e);
  }, { passive: false });
  canvas.addEventListener('touchend', (e) => {
    e.preventDefault();
    follow(e);
    loupe.show(false);
    mouse('mousedown', loupe.x, loupe.y);
    mouse('mouseup', loupe.x, loupe.y);
  }, { passive: false });
  canvas.addEventListener('touchcancel', () => loupe.show(false));

  // --- the panels: how to play and the high scores ---
  for (const [button, panel] of [['show-help', 'help'], ['show-scores', 'scores']]) {
    $(button).addEventListener('click', () => {
      const shown = $(panel).hidden;
      $(panel).hidden = !shown;
      $(button).setAttribute('aria-expanded', String(shown));
    });
  }
  // QUINTA.HSC: twenty entries of a name length, 15 name bytes and a
  // signed 16-bit score, low byte first.
  function showScores() {
    if (typeof FS !== 'object') return;
    let bytes = null;
    try {
      const name = FS.readdir(page.drive).find((n) => n.toUpperCase() === 'QUINTA.HSC');
      if (name) bytes = FS.readFile(page.drive + '/' + name);
    } catch (e) { /* no table yet */ }
    const body = document.querySelector('#scores-table tbody');
    body.textContent = '';
    let rows = 0;
    for (let i = 0; bytes !== null && i < 20 && (i + 1) * 18 <= bytes.length; ++i) {
      const at = i * 18, length = Math.min(15, bytes[at]);
      let name = '';
      for (let j = 0; j < length; ++j) name += String.fromCharCode(bytes[at + 1 + j]);
      const points = (bytes[at + 16] | (bytes[at + 17] << 8)) << 16 >> 16;
      if (length === 0 && points === 0) continue;
      const tr = body.insertRow();
      for (const text of [String(i + 1), name, String(points)]) tr.insertCell().textContent = text;
      ++rows;
    }
    $('scores-table').hidden = rows === 0;
    $('scores-empty').hidden = rows !== 0;
  }

  // --- the program ---
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it has no WebAssembly.');
    return;
  }
  // The page's parameters are the host's options: ?adapter=ega&args=/S
  // runs "quinta --adapter ega -- /S"; ?script=NAME plays a script of the
  // page's own folder.
  const params = new URLSearchParams(location.search);
  const hostArgs = [], programArgs = [];
  let scriptName = null;
  for (const [name, value] of params) {
    if (name === 'args') programArgs.push(...value.split(' ').filter((a) => a !== ''));
    else if (name === 'script') scriptName = value;
    else {
      hostArgs.push('--' + name);
      if (value !== '') hostArgs.push(value);
    }
  }
  // A practice game is an option of the program: the toggle starts anew.
  const practice = $('practice');
  practice.checked = params.has('practice');
  practice.addEventListener('change', () => {
    const next = new URLSearchParams(location.search);
    if (practice.checked) next.set('practice', '');
    else next.delete('practice');
    const query = next.toString().replace(/=(&|$)/g, '$1');
    location.assign(location.pathname + (query ? '?' + query : ''));
  });
  if (scriptName !== null && !/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(scriptName)) {
    fail('A script is a file of the page\'s own folder.');
    return;
  }
  const scriptPath = '/tmp/script.txt';
  if (scriptName !== null) hostArgs.push('--script', scriptPath);

  // What the program prints before its first picture (--help, --version)
  // is for the page, not only the console.
  const output = $('output');
  function print(line) {
    console.log(line);
    if (Object.keys(firstShown).length === 0) {
      output.hidden = false;
      output.textContent += line + '\n';
    }
  }

  async function fetchBytes(name) {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  const page = {
    drive: '/home/web_user/.local/share/quinta',
    // One drive per copy of the page on an origin.
    driveName: 'quinta:' + location.pathname.replace(/[^/]*$/, ''),
    // Where an installed game keeps its pictures, as the program looks there.
    pictureFolder: '/usr/share/games/quinta',
    pictures: [],
    script: null,
    scriptPath,
    started: false,
    saves: 0,
    writing: false,
    storage: true,
    shots: {},
    exitStatus: null,
    firstShown,
    fail,
    say,
    present,
    pointer,
    speaker,
    sleep,
    pictureAsSeen,
    showScores,
    audioState: () => audio?.state ?? 'none',
    fastForward: () => fastForward,
    saved() {
      page.saves++;
      showScores();
    },
    picture,
    drawsIn: () => drawsIn,
    // A script's shot: the canvas as it shows the frame the file holds.
    shot(name) {
      picture().then((image) => { page.shots[name] = image; });
    },
    ended(code) {
      // Once every shot asked for is in.
      picture().then(() => { page.exitStatus = code; });
      say(code === 0 ? 'The game has ended: reload the page to play again.'
                     : 'The game has ended (status ' + code + ').');
    },
  };
  window.quinta = page;

  // The drive's database opens while the program downloads, as the drive
  // will find it (its version, its store and index).
  page.database = new Promise((resolve) => {
    try {
      const request = indexedDB.open(page.driveName, 21);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains('FILE_DATA') ?
          request.transaction.objectStore('FILE_DATA') : db.createObjectStore('FILE_DATA');
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = (e) => { e.preventDefault?.(); resolve(null); };
    } catch (e) {
      resolve(null);
    }
  });

  // Every download at once: the program, its code, the pictures, a script.
  // A missing picture is skipped by the game, as on a disk without it.
  const pictures = ['QUINTA.PCZ', 'QUINTA.PFT'].map((name) =>
    fetchBytes(name).then((bytes) => page.pictures.push({ name, bytes }), () => {}));
  const script = scriptName === null ? Promise.resolve() :
    fetchBytes(scriptName).then((bytes) => { page.script = bytes; });
  page.files = Promise.all([...pictures, script]);
  page.files.catch((error) => fail('The game could not be loaded: ' + error.message));
  const wasm = fetch('quinta.wasm');

  window.Module = {
    page,
    canvas,
    arguments: [...hostArgs, '--', ...programArgs],
    print,
    printErr: (line) => { console.error(line); fail(line); },
    // Compiled while it downloads.
    instantiateWasm(imports, receive) {
      const compiled = WebAssembly.instantiateStreaming ?
        WebAssembly.instantiateStreaming(wasm, imports).catch(() =>
          wasm.then((r) => r.arrayBuffer()).then((b) => WebAssembly.instantiate(b, imports))) :
        wasm.then((r) => r.arrayBuffer()).then((b) => WebAssembly.instantiate(b, imports));
      compiled.then((r) => receive(r.instance, r.module),
        () => fail('The game could not be loaded.'));
      return {};
    },
    onRuntimeInitialized: () => {
      page.started = true;
      say(page.storage ? '' : 'This browser keeps no storage for the page: the scores will not be kept.');
      showScores();
      canvas.focus();
    },
    onAbort: (what) => fail('The game stopped: ' + what),
  };
  const s = document.createElement('script');
  s.src = 'quinta.js';
  s.onerror = () => fail('The game could not be loaded.');
  document.body.appendChild(s);

  // Installable and offline: the files are kept, once the game has shown
  // its first picture, so that keeping them takes nothing from its start.
  page.keepFiles = () => {
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    }
  };
})();
