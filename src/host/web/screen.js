// The picture on the page: 4:3 as a monitor showed every mode, crisp, with
// bars; its pixels drawn in a worker where the browser has an
// OffscreenCanvas, so that the colour cycling's sixty frames a second cost
// the page's own thread no painting, else here.
import { drawing } from './draw.js';

// `shown(size)` is told the first time the canvas shows each picture size.
export function makeScreen({ canvas, stage, play, handAllowed, shown }) {
  function fit() {
    const w = stage.clientWidth,
      h = stage.clientHeight;
    let cw = w,
      ch = Math.floor((w * 3) / 4);
    if (ch > h) {
      ch = h;
      cw = Math.floor((h * 4) / 3);
    }
    canvas.style.width = Math.max(1, cw) + 'px';
    canvas.style.height = Math.max(1, ch) + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  new ResizeObserver(fit).observe(stage);
  fit();

  // The size of the picture last handed over: the canvas on the page learns it later.
  const drawn = { w: 0, h: 0 };
  const replies = new Map();
  let reads = 0,
    send = null,
    drawsIn = 'worker';
  function answer({ data: r }) {
    if (r.shown) {
      shown(r.shown);
    } else {
      replies.get(r.read)(r.image);
      replies.delete(r.read);
    }
  }
  try {
    if (
      typeof canvas.transferControlToOffscreen !== 'function' ||
      typeof Worker !== 'function' ||
      !new OffscreenCanvas(1, 1).getContext('2d')
    )
      throw new Error('no OffscreenCanvas');
    const code = URL.createObjectURL(new Blob([`(${drawing})(self);`], { type: 'text/javascript' }));
    const worker = new Worker(code);
    worker.onmessage = answer;
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ canvas: offscreen }, [offscreen]);
    send = (m, transfer) => worker.postMessage(m, transfer);
  } catch {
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
    canvas.classList.toggle('hand', hidden && handAllowed);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (play.requestFullscreen) {
      play.requestFullscreen().then(
        () => {
          // Esc is the game's pause: held, it leaves full screen.
          if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock(['Escape']).catch(() => {});
        },
        () => {},
      );
    }
  }

  // The picture as the player sees it: 4:3, each pixel a whole block.
  function pictureAsSeen() {
    const w = Math.max(640, drawn.w),
      h = (w * 3) / 4;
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

  return {
    fit,
    drawn,
    picture,
    present,
    pointer,
    toggleFullscreen,
    pictureAsSeen,
    screenshot,
    drawsIn: () => drawsIn,
  };
}
