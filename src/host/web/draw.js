// The drawing end of the picture: keeps the program's indices and turns them
// into colours. It runs in a worker where the browser has an OffscreenCanvas,
// as the source of a worker of its own, so it uses nothing from outside.
export function drawing(scope) {
  'use strict';
  let g = null,
    image = null,
    pixels = null,
    index = null,
    w = 0,
    h = 0;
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
