#!/usr/bin/env python3
"""Draws the game's desktop icon at the sizes desktops ask for, and as SVG.

A blue board with a light cyan grid, a yellow line of five tokens and a pink
pawn. Both forms come from the one list of shapes below: the PNGs are
supersampled from it so the small sizes stay clean, the SVG paints it.

Run:  tools/artwork/make_icons.py [DIR]   (writes DIR/quinta-N.png and
      DIR/quinta.svg; DIR is packaging/icons by default)
"""
import os
import sys

from make_artwork import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "packaging", "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256]

BLUE = (16, 32, 150)
EDGE = (8, 16, 90)
GRID = (90, 220, 235)
GOLD = (255, 225, 50)
PINK = (245, 120, 215)

CORNER = 0.12  # radius of the board's corners, which clip everything
FRAME = 0.035  # width of the dark frame
LINE = [(0.2 + 0.15 * i, 0.8 - 0.15 * i) for i in range(5)]
GRID_AT = (0.2, 0.35, 0.5, 0.65, 0.8)

# Front first: a point takes the colour of the first shape that holds it.
SHAPES = (
    [("frame", (FRAME,), EDGE)]
    + [("ellipse", (px, py, 0.085, 0.07), GOLD) for (px, py) in LINE]
    + [("band", (0.2, 0.8, 0.045, 0.18, 0.82), GOLD)]
    + [("ellipse", (0.78, 0.72, 0.07, 0.06), PINK), ("ellipse", (0.3, 0.28, 0.07, 0.06), PINK)]
    + [("grid", (GRID_AT, 0.012), GRID)]
    + [("board", (), BLUE)]
)


def inside_board(u, v):
    cu = min(max(u, CORNER), 1 - CORNER)
    cv = min(max(v, CORNER), 1 - CORNER)
    return (u - cu) ** 2 + (v - cv) ** 2 <= CORNER * CORNER


def holds(shape, u, v):
    kind, p, _ = shape
    if kind == "frame":
        return min(u, v, 1 - u, 1 - v) < p[0]
    if kind == "ellipse":
        return ((u - p[0]) / p[2]) ** 2 + ((v - p[1]) / p[3]) ** 2 <= 1
    if kind == "band":
        # along the diagonal through (u0, v0) falling to the right, from u1 to u2
        u0, v0, half, u1, u2 = p
        return abs((u - u0) - (v0 - v)) < half and u1 < u < u2
    if kind == "grid":
        return any(abs(u - g) < p[1] or abs(v - g) < p[1] for g in p[0])
    return True


def colour_at(u, v):
    """Colour of the icon at (u, v) in 0..1, or None outside."""
    if not inside_board(u, v):
        return None
    for shape in SHAPES:
        if holds(shape, u, v):
            return shape[2]
    return None


def icon(n):
    ss = 4
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    c = colour_at((x + (sx + 0.5) / ss) / n, (y + (sy + 0.5) / ss) / n)
                    if c is not None:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 1
            a = acc[3]
            if a:
                row += [acc[0] // a, acc[1] // a, acc[2] // a, 255 * a // (ss * ss)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def svg_shape(shape, scale):
    kind, p, c = shape
    fill = 'fill="#%02x%02x%02x"' % c

    def n(x):
        return "%g" % round(x * scale, 3)

    if kind == "frame":
        w = p[0]
        return '<path %s fill-rule="evenodd" d="M0 0H%s V%s H0Z M%s %s V%s H%s V%sZ"/>' % (
            fill, n(1), n(1), n(w), n(w), n(1 - w), n(1 - w), n(w))
    if kind == "ellipse":
        return '<ellipse %s cx="%s" cy="%s" rx="%s" ry="%s"/>' % (fill, n(p[0]), n(p[1]), n(p[2]), n(p[3]))
    if kind == "band":
        u0, v0, half, u1, u2 = p
        # u + v = u0 + v0 +- half, cut at u1 and u2
        s = u0 + v0
        pts = [(u1, s - half - u1), (u1, s + half - u1), (u2, s + half - u2), (u2, s - half - u2)]
        return '<polygon %s points="%s"/>' % (fill, " ".join("%s,%s" % (n(x), n(y)) for x, y in pts))
    if kind == "grid":
        gs, half = p
        # every strip wound the same way, so that crossings stay filled
        d = "".join("M%s 0H%s V%s H%sZ" % (n(g - half), n(g + half), n(1), n(g - half)) for g in gs)
        d += "".join("M0 %sH%s V%s H0Z" % (n(g - half), n(1), n(g + half)) for g in gs)
        return '<path %s d="%s"/>' % (fill, d)
    return '<rect %s width="%s" height="%s"/>' % (fill, n(1), n(1))


def svg(size=256):
    r = "%g" % (CORNER * size)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % ((size,) * 4),
        '<clipPath id="board"><rect width="%d" height="%d" rx="%s" ry="%s"/></clipPath>' % (size, size, r, r),
        '<g clip-path="url(#board)">',
    ]
    # Back first, so that the shapes in front paint over it.
    lines += [svg_shape(s, size) for s in reversed(SHAPES)]
    lines += ["</g>", "</svg>", ""]
    return "\n".join(lines)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(out, exist_ok=True)
    for n in SIZES:
        write_png(os.path.join(out, "quinta-%d.png" % n), n, n, icon(n), alpha=True)
    with open(os.path.join(out, "quinta.svg"), "w") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
