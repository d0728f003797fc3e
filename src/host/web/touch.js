// Touch: on-screen keys, the device's keyboard, a magnifier.
const $ = (id) => document.getElementById(id);

// A key as the keyboard would send it, down and up, so the program sees
// no difference.
export function sendKey(key, code, ctrlKey = false) {
  for (const type of ['keydown', 'keyup']) {
    window.dispatchEvent(new KeyboardEvent(type, { key, code, ctrlKey, bubbles: true, cancelable: true }));
  }
}
function codeOf(ch) {
  if (/^[a-z]$/i.test(ch)) return 'Key' + ch.toUpperCase();
  if (/^[0-9]$/.test(ch)) return 'Digit' + ch;
  return ch === ' ' ? 'Space' : '';
}

export function touchControls({ canvas, stage, screen, sound }) {
  function touchMode() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    screen.fit();
  }
  if (window.matchMedia && matchMedia('(pointer: coarse)').matches) touchMode();
  window.addEventListener('touchstart', touchMode, { capture: true, passive: true });
  for (const b of document.querySelectorAll('#keys button[data-key]')) {
    b.addEventListener('click', () => {
      sound.start();
      sendKey(b.dataset.key, b.dataset.code, 'ctrl' in b.dataset);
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
      const e = this.element,
        size = e.width,
        zoom = 3;
      const sx = screen.drawn.w / r.width,
        sy = screen.drawn.h / r.height;
      const w = size / zoom,
        h = size / zoom;
      const g = e.getContext('2d', { alpha: false });
      g.imageSmoothingEnabled = false;
      g.fillStyle = '#000';
      g.fillRect(0, 0, size, size);
      g.drawImage(
        canvas,
        (this.x - r.left - w / 2) * sx,
        (this.y - r.top - h / 2) * sy,
        w * sx,
        h * sy,
        0,
        0,
        size,
        size,
      );
      const s = stage.getBoundingClientRect();
      e.style.left = Math.max(0, Math.min(s.width - size, this.x - s.left - size / 2)) + 'px';
      e.style.top = Math.max(0, this.y - s.top - size - 48) + 'px';
    },
  };
  function mouse(type, x, y) {
    canvas.dispatchEvent(
      new MouseEvent(type, {
        clientX: x,
        clientY: y,
        button: 0,
        buttons: type === 'mouseup' ? 0 : 1,
        bubbles: true,
        cancelable: true,
      }),
    );
  }
  function follow(e) {
    const t = e.changedTouches[0];
    loupe.x = t.clientX;
    loupe.y = t.clientY;
    mouse('mousemove', loupe.x, loupe.y);
  }
  const own = { passive: false };
  canvas.addEventListener(
    'touchstart',
    (e) => {
      e.preventDefault();
      follow(e);
      loupe.show(true);
    },
    own,
  );
  canvas.addEventListener(
    'touchmove',
    (e) => {
      e.preventDefault();
      follow(e);
    },
    own,
  );
  canvas.addEventListener(
    'touchend',
    (e) => {
      e.preventDefault();
      follow(e);
      loupe.show(false);
      mouse('mousedown', loupe.x, loupe.y);
      mouse('mouseup', loupe.x, loupe.y);
    },
    own,
  );
  canvas.addEventListener('touchcancel', () => loupe.show(false));
}
