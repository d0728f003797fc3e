#!/usr/bin/env python3
"""Draws the game's own pictures and writes them in the forms the game reads.

QUINTA.PFT  picture records of 1644 bytes; record 1 is the title picture,
            92 x 53 pixels of two bits, of which the value 01 is drawn.
QUINTA.PCZ  the start and closing picture, 320 x 200 in 256 colours,
            run-length encoded, with its palette at the end.
QUINTAEN.PCZ the same picture with its invitation in English.

The full-screen picture is also shown in the four-colour mode, where only the
values 0, 5, 251 and 255 keep their own look (0 -> 3, 5 -> 2, 251 -> 1,
255 -> 0) and every other value shows as its low two bits. So every shape is
drawn in one of those four values, and the shading that only the 256-colour
mode shows uses values whose low two bits give the same four-colour pixel.

Run:  tools/artwork/make_artwork.py [--preview DIR]   (writes into data/)
"""
import argparse
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "data")

# Capitals of 5 x 7 cells, drawn for this picture.
LETTERS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    " ": ["....."] * 7,
}


class Canvas:
    def __init__(self, w, h, fill=0):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, v):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def get(self, x, y):
        return self.px[y][x]

    def bar(self, x1, y1, x2, y2, v):
        for y in range(max(0, y1), min(self.h, y2 + 1)):
            for x in range(max(0, x1), min(self.w, x2 + 1)):
                self.px[y][x] = v

    def line(self, x1, y1, x2, y2, v, thick=1):
        n = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(n + 1):
            x = round(x1 + (x2 - x1) * i / n)
            y = round(y1 + (y2 - y1) * i / n)
            r = thick // 2
            self.bar(x - r, y - r, x - r + thick - 1, y - r + thick - 1, v)

    def disc(self, cx, cy, rx, ry, v):
        for y in range(cy - ry, cy + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                if ((x - cx) / (rx + 0.5)) ** 2 + ((y - cy) / (ry + 0.5)) ** 2 <= 1.0:
                    self.put(x, y, v)

    def text(self, x, y, s, scale, v, gap=1):
        for ch in s:
            rows = LETTERS[ch]
            for r, row in enumerate(rows):
                for c, cell in enumerate(row):
                    if cell == "#":
                        self.bar(x + c * scale, y + r * scale,
                                 x + c * scale + scale - 1, y + r * scale + scale - 1, v)
            x += (5 + gap) * scale

    @staticmethod
    def text_width(s, scale, gap=1):
        return len(s) * (5 + gap) * scale - gap * scale


# --- the title picture --------------------------------------------------------

def title_picture():
    """A corner of the board: a light grid and a line of five tokens across it."""
    w, h = 92, 53
    c = Canvas(w, h)
    # Rounded frame.
    for x in range(3, w - 3):
        c.put(x, 0, 1)
        c.put(x, h - 1, 1)
    for y in range(3, h - 3):
        c.put(0, y, 1)
        c.put(w - 1, y, 1)
    for (x, y) in [(1, 1), (2, 1), (1, 2), (w - 2, 1), (w - 3, 1), (w - 2, 2),
                   (1, h - 2), (2, h - 2), (1, h - 3),
                   (w - 2, h - 2), (w - 3, h - 2), (w - 2, h - 3)]:
        c.put(x, y, 1)
    # Grid crossings as small crosses, cells of 12 x 9 like the board's 24 x 18.
    for gy in range(5, h - 3, 9):
        for gx in range(4, w - 3, 12):
            c.put(gx, gy, 1)
            c.put(gx - 1, gy, 1)
            c.put(gx + 1, gy, 1)
            c.put(gx, gy - 1, 1)
            c.put(gx, gy + 1, 1)
    # Five tokens on a rising diagonal, joined by a line.
    pts = [(16 + 15 * i, 41 - 7 * i) for i in range(5)]
    c.line(pts[0][0], pts[0][1], pts[-1][0], pts[-1][1], 1, thick=2)
    for (x, y) in pts:
        c.disc(x, y, 6, 4, 1)
        # A hole in the middle reads as a shiny token when enlarged.
        c.put(x - 2, y - 1, 0)
        c.put(x - 1, y - 1, 0)
    # Two pawns below the line and one above: the pink pawns.
    for (x, y) in [(22, 14), (70, 41), (82, 41)]:
        c.disc(x, y, 3, 2, 1)
    return c


def write_pft(path, pic):
    rec = bytearray(1644)
    for py in range(53):
        r = py + 6
        for b in range(2, 25):
            v = 0
            for i in range(4):
                px = 4 * (b - 2) + i
                bit = 1 if pic.get(px, py) else 0
                v |= bit << (6 - 2 * i)  # 01 = drawn
            rec[25 * r - 22 + b] = v
    with open(path, "wb") as f:
        f.write(rec)


# --- the start picture --------------------------------------------------------

BACK = 255   # four-colour background (cycles)
GRID = 251   # four-colour value 1
PINK = 5     # four-colour value 2
GOLD = 0     # four-colour value 3


def palette():
    pal = [(0, 0, 0)] * 256
    # Background shades: multiples of 4 show as the background in four colours.
    for k in range(1, 63):
        t = k / 62
        pal[4 * k] = (int(10 + 60 * t), int(10 + 20 * t), int(80 + 110 * t))
    pal[BACK] = (8, 8, 72)
    pal[GRID] = (90, 230, 240)
    pal[PINK] = (250, 120, 220)
    pal[GOLD] = (255, 230, 60)
    # Token shading: same low bits as their token in four colours.
    pal[3] = (255, 250, 190)    # gold highlight (3 -> 3)
    pal[7] = (200, 150, 20)     # gold shade
    pal[6] = (255, 200, 245)    # pink highlight (6 -> 2)
    pal[10] = (170, 60, 150)    # pink shade
    pal[9] = (40, 130, 160)     # grid shade (9 -> 1)
    return pal


def start_picture(tag="ALIGNEZ CINQ JETONS"):
    c = Canvas(320, 200, BACK)
    # Evening sky: the upper part in background shades, darker at the top.
    for y in range(0, 110):
        k = 1 + int(61 * y / 110)
        for x in range(320):
            c.px[y][x] = 4 * k
    # The board, seen flat, in the lower part.
    x0, y0, cw, ch = 16, 112, 18, 11
    cols, rows = 16, 7
    c.bar(x0, y0, x0 + cols * cw, y0 + rows * ch, BACK)
    for i in range(cols + 1):
        c.line(x0 + i * cw, y0, x0 + i * cw, y0 + rows * ch, GRID)
    for j in range(rows + 1):
        c.line(x0, y0 + j * ch, x0 + cols * cw, y0 + j * ch, GRID)
    c.line(x0 + 1, y0 + rows * ch + 1, x0 + cols * cw + 1, y0 + rows * ch + 1, 9)

    def token(col, row, body, light, shade):
        cx, cy = x0 + col * cw, y0 + row * ch
        c.disc(cx, cy, 6, 4, shade)
        c.disc(cx - 1, cy - 1, 5, 3, body)
        c.put(cx - 3, cy - 2, light)
        c.put(cx - 2, cy - 2, light)

    # A made line of five, with its yellow stroke, and the cross of the start.
    line = [(3 + i, 6 - i) for i in range(5)]
    c.line(x0 + line[0][0] * cw, y0 + line[0][1] * ch,
           x0 + line[-1][0] * cw, y0 + line[-1][1] * ch, GOLD, thick=3)
    for (col, row) in line:
        token(col, row, GOLD, 3, 7)
    for (col, row) in [(9, 2), (10, 2), (11, 2), (12, 2), (9, 5), (12, 5), (9, 3), (9, 4),
                       (12, 3), (12, 4)]:
        token(col, row, GOLD, 3, 7)
    for (col, row) in [(1, 1), (1, 4), (4, 1), (14, 1), (14, 4), (14, 6), (6, 6), (10, 6)]:
        token(col, row, PINK, 6, 10)

    # The name, with a pink shadow, and the invitation below it.
    name = "QUINTA"
    scale = 6
    wname = Canvas.text_width(name, scale)
    nx = (320 - wname) // 2
    c.text(nx + 3, 17, name, scale, PINK)
    c.text(nx, 14, name, scale, GOLD)
    wtag = Canvas.text_width(tag, 2)
    c.text((320 - wtag) // 2, 84, tag, 2, GRID)
    # Small stars in the sky (grid colour, so they twinkle in both modes).
    for (x, y) in [(14, 10), (40, 62), (291, 20), (300, 70), (20, 95), (262, 96), (150, 4),
                   (70, 6), (250, 8), (305, 40)]:
        c.put(x, y, GRID)
        c.put(x + 1, y, 9)
    return c


def encode_pcx(pic, pal):
    hdr = bytearray(128)
    hdr[0], hdr[1], hdr[2], hdr[3] = 10, 5, 1, 8
    struct.pack_into("<HHHHHH", hdr, 4, 0, 0, 319, 199, 72, 72)
    hdr[65] = 1
    struct.pack_into("<HH", hdr, 66, 320, 1)
    struct.pack_into("<HH", hdr, 70, 320, 200)
    out = bytearray(hdr)
    for y in range(200):
        row = pic.px[y]
        x = 0
        while x < 320:
            v = row[x]
            n = 1
            while x + n < 320 and n < 63 and row[x + n] == v:
                n += 1
            if n > 1 or v >= 0xC0:
                out += bytes([0xC0 | n, v])
            else:
                out.append(v)
            x += n
    out.append(12)
    for (r, g, b) in pal:
        out += bytes([r, g, b])
    return bytes(out)


# --- previews -------------------------------------------------------------------

def write_png(path, w, h, rgb_rows, alpha=False):
    raw = b"".join(b"\x00" + bytes(row) for row in rgb_rows)

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def preview(dirname, pft, pcz, pal):
    os.makedirs(dirname, exist_ok=True)
    s = 4
    rows = []
    for y in range(53 * s):
        row = []
        for x in range(92 * s):
            v = pft.get(x // s, y // s)
            row += [255, 255, 85] if v else [0, 0, 170]
        rows.append(row)
    write_png(os.path.join(dirname, "pft.png"), 92 * s, 53 * s, rows)
    rows = [[comp for v in pcz.px[y] for comp in pal[v]] for y in range(200)]
    write_png(os.path.join(dirname, "pcz-vga.png"), 320, 200, rows)
    four = {0: 3, 5: 2, 251: 1, 255: 0}
    cga = [(0, 0, 170), (85, 255, 85), (255, 85, 85), (170, 85, 0)]  # palette 0, blue bg
    rows = [[comp for v in pcz.px[y] for comp in cga[four.get(v, v & 3)]] for y in range(200)]
    write_png(os.path.join(dirname, "pcz-cga.png"), 320, 200, rows)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--preview", help="also write PNG previews into this folder")
    ap.add_argument("--out", default=DATA)
    args = ap.parse_args()
    pft = title_picture()
    pcz = start_picture()
    pal = palette()
    os.makedirs(args.out, exist_ok=True)
    write_pft(os.path.join(args.out, "QUINTA.PFT"), pft)
    with open(os.path.join(args.out, "QUINTA.PCZ"), "wb") as f:
        f.write(encode_pcx(pcz, pal))
    with open(os.path.join(args.out, "QUINTAEN.PCZ"), "wb") as f:
        f.write(encode_pcx(start_picture("LINE UP FIVE COUNTERS"), pal))
    if args.preview:
        preview(args.preview, pft, pcz, pal)


if __name__ == "__main__":
    main()
