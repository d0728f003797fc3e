#!/usr/bin/env python3
"""Builds the program's glyph tables and the machine's text-mode font.

Reads the VGA console fonts of Debian's console-setup-linux package, picks
each character through the fonts' Unicode tables, and writes
  src/fonts/latin_8x16.inc        the rows of code page 437 in 8 x 16, for
  src/display/glyph_tables.cpp    GlyphTableLatin, with GlyphTableGreek (8 x 14,
                                  code page 737), and for
  src/machine/textfont_data.cpp   kTextFont8x16, the text font of the machine

Usage: make_fonts.py [REPO_ROOT]   (default: two folders above this file)
"""

import collections
import gzip
import pathlib
import sys
import unicodedata

FONT_DIR = pathlib.Path("/usr/share/consolefonts")

# First font that has a true glyph for a character wins. The Full* fonts are
# the same VGA design with complete symbol and box-drawing sets.
LATIN_FONTS = ["Uni2-VGA16", "FullGreek-VGA16"]
GREEK_FONTS = ["Greek-VGA14", "FullGreek-VGA14"]

# Code page 437 shows symbols in the control range; the codecs do not.
CONTROL_SYMBOLS = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]

# Characters the fonts spell with a sibling code point.
ALTERNATES = {0x25BA: [0x25B6], 0x25C4: [0x25C0]}

# Glyphs given byte for byte; they win over the fonts.
GIVEN_LATIN = {
    0x20: [0] * 16,
    0x41: [0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
           0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00],
}
GIVEN_GREEK = {
    0x41: [0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
           0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00, 0x00],
    0x80: [0x00, 0x00, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6,
           0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00, 0x00],
}

# Greek entries that are the Latin table's, byte for byte.
GREEK_FROM_LATIN = set(range(0xB0, 0xDF)) | {
    0x12, 0x15, 0x17, 0x20, 0x22, 0x3D, 0x5E, 0x7E,
    0xF4, 0xF6, 0xF8, 0xFC, 0xFD, 0xFF,
}


def cp437(code):
    if code < 0x20:
        return CONTROL_SYMBOLS[code]
    if code == 0x7F:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


def greek(code):
    """The Greek set: code page 737 letters, code page 437 elsewhere."""
    if code < 0x80 or 0xB0 <= code <= 0xDF or code >= 0xEC:
        return cp437(code)
    if code == 0xEA:
        return 0x0390  # ΐ
    if code == 0xEB:
        return 0x03B0  # ΰ
    return ord(bytes([code]).decode("cp737"))


class Psf:
    """A PSF1 font with its Unicode table."""

    def __init__(self, name):
        self.name = name
        data = gzip.open(FONT_DIR / f"{name}.psf.gz").read()
        if data[0:2] != b"\x36\x04":
            raise SystemExit(f"{name}: not a PSF1 font")
        mode, self.height = data[2], data[3]
        count = 512 if mode & 1 else 256
        self.glyphs = [list(data[4 + i * self.height: 4 + (i + 1) * self.height])
                       for i in range(count)]
        self.index = {}
        if not mode & 2:
            raise SystemExit(f"{name}: no Unicode table")
        pos, glyph = 4 + count * self.height, 0
        while pos + 1 < len(data) and glyph < count:
            u = int.from_bytes(data[pos:pos + 2], "little")
            pos += 2
            if u == 0xFFFF:
                glyph += 1
            elif u == 0xFFFE:  # sequences up to the glyph's end: not needed
                while int.from_bytes(data[pos:pos + 2], "little") != 0xFFFF:
                    pos += 2
            else:
                self.index.setdefault(u, glyph)


def same_kind(a, b):
    # Homoglyphs (Latin and Greek capitals, the two blanks) may share a glyph;
    # symbols that share one are a font's stand-ins, not true glyphs.
    ca, cb = unicodedata.category(chr(a))[0], unicodedata.category(chr(b))[0]
    return ca == cb and ca in "LZ"


def pick(fonts, charset):
    """For each code, (glyph rows, font name) from the first font with a true glyph."""
    result = {}
    for font in fonts:
        wanted = {}
        for code in range(256):
            u = charset(code)
            for v in [u] + ALTERNATES.get(u, []):
                if v in font.index:
                    wanted[code] = (u, font.index[v])
                    break
        users = collections.defaultdict(list)
        for code, (u, glyph) in wanted.items():
            users[glyph].append(u)
        for code, (u, glyph) in wanted.items():
            if code in result:
                continue
            if all(o == u or same_kind(o, u) for o in users[glyph]):
                result[code] = (font.glyphs[glyph], font.name)
    return result


def squeeze16to14(rows):
    # The VGA 14-line cell is the 16-line one without its outer lines.
    if rows[0] or rows[15]:
        raise SystemExit("cannot fit a 16-line glyph into 14 lines")
    return rows[1:15]


