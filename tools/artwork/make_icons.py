#!/usr/bin/env python3
"""Draws the game's desktop icon at the sizes desktops ask for.

A blue board with a light cyan grid, a yellow line of five tokens and a pink
pawn, supersampled so the small sizes stay clean.

Run:  tools/artwork/make_icons.py   (writes packaging/icons/quinta-N.png)
"""
import os

from make_artwork import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "packaging", "icons")
SIZES = [16, 24, 32, 48, 64, 128, 256]

BLUE = (16, 32, 150)
EDGE = (8, 16, 90)
GRID = (90, 220, 235)
GOLD = (255, 225, 50)
PINK = (245, 120, 215)


def colour_at(u, v):
    """Colour of the icon at (u, v) in 0..1, or None outside."""
    r = 0.12  # corner radius
    cu = min(max(u, r), 1 - r)
    cv = min(max(v, r), 1 - r)
    if (u - cu) ** 2 + (v - cv) ** 2 > r * r:
        return None
    if min(u, v, 1 - u, 1 - v) < 0.035:
        return EDGE
    pts = [(0.2 + 0.15 * i, 0.8 - 0.15 * i) for i in range(5)]
    for (px, py) in pts:
        if ((u - px) / 0.085) ** 2 + ((v - py) / 0.07) ** 2 <= 1:
            return GOLD
    if abs((u - 0.2) - (0.8 - v)) < 0.045 and 0.18 < u < 0.82:
        return GOLD
    if ((u - 0.78) / 0.07) ** 2 + ((v - 0.72) / 0.06) ** 2 <= 1:
        return PINK
    if ((u - 0.3) / 0.07) ** 2 + ((v - 0.28) / 0.06) ** 2 <= 1:
        return PINK
    for g in (0.2, 0.35, 0.5, 0.65, 0.8):
        if abs(u - g) < 0.012 or abs(v - g) < 0.012:
            return GRID
    return BLUE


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


def main():
    os.makedirs(OUT, exist_ok=True)
    for n in SIZES:
        write_png(os.path.join(OUT, "quinta-%d.png" % n), n, n, icon(n), alpha=True)


if __name__ == "__main__":
    main()
