#!/usr/bin/env python3
"""Finds the certificate of the bound on the score with an LP solver (glpsol,
Debian's glpk-utils) and writes it to the file named, certificate-256.txt by
default. Nothing trusts this script: quinta-bound checks what it writes.

The LP is the dual of the model in docs/bound.md: a weight y on every cell
free at the start and w on every link, at the least sum, such that every line
L and every free cell c of it have y(c) + w(L's four links) >= 1. Its optimum
(256) came out whole, so the certificate has scale 1. Another solver, or
another version, may find another optimum of the same sum.

  find_certificate.py [OUT]
"""
import os
import re
import subprocess
import sys
import tempfile

SIZE = 18
STEP = [(0, 1), (1, 1), (1, 0), (1, -1)]


def start_cells():
    cells = set()
    for i in range(4):
        cells |= {(7 + i, 4), (4 + i, 7), (10 + i, 7), (4 + i, 10), (10 + i, 10), (7 + i, 13)}
    for j in (1, 2):
        cells |= {(7, 4 + j), (10, 4 + j), (4, 7 + j), (13, 7 + j), (7, 10 + j), (10, 10 + j)}
    for i in range(1, 19, 3):
        cells |= {(i, 1), (i, 16), (1, i), (16, i)}
    return cells | {(4, 4), (4, 13), (13, 4), (13, 13)}


def lines():
    for d, (dc, dr) in enumerate(STEP):
        for c in range(SIZE):
            for r in range(SIZE):
                if 0 <= c + 4 * dc < SIZE and 0 <= r + 4 * dr < SIZE:
                    yield d, [(c + k * dc, r + k * dr) for k in range(5)]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                             "certificate-256.txt")
    occupied = start_cells()
    rows, names = [], set()
    for d, cells in lines():
        links = [f"w{d}_{c}_{r}" for c, r in cells[:4]]
        names.update(links)
        for c, r in cells:
            if (c, r) not in occupied:
                rows.append(f"y{c}_{r} + " + " + ".join(links) + " >= 1")
                names.add(f"y{c}_{r}")
    text = ["Minimize", " obj: " + " + ".join(sorted(names)), "Subject To"]
    text += [f" r{i}: {row}" for i, row in enumerate(rows)] + ["End"]
    with tempfile.TemporaryDirectory() as tmp:
        lp, sol = os.path.join(tmp, "bound.lp"), os.path.join(tmp, "bound.sol")
        with open(lp, "w") as f:
            f.write("\n".join(text) + "\n")
        subprocess.run(["glpsol", "--lp", lp, "-o", sol], check=True, stdout=subprocess.DEVNULL)
        with open(sol) as f:
            found = re.findall(r"^\s*\d+\s+([yw][\d_]+)\s+\S+\s+(\S+)", f.read(), re.M)
    weights = {name: float(value) for name, value in found if float(value) != 0}
    if any(v != 1 for v in weights.values()):
        sys.exit("find_certificate.py: the optimum found is not whole; write it with a scale")
    cells = sorted(tuple(map(int, n[1:].split("_"))) for n in weights if n[0] == "y")
    links = sorted((c, r, d) for d, c, r in (map(int, n[1:].split("_")) for n in weights
                                             if n[0] == "w"))
    lines_out = [
        f"# A bound of {len(cells) + len(links)} on the score (quinta-bound checks it; docs/bound.md",
        f"# says why it holds). Weight 1 on {len(cells)} cells free at the start (those of columns",
        f"# and rows 4..13) and on {len(links)} links, each named by the cell it leaves and its",
        "# direction (0 down, 1 down and right, 2 right, 3 up and right): every line,",
        "# whatever free cell of it takes its new token, weighs at least 1.",
        "scale 1",
    ]
    lines_out += [f"cell {c} {r} 1" for c, r in cells]
    lines_out += [f"link {c} {r} {d} 1" for c, r, d in links]
    with open(out, "w") as f:
        f.write("\n".join(lines_out) + "\n")
    print(f"{out}: {len(cells)} cells and {len(links)} links, sum {len(cells) + len(links)}")


if __name__ == "__main__":
    main()
