// The page around the game: fits the picture, holds the host's own keys and
// buttons, plays the speaker, loads the program and hands it its files.
'use strict';
(function () {
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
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
  fit();

  const context = canvas.getContext('2d', { alpha: false });
  let image = null;
  // When each picture size was first shown, in ms from the navigation.
  const firstShown = {};
  function present(rgb, w, h) {
    if (!(w + 'x' + h in firstShown)) firstShown[w + 'x' + h] = performance.now();
    if (canvas.width !== w || canvas.height !== h || image === null) {
      canvas.width = w;
      canvas.height = h;
      image = context.createImageData(w, h);
    }
    const out = image.data;
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      out[j] = rgb[i];
      out[j + 1] = rgb[i + 1];
      out[j + 2] = rgb[i + 2];
      out[j + 3] = 255;
    }
    context.putImageData(image, 0, 0);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }

  let shots = 0;
  function screenshot() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'quinta-' + String(++shots).padStart(3, '0') + '.png';
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }, 'image/png');
  }

  // --- the speaker: a square wave, from the first key or click on ---
  let audio = null, tone = null, level = null, master = null;
  let speakerOn = false, speakerHz = 0, muted = false;
  const kLevel = 0.08, kLatency = 0.05;
  function schedule(at) {
    const audible = speakerOn && speakerHz > 0 && speakerHz * 2 < audio.sampleRate;
    if (audible) tone.frequency.setValueAtTime(speakerHz, at);
    level.gain.setValueAtTime(audible ? kLevel : 0, at);
  }
  function startAudio() {
    if (audio !== null || typeof AudioContext !== 'function') return;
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
  }
  function speaker(atMs, on, hz) {
    speakerOn = on !== 0;
    speakerHz = hz;
    if (audio === null) return;
    schedule(audio.currentTime + Math.max(0, (atMs - performance.now()) / 1000) + kLatency);
  }
  const muteButton = document.getElementById('mute');
  function toggleMute() {
    muted = !muted;
    muteButton.textContent = muted ? 'Sound off' : 'Sound on';
    if (master !== null) master.gain.value = muted ? 0 : 1;
  }

  // --- the program's sleeps: a timer ends them, or the player's input ---
  let waking = null, timer = 0;
  const wakeChannel = new MessageChannel();
  wakeChannel.port1.onmessage = () => wakeNow();
  function wakeNow() {
    if (waking === null) return;
    const wake = waking;
    waking = null;
    clearTimeout(timer);
    wake();
  }
  function sleep(ms, wake) {
    waking = wake;
    timer = setTimeout(wakeNow, ms);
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
  window.addEventListener('mousedown', startAudio, true);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('screenshot').addEventListener('click', screenshot);
  muteButton.addEventListener('click', toggleMute);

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
  if (params.has('no-mouse')) canvas.style.cursor = 'default';
  if (scriptName !== null && !/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(scriptName)) {
    fail('A script is a file of the page\'s own folder.');
    return;
  }
  const scriptPath = '/tmp/script.txt';
  if (scriptName !== null) hostArgs.push('--script', scriptPath);

  const page = {
    drive: '/home/web_user/.local/share/quinta',
    // Where an installed game keeps its pictures, as the program looks there.
    pictureFolder: '/usr/share/games/quinta',
    pictures: [],
    script: null,
    scriptPath,
    started: false,
    saves: 0,
    writing: false,
    shots: {},
    exitStatus: null,
    firstShown,
    fail,
    present,
    speaker,
    sleep,
    fastForward: () => fastForward,
    saved() { page.saves++; },
    // A script's shot: the canvas as it shows the frame the file holds.
    shot(name) {
      page.shots[name] = context.getImageData(0, 0, canvas.width, canvas.height);
    },
    ended(code) {
      page.exitStatus = code;
      say(code === 0 ? 'The game has ended: reload the page to play again.'
                     : 'The game has ended (status ' + code + ').');
    },
  };
  window.quinta = page;

  async function fetchBytes(name) {
    const r = await fetch(name);
    if (!r.ok) throw new Error(name + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  // A missing picture is skipped by the game, as on a disk without it.
  const pictures = ['QUINTA.PCZ', 'QUINTA.PFT'].map((name) =>
    fetchBytes(name).then((bytes) => page.pictures.push({ name, bytes }), () => {}));
  const script = scriptName === null ? Promise.resolve() :
    fetchBytes(scriptName).then((bytes) => { page.script = bytes; });

  Promise.all([...pictures, script]).then(() => {
    window.Module = {
      page,
      canvas,
      arguments: [...hostArgs, '--', ...programArgs],
      print: (line) => console.log(line),
      printErr: (line) => { console.error(line); fail(line); },
      onRuntimeInitialized: () => {
        page.started = true;
        say('');
        canvas.focus();
      },
      onAbort: (what) => fail('The game stopped: ' + what),
    };
    const s = document.createElement('script');
    s.src = 'quinta.js';
    s.onerror = () => fail('The game could not be loaded.');
    document.body.appendChild(s);
  }, (error) => fail('The game could not be loaded: ' + error.message));
})();
