#!/usr/bin/env python3
"""Builds the graphics library's stroked fonts and its 8 x 8 bitmap font.

Stroked fonts come from the Hershey fonts of Debian's hershey-fonts-data
(licence: LICENSE.hershey); the letters of code page 437 with accents are
composed from their base letter and an accent drawn here. The 8 x 8 font is
taken from the console-setup VGA 8-line font, mapped to code page 437.

Usage: make_fonts.py [OUTPUT.cpp]   (default: src/platform/graphics/fonts_data.cpp)
"""
import gzip
import os
import struct
import sys

HERSHEY = "/usr/share/hershey-fonts"
CONSOLE8 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"

# name, file, pixels per font unit at the native size (num, den), bold accents
FONTS = [
    ("SansFont", "SANS", "futural", (1, 1), False),
    ("LittFont", "LITT", "rowmans", (1, 2), False),
    ("TriplexFont", "TRIP", "rowmant", (1, 1), True),
    ("ScriptFont", "TSCR", "scriptc", (7, 8), True),
]

PEN_UP = None


def read_jhf(path):
    """Glyphs of an ASCII-ordered Hershey file: {code: (left, right, strokes)}."""
    text = open(path, encoding="latin-1").read().replace("\r", "")
    glyphs = {}
    pos = 0
    code = 32
    while pos < len(text):
        while pos < len(text) and text[pos] == "\n":
            pos += 1
        if pos >= len(text):
            break
        count = int(text[pos + 5:pos + 8])
        pos += 8
        chars = []
        while len(chars) < 2 * count:
            if text[pos] != "\n":
                chars.append(text[pos])
            pos += 1
        left = ord(chars[0]) - ord("R")
        right = ord(chars[1]) - ord("R")
        strokes, cur = [], []
        for i in range(2, len(chars), 2):
            if chars[i] == " " and chars[i + 1] == "R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(chars[i]) - ord("R"), ord(chars[i + 1]) - ord("R")))
        if cur:
            strokes.append(cur)
        glyphs[code] = (left, right, strokes)
        code += 1
    return glyphs