def build():
    latin_fonts = [Psf(n) for n in LATIN_FONTS]
    greek_fonts = [Psf(n) for n in GREEK_FONTS]
    notes = []

    latin_pick = pick(latin_fonts, cp437)
    latin = []
    for code in range(256):
        if code in latin_pick:
            latin.append(list(latin_pick[code][0]))
        elif cp437(code) == 0:
            latin.append([0] * 16)
        else:
            raise SystemExit(f"Latin {code:02X}h: no glyph in {LATIN_FONTS}")
    for code, rows in GIVEN_LATIN.items():
        if latin[code] != rows:
            notes.append(f"Latin {code:02X}h replaced by the given glyph")
        latin[code] = list(rows)

    # The Greek fonts sit lower in the cell than the given letter A: find the
    # shift that makes the font's A the given one.
    font_a = greek_fonts[0].glyphs[greek_fonts[0].index[0x41]] + [0, 0]
    shift = next((s for s in range(-3, 4)
                  if [font_a[i + s] if 0 <= i + s < 16 else 0 for i in range(16)]
                  == GIVEN_GREEK[0x41]), None)
    if shift is None:
        raise SystemExit("the Greek font's A matches the given A at no shift")
    notes.append(f"Greek font shifted up by {shift} line(s)")

    greek_pick = pick(greek_fonts, greek)
    greek_table = []
    for code in range(256):
        if code in GREEK_FROM_LATIN:
            greek_table.append(list(latin[code]))
            continue
        if code in greek_pick:
            rows = list(greek_pick[code][0])
            # A glyph that fills the top line would lose it: keep it in place.
            if shift > 0 and not any(rows[:shift]):
                rows = rows[shift:] + [0] * shift
        elif greek(code) == 0:
            rows = [0] * 14
        elif cp437(code) == greek(code):
            rows = squeeze16to14(latin[code])
            notes.append(f"Greek {code:02X}h made from the Latin glyph")
        else:
            raise SystemExit(f"Greek {code:02X}h: no glyph in {GREEK_FONTS}")
        greek_table.append(rows + [0, 0])
    for code, rows in GIVEN_GREEK.items():
        if greek_table[code] != rows:
            notes.append(f"Greek {code:02X}h replaced by the given glyph")
        greek_table[code] = list(rows)

    for name, table, fonts in (("Latin", latin_pick, LATIN_FONTS),
                               ("Greek", greek_pick, GREEK_FONTS)):
        fallback = sorted(c for c, (_, f) in table.items() if f != fonts[0])
        if fallback:
            notes.append(f"{name} from {fonts[1]}: "
                         + " ".join(f"{c:02X}" for c in fallback))
    return latin, greek_table, notes


def c_rows(table, charset):
    lines = []
    for code, rows in enumerate(table):
        u = charset(code)
        label = unicodedata.name(chr(u), f"U+{u:04X}").lower() if u else "blank"
        body = ", ".join(f"0x{r:02X}" for r in rows)
        lines.append(f"    {{{body}}},  // {code:02X} {label}")
    return "\n".join(lines)


def c_table(name, table, charset):
    return f"const uint8_t {name}[256][16] = {{\n" + c_rows(table, charset) + "\n};"


# The Latin set is both the program's own glyph table and the text font of
# the machine's VGA: one copy of its rows, included by both.
LATIN_ROWS = "src/fonts/latin_8x16.inc"


def c_included_table(name):
    return f'const uint8_t {name}[256][16] = {{\n#include "fonts/latin_8x16.inc"\n}};'


HEADER = """// Generated by tools/fonts/make_fonts.py from the VGA console fonts of
// console-setup-linux (licence: tools/fonts/LICENSE.console-fonts). Do not edit.
// clang-format off
"""


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1
                        else pathlib.Path(__file__).resolve().parents[2])
    latin, greek_table, notes = build()

    (root / LATIN_ROWS).parent.mkdir(exist_ok=True)
    (root / LATIN_ROWS).write_text(HEADER + c_rows(latin, cp437) + "\n")
    (root / "src/display/glyph_tables.cpp").write_text(
        HEADER + '#include "display/glyphs.h"\n\nnamespace quinta::display {\n\n'
        + "// Code page 437, 8 x 16.\n" + c_included_table("GlyphTableLatin")
        + "\n\n// The Greek set, 8 x 14 in 16-line entries.\n"
        + c_table("GlyphTableGreek", greek_table, greek)
        + "\n\n}  // namespace quinta::display\n")
    (root / "src/machine/textfont_data.cpp").write_text(
        HEADER + '#include "machine/textfont.h"\n\nnamespace quinta::machine {\n\n'
        + c_included_table("kTextFont8x16")
        + "\n\n}  // namespace quinta::machine\n")
    for n in notes:
        print(n)


if __name__ == "__main__":
    main()
