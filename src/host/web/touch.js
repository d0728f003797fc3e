// Touch: on-screen keys, the device's keyboard, a magnifier.
import { kZoom, magnifierAt } from './magnifier.js';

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

// `touched()` is told once, when the page turns to touch.
export function touchControls({ canvas, stage, screen, sound, touched }) {
  function touchMode() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    touched();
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
  // around the aimed one are shown larger where the finger is not, the
  // program's hand below the aimed point so that its ring stays in view;
  // where the finger is lifted is clicked.
  // It is drawn at every frame of the browser's while the finger is down:
  // the picture on the page takes the worker's frames a moment after they
  // are handed over.
  const loupe = {
    element: $('loupe'),
    shown: false,
    x: 0,
    y: 0,
    place: null,
    // Where the magnifier would stand for a finger at (x, y), in client pixels.
    at(x, y) {
      return magnifierAt(
        { picture: canvas.getBoundingClientRect(), stage: stage.getBoundingClientRect(), drawn: screen.drawn },
        x,
        y,
      );
    },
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
      const p = this.place;
      if (p === null) return;
      const e = this.element,
        s = stage.getBoundingClientRect();
      const w = p.source.w * kZoom,
        h = p.source.h * kZoom;
      if (e.width !== w || e.height !== h) {
        e.width = w;
        e.height = h;
      }
      const g = e.getContext('2d', { alpha: false });
      g.imageSmoothingEnabled = false;
      g.fillStyle = '#000';
      g.fillRect(0, 0, w, h);
      g.drawImage(canvas, p.source.x, p.source.y, p.source.w, p.source.h, 0, 0, w, h);
      e.style.width = p.box.width + 'px';
      e.style.height = p.box.height + 'px';
      e.style.left = p.box.left - s.left + 'px';
      e.style.top = p.box.top - s.top + 'px';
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
  // While the finger is held, the program's hand stands below the aimed point.
  function follow(e, held) {
    const t = e.changedTouches[0];
    loupe.x = t.clientX;
    loupe.y = t.clientY;
    loupe.place = held ? loupe.at(loupe.x, loupe.y) : null;
    const hand = loupe.place?.hand;
    if (hand) {
      const r = canvas.getBoundingClientRect();
      const x = r.left + ((hand.x + 0.5) * r.width) / screen.drawn.w,
        y = r.top + ((hand.y + 0.5) * r.height) / screen.drawn.h;
      mouse('mousemove', x, y);
    } else {
      mouse('mousemove', loupe.x, loupe.y);
    }
  }
  const own = { passive: false };
  // A finger put down or moved: the same aim, the loupe where it has a place.
  const held = (e) => {
    e.preventDefault();
    follow(e, true);
    loupe.show(loupe.place !== null);
  };
  canvas.addEventListener('touchstart', held, own);
  canvas.addEventListener('touchmove', held, own);
  canvas.addEventListener(
    'touchend',
    (e) => {
      e.preventDefault();
      follow(e, false);
      loupe.show(false);
      mouse('mousedown', loupe.x, loupe.y);
      mouse('mouseup', loupe.x, loupe.y);
    },
    own,
  );
  canvas.addEventListener('touchcancel', () => loupe.show(false));
  return { magnifierAt: (x, y) => loupe.at(x, y) };
}
