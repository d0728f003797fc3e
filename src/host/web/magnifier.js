// Where the magnifier stands and what it shows, from the picture's place on
// the page and the finger's point (client pixels): none where a point of the
// board is already large enough for a finger.

const kCellW = 24,
  kCellH = 18; // a point of the board, in the 640 x 350 picture
const kFinger = 28; // CSS pixels a finger can aim at unaided
const kShown = 30; // CSS pixels a point takes in the magnifier
const kClear = 24; // between the finger and the magnifier
export const kZoom = 3; // the magnifier's own pixels per picture pixel

// `picture`: the canvas's client rectangle; `stage`: the rectangle the
// magnifier must stay in; `drawn`: the picture's size in its pixels.
// Returns null for no magnifier, else `source` (picture pixels, centred on the
// aimed point of the board or on the finger off it), `box` (client pixels),
// `cell` (the aimed point, or null) and `hand`, the picture pixel to move the
// program's hand to so that it stands below the aimed point, not over it.
export function magnifierAt({ picture, stage, drawn }, x, y) {
  const sx = picture.width / drawn.w,
    sy = picture.height / drawn.h;
  // Every picture is the monitor's whole 4:3: a board point is as large in each.
  const pointW = (kCellW * picture.width) / 640,
    pointH = (kCellH * picture.height) / 350;
  if (Math.min(pointW, pointH) >= kFinger) return null;
  const px = (x - picture.left) / sx,
    py = (y - picture.top) / sy;
  let cx = px,
    cy = py,
    cell = null,
    hand = null;
  if (drawn.w === 640 && drawn.h === 350 && px > 18 && px < 450 && py > 13 && py < 337) {
    const column = Math.floor((px - 18) / kCellW),
      row = Math.floor((py - 13) / kCellH);
    cell = { column, row };
    cx = 18 + kCellW * column + kCellW / 2;
    cy = 13 + kCellH * row + kCellH / 2;
    // The hand is 16 pixels high from its point down; the last row's above it.
    const below = row < 17;
    hand = { x: cx, y: below ? 13 + kCellH * (row + 1) + 1 : 13 + kCellH * row - 16 };
  }
  // Five points each way, in the picture's own pixels of this mode.
  const w = Math.round((5 * kCellW * drawn.w) / 640),
    h = Math.round((5 * kCellH * drawn.h) / 350);
  const source = { x: cx - w / 2, y: cy - h / 2, w, h };
  const zoom = kShown / Math.min(pointW, pointH);
  const bw = w * sx * zoom,
    bh = h * sy * zoom;
  const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
  let left, top;
  if (y - kClear - bh >= stage.top) {
    top = y - kClear - bh;
    left = clamp(x - bw / 2, stage.left, stage.right - bw);
  } else {
    top = clamp(y - bh / 2, stage.top, stage.bottom - bh);
    const before = x - kClear - bw,
      after = x + kClear;
    if (before >= stage.left) left = before;
    else if (after + bw <= stage.right) left = after;
    else left = x - stage.left > stage.right - x ? stage.left : stage.right - bw;
  }
  return { source, box: { left, top, width: bw, height: bh }, cell, hand };
}
