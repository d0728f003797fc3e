#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/.

The seeds are small valid and nearly valid inputs of each reader, made from
our own data files and formats.

Run:  tools/seeds/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def data(name):
    with open(os.path.join(ROOT, "data", name), "rb") as f:
        return f.read()


def put(target, name, content):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(content)


def settings():
    put("fuzz_setting", "plain", b"GR\r\n")
    put("fuzz_setting", "blank-lines-first", b"\r\n\r\n  FR  \r\nVGA\r\n")
    put("fuzz_setting", "lf-only", b"one\ntwo\nthree\n")
    put("fuzz_setting", "no-line-end", b"NoBuzz")
    put("fuzz_setting", "long-line", b"x" * 120 + b"\r\nnext\r\n")
    put("fuzz_setting", "eof-mark", b"\r\n\x1aVGA\r\n")


def window_settings():
    put("fuzz_window_settings", "all", b'size = 1280x960\nfullscreen = yes\nmute = no\nscaling = integer\nrenderer = accelerated\n')
    put("fuzz_window_settings", "odd", b'# c\n\n size=800 x 600 \r\nmute = maybe\nvolume = 3\n')


def solver_records():
    with open(os.path.join(ROOT, "docs", "record-256.game"), "rb") as f:
        put("fuzz_solve_record", "game-256", f.read())
    put("fuzz_solve_record", "escape", b'\x1b[2J,3 spare\r\n')
    put("fuzz_solve_record", "shared-link", b'6,4 2 6,4\n11,4 2 7,4\n')
    put("fuzz_solve_record", "short", b'# a short game\n6,4 2 6,4\n\n3,7 2 3,7  # comment\n')


def game_records():
    with open(os.path.join(ROOT, "docs", "record-256.game"), "rb") as f:
        put("fuzz_game_record", "game-256", f.read())
    put("fuzz_game_record", "kept", b"# QUINTA game record, score 2\n# format 1\n# score 2\n"
        b"# date 2027-01-03 23:05:12\n# name ALBERT\n# language fr\n# practice\n"
        b"6,4 2 6,4\n3,7 2 3,7\n4,4 spare\n")
    put("fuzz_game_record", "odd-comments", b"#format 99\n# score -4\n# name \x1b[2J#x\r\n"
        b"# date\n6,4 2 6,4 # after\n")
    put("fuzz_game_record", "bad-line", b"6,4 2 6,4\n6,4 4 6,4\n")


def game_links():
    # Made by quinta-solve --link: two moves, and the first twenty of the 256 game.
    put("fuzz_game_link", "short", b"1e5QcQK")
    put("fuzz_game_link", "twenty", b"1yAq2BcREeU5GdAjGC0yHFybHlHrqUUDgVcZPnFQkvxhHwfgW")
    put("fuzz_game_link", "version", b"2e5QcQK")
    put("fuzz_game_link", "empty", b"")


def scripts():
    put("fuzz_script", "whole", b"# a game\nkey enter\nwait 500\nclick 30 22\nclick 54 22 right\n"
        b"type Albert\nkey esc alt+q ctrl+x shift+tab f1 f12 ctrl+end\nmove 10 10\n"
        b"press both\nrelease\nbreak\nshot one\ntext two\nquit\n")
    put("fuzz_script", "bad-line", b"key enter\njump 3\n")
    put("fuzz_script", "names", b"key up down left right home end pgup pgdn ins del tab space"
        b" backspace\nkey / ? a Z 7\n")


def records():
    pft = data("QUINTA.PFT")
    # Call bytes: record, x/4, y/4, scale x, scale y, colour; then the file.
    put("fuzz_records", "plain", bytes([1, 10, 10, 1, 1, 14]) + pft)
    put("fuzz_records", "enlarged", bytes([1, 12, 13, 6, 5, 0]) + pft)
    put("fuzz_records", "second-record", bytes([2, 0, 0, 1, 2, 8]) + pft + pft)
    put("fuzz_records", "short", bytes([1, 0, 0, 1, 1, 14]) + pft[:700])


def high_scores():
    table = bytearray()
    names = [b"ALBERT", b"Zo\x82", b"", b"X" * 15]
    for i in range(20):
        name = names[i % len(names)]
        entry = bytes([len(name)]) + name.ljust(15, b" ") + struct.pack("<h", 100 - 5 * i)
        table += entry
    put("fuzz_highscores", "full", bytes(table))
    put("fuzz_highscores", "short", bytes(table[:100]))
    put("fuzz_highscores", "long-name-byte", bytes([200]) + bytes(table[1:]))
    put("fuzz_highscores", "empty", b"")


def pictures():
    pcz = data("QUINTA.PCZ")
    for target in ("fuzz_pcz_cga", "fuzz_pcz_vga"):
        put(target, "start-picture", pcz)
        put(target, "no-palette", pcz[:-769])
        put(target, "header-only", pcz[:128])
        # A header that asks for a line longer than the decoder holds.
        wide = bytearray(pcz)
        struct.pack_into("<H", wide, 66, 4000)
        put(target, "wide-line", bytes(wide))
        # Runs that cross the end of a line, a run of nothing, then the palette.
        small = bytearray(pcz[:128]) + bytes([0xC0 | 63, 7] * 1100 + [0xC0, 9]) + b"\x0c" + bytes(768)
        put(target, "runs", bytes(small))


def command_lines():
    for name, line in [("none", b""), ("all", b"/CGA /EGA /VGA /FR /GR /S"), ("help", b"/? /VGA"),
                       ("lower", b"/vga /gr /s"), ("odd", b"/VGA2 /SX  // /")]:
        put("fuzz_cmdline", name, line)


def host_options():
    # Words separated by NUL bytes, as the shell hands them over.
    for name, words in [
            ("headless", [b"--headless", b"--idle-limit", b"500", b"--", b"/VGA"]),
            ("ranges", [b"--speed", b"0.0625", b"--input-gap=60000", b"--scale", b"16"]),
            ("bad", [b"--speed", b"1e-17", b"--idle-limit", b"0"]),
            ("script", [b"--headless", b"--script", b"/dev/zero"]),
            ("replay", [b"--headless", b"--replay", b"/dev/zero"]),
            ("help", [b"--help"])]:
        put("fuzz_options", name, b"\0".join(words))
    put("fuzz_loadscript", "whole", b"key enter\nwait 3600000\nclick 30 22 right\ntype O\n")
    put("fuzz_loadscript", "bad", b"wait 3600001\n\x1b[2J\n")
    # A start directory, a setting name and a file path.
    for name, parts in [("games", [b"\\GAMES", b"X", b"sub\\..\\X.1FO"]),
                        ("special", [b"C:\\", b"FIFO", b"ZERO.1FO"]),
                        ("climb", [b"..\\..", b"\\LOOP", b"C:\\..\\..\\etc\\passwd"])]:
        put("fuzz_dospath", name, b"\0".join(parts))


def main():
    game_records()
    game_links()
    host_options()
    pictures()
    command_lines()
    high_scores()
    settings()
    window_settings()
    scripts()
    records()
    solver_records()


if __name__ == "__main__":
    main()
