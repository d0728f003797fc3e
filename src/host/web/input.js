// The program's sleeps, which a timer ends or the player's input, and the
// host's own keys and buttons, which the game never sees.

export function makeSleeper() {
  let waking = null,
    timer = 0;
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
  const wakeSoon = () => {
    if (waking !== null) wakeChannel.port2.postMessage(0);
  };
  for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove']) {
    window.addEventListener(type, wakeSoon, true);
  }
  return sleep;
}

// Enter and Space work a focused control of the page (a button, the
// practice box) and never reach the game, which takes keys while the
// picture or nothing has focus. Registered before the game's own listener.
function controlKeys() {
  const isControl = (t) =>
    t instanceof HTMLButtonElement ||
    t instanceof HTMLAnchorElement ||
    (t instanceof HTMLInputElement && t.type === 'checkbox');
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(
      type,
      (e) => {
        if ((e.key === 'Enter' || e.key === ' ') && !e.altKey && e.isTrusted && isControl(e.target)) {
          e.stopImmediatePropagation();
        }
      },
      true,
    );
  }
}

// `screen` and `sound` as made by makeScreen and makeSpeaker; the buttons by id.
export function hostKeys({ canvas, screen, sound, buttons }) {
  controlKeys();
  let fastForward = false;
  window.addEventListener(
    'keydown',
    (e) => {
      sound.start();
      let mine = true;
      if (e.code === 'Enter' && e.altKey && !e.ctrlKey) {
        if (!e.repeat) screen.toggleFullscreen();
      } else if (e.code === 'KeyS' && e.ctrlKey && e.altKey) {
        if (!e.repeat) screen.screenshot();
      } else if (e.code === 'KeyM' && e.ctrlKey && e.altKey) {
        if (!e.repeat) sound.toggleMute();
      } else if (e.code === 'F12' && e.altKey && !e.ctrlKey) {
        fastForward = true;
      } else {
        mine = false;
      }
      if (mine) {
        e.preventDefault();
        e.stopImmediatePropagation();
      }
    },
    true,
  );
  window.addEventListener(
    'keyup',
    (e) => {
      if (fastForward && (e.code === 'F12' || e.key === 'Alt')) {
        fastForward = false;
        if (e.code === 'F12') e.stopImmediatePropagation();
      }
    },
    true,
  );
  window.addEventListener('blur', () => {
    fastForward = false;
  });
  for (const type of ['mousedown', 'touchend', 'pointerup']) window.addEventListener(type, sound.start, true);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  buttons.fullscreen.addEventListener('click', screen.toggleFullscreen);
  buttons.screenshot.addEventListener('click', screen.screenshot);
  return () => fastForward;
}