class Font:
    def __init__(self, path, bold):
        self.raw = read_jhf(path)
        self.bold = bold
        h = self.raw[ord("H")][2]
        ys = [p[1] for s in h for p in s]
        self.baseline = max(ys)
        self.cap_top = min(ys) - self.baseline
        x = self.raw[ord("x")][2]
        self.x_top = min(p[1] for s in x for p in s) - self.baseline
        desc = [p[1] for c in "gjpqy" for s in self.raw[ord(c)][2] for p in s]
        self.descent = max(desc) - self.baseline
        self.glyphs = {}  # code page 437 code: (advance, strokes relative to origin/baseline)
        for code, (left, right, strokes) in self.raw.items():
            if code == 127:
                continue
            self.glyphs[code] = (right - left,
                                 [[(x - left, y - self.baseline) for x, y in s] for s in strokes])

    def dot(self):
        """The dot of the i, centred on (0, 0)."""
        _, strokes = self.glyphs[ord("i")]
        dots = [s for s in strokes if max(p[1] for p in s) < self.x_top]
        pts = [p for s in dots for p in s]
        cx = round((min(p[0] for p in pts) + max(p[0] for p in pts)) / 2)
        cy = round((min(p[1] for p in pts) + max(p[1] for p in pts)) / 2)
        return [[(x - cx, y - cy) for x, y in s] for s in dots]

    def dotless(self, ch):
        adv, strokes = self.glyphs[ord(ch)]
        return adv, [s for s in strokes if max(p[1] for p in s) >= self.x_top]

    def anchor(self, strokes, top):
        """Centre x of the top part of a letter whose body starts at `top`."""
        pts = [p for s in strokes for p in s if p[1] <= top + max(2, -top // 3)]
        if not pts:
            pts = [p for s in strokes for p in s]
        return (min(p[0] for p in pts) + max(p[0] for p in pts)) / 2


def accent_strokes(font, kind, ax, ay):
    """Strokes of an accent whose foot is centred at (ax, ay); y grows down."""
    def r(pts):
        return [(round(ax + x), round(ay + y)) for x, y in pts]

    out = []
    if kind == "acute":
        out = [r([(-1.5, -2), (2, -6)])]
        if font.bold:
            out.append(r([(-0.5, -2), (3, -6)]))
    elif kind == "grave":
        out = [r([(1.5, -2), (-2, -6)])]
        if font.bold:
            out.append(r([(0.5, -2), (-3, -6)]))
    elif kind == "circ":
        out = [r([(-4, -2), (0, -6), (4, -2)])]
        if font.bold:
            out.append(r([(-3, -2), (0, -5), (3, -2)]))
    elif kind == "uml":
        for dx in (-3, 3):
            for s in font.dot():
                out.append([(round(ax + dx + x), round(ay - 4 + y)) for x, y in s])
    elif kind == "ring":
        out = [r([(0, -2), (1.5, -2.5), (2, -4), (1.5, -5.5), (0, -6), (-1.5, -5.5), (-2, -4),
                  (-1.5, -2.5), (0, -2)])]
    elif kind == "tilde":
        out = [r([(-4, -3), (-3, -5), (-1, -5), (1, -3), (3, -3), (4, -5)])]
    return out


def cedilla(font, cx):
    s = [[(cx, 0), (cx, 2), (cx + 2, 2), (cx + 3, 3), (cx + 3, 5), (cx + 2, 6), (cx - 1, 6)]]
    if font.bold:
        s.append([(cx + 1, 0), (cx + 1, 2)])
    return s


# code page 437 letter: (base, accent)
COMPOSED = {
    0x80: ("C", "cedil"), 0x81: ("u", "uml"), 0x82: ("e", "acute"), 0x83: ("a", "circ"),
    0x84: ("a", "uml"), 0x85: ("a", "grave"), 0x86: ("a", "ring"), 0x87: ("c", "cedil"),
    0x88: ("e", "circ"), 0x89: ("e", "uml"), 0x8A: ("e", "grave"), 0x8B: ("i", "uml"),
    0x8C: ("i", "circ"), 0x8D: ("i", "grave"), 0x8E: ("A", "uml"), 0x8F: ("A", "ring"),
    0x90: ("E", "acute"), 0x93: ("o", "circ"), 0x94: ("o", "uml"), 0x95: ("o", "grave"),
    0x96: ("u", "circ"), 0x97: ("u", "grave"), 0x98: ("y", "uml"), 0x99: ("O", "uml"),
    0x9A: ("U", "uml"), 0xA0: ("a", "acute"), 0xA1: ("i", "acute"), 0xA2: ("o", "acute"),
    0xA3: ("u", "acute"), 0xA4: ("n", "tilde"), 0xA5: ("N", "tilde"),
}


def compose(font):
    for code, (base, kind) in COMPOSED.items():
        if base == "i":
            adv, strokes = font.dotless("i")
        else:
            adv, strokes = font.glyphs[ord(base)]
        strokes = [list(s) for s in strokes]
        if kind == "cedil":
            bottom = [p for s in strokes for p in s if p[1] >= -2]
            cx = round((min(p[0] for p in bottom) + max(p[0] for p in bottom)) / 2)
            strokes += cedilla(font, cx)
        else:
            top = font.cap_top if base.isupper() else font.x_top
            ax = font.anchor(strokes, top)
            strokes += accent_strokes(font, kind, ax, top - 1)
        font.glyphs[code] = (adv, strokes)
    # degree sign
    font.glyphs[0xF8] = (10, [[(5 + x, font.cap_top + 3 + y) for x, y in
                               [(0, -3), (2, -2), (3, 0), (2, 2), (0, 3), (-2, 2), (-3, 0),
                                (-2, -2), (0, -3)]]])


def header(kind, name, body):
    size = 20 + len(body)
    return (b"QGX\x1a" + kind + b"\x01" + name.encode().ljust(8, b"\0") + b"\0\0" +
            struct.pack("<I", size) + body)


def font_image(font, name, scale):
    body = bytearray()
    body += struct.pack("<BBbbbB", scale[0], scale[1], font.cap_top, font.descent, font.x_top, 0)
    table_at = len(body)
    body += bytes(512)
    for code in range(256):
        if code not in font.glyphs:
            continue
        adv, strokes = font.glyphs[code]
        pts = []
        for s in strokes:
            if pts:
                pts.append((-128, 0))
            pts.extend(s)
        assert len(pts) < 256 and 0 <= adv < 256, (name, code)
        offset = 20 + len(body)
        struct.pack_into("<H", body, table_at + 2 * code, offset)
        body += struct.pack("<BB", adv, len(pts))
        for x, y in pts:
            body += struct.pack("<bb", x, y)
    assert 20 + len(body) < 65536
    return header(b"F", name, bytes(body))


def console_font8():
    data = gzip.open(CONSOLE8).read()
    if data[:2] == b"\x36\x04":  # psf1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        table = data[4 + count * height:]
        umap = {}
        i, g = 0, 0
        while g < count and i + 1 < len(table):
            u = struct.unpack_from("<H", table, i)[0]
            i += 2
            if u == 0xFFFF:
                g += 1
            elif u != 0xFFFE:
                umap.setdefault(u, g)
    else:  # psf2
        _, _, hsize, flags, count, size, height, width = struct.unpack_from("<8I", data)
        glyphs = [data[hsize + i * size:hsize + (i + 1) * size] for i in range(count)]
        table = data[hsize + count * size:].decode("utf-8", "replace")
        umap = {}
        for g, entry in enumerate(table.split("\xff")[:count]):
            for ch in entry:
                umap.setdefault(ord(ch), g)
    assert height == 8
    rows = []
    for code in range(256):
        if code == 0:
            u = 0
        elif code < 32 or code == 127:
            u = ord(bytes([code]).decode("cp437")) if code >= 32 else CONTROL_PICTURES[code]
        else:
            u = ord(bytes([code]).decode("cp437"))
        g = umap.get(u)
        rows.append(bytes(glyphs[g][:8]) if g is not None else bytes(8))
    return rows


# The pictures that code page 437 shows for codes 1-31.
CONTROL_PICTURES = [0, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB,
                    0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195,
                    0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
                    0x221F, 0x2194, 0x25B2, 0x25BC]


def emit_bytes(out, data):
    for i in range(0, len(data), 16):
        out.append("    " + " ".join(f"0x{b:02X}," for b in data[i:i + 16]))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "src/platform/graphics/fonts_data.cpp")
    out = [
        "// Generated by tools/hershey/make_fonts.py from the Hershey fonts of",
        "// hershey-fonts-data (notice: tools/hershey/LICENSE.hershey) and the 8-line",
        "// VGA console font of console-setup (notice: tools/fonts/LICENSE.console-fonts).",
        "// Do not edit.",
        "// clang-format off",
        '#include "platform/graphics/fonts.h"',
        '#include "platform/graphics/graph.h"',
        "",
        "namespace quinta::graph {",
        "",
    ]
    for sym, name, src, scale, bold in FONTS:
        font = Font(os.path.join(HERSHEY, src + ".jhf"), bold)
        compose(font)
        img = font_image(font, name, scale)
        out.append(f"// {name}: {src}, {len(img)} bytes")
        out.append(f"const uint8_t {sym}[] = {{")
        emit_bytes(out, img)
        out.append("};")
        out.append("")
    for sym, name, drivers in (("CgaDriver", "CGA", [1]), ("EgaVgaDriver", "EGA/VGA", [3, 9])):
        body = bytes([len(drivers)] + drivers)
        out.append(f"const uint8_t {sym}[] = {{")
        emit_bytes(out, header(b"D", name, body))
        out.append("};")
        out.append("")
    out.append("namespace detail {")
    out.append("")
    out.append("const uint8_t kBitmapFont8x8[256][8] = {")
    for code, rows in enumerate(console_font8()):
        out.append("    {" + ", ".join(f"0x{b:02X}" for b in rows) + f"}},  // {code:02X}")
    out.append("};")
    out.append("")
    out.append("}  // namespace detail")
    out.append("")
    out.append("}  // namespace quinta::graph")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
