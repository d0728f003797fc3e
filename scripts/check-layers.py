#!/usr/bin/env python3
"""Fails on any file of src/ that depends on a header against the layers' direction.

  check-layers.py SRC_DIR COMPILE_COMMANDS.json [SOURCE...]

Asks the compiler of every entry (or only those of the SOURCEs named) for the
headers its file really reads (-MM, with the tree's own include roots), so no
spelling of an include passes: `../` paths, angle brackets, a header that
includes another. Arrows: program -> platform -> machine -> util; hosts see
host, machine and util; the rules engine stands alone; the solver sees the
engine and util; src/app sees everything. The program also never binds the
platform (platform/platform.h) and reads no clock of the system: no file it
reads includes a time header. Within a layer too the rooms are one-way: no
two folders of src/ read each other, directly or round a longer loop.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

PROGRAM = {"game", "presentation", "display", "library", "mouse", "settings"}
SEES = {
    "util": {"util"},
    "machine": {"machine", "fonts", "util"},
    "platform": {"platform", "machine", "fonts", "util"},
    "program": PROGRAM | {"platform", "engine", "fonts", "shapes"},
    "host": {"host", "machine", "util", "shapes"},
    "engine": {"engine"},
    "solver": {"solver", "engine", "util"},
    "app": None,  # everything
}
TIME_HEADER = re.compile(r'^\s*#\s*include\s*[<"](chrono|ctime|time\.h|sys/time\.h)[>"]')


def layer_of(folder):
    return "program" if folder in PROGRAM else folder


def dependency_command(entry):
    """The entry's compile command, asked for its headers instead of an object."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD"):
            continue
        out.append(a)
    return out + ["-MM"]


def headers(entry):
    run = subprocess.run(dependency_command(entry), cwd=entry["directory"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None, run.stderr
    rule = run.stdout.replace("\\\n", " ")
    files = rule.split(":", 1)[1].split()
    return [os.path.realpath(os.path.join(entry["directory"], f)) for f in files], ""


def time_includes(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [(n, m.group(1)) for n, line in enumerate(f, 1)
                    if (m := TIME_HEADER.match(line))]
    except OSError:
        return []


def folder_loops(reads):
    """The groups of folders that read one another (Tarjan's strongly connected
    components of more than one folder), each with a file of every arrow."""
    index, low, stack, on, loops = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(reads.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                loops.append(sorted(group))

    for v in sorted(reads):
        if v not in index:
            visit(v)
    out = []
    for group in loops:
        arrows = [f"{a} -> {b} ({reads[a][b]})" for a in group for b in sorted(reads[a])
                  if b in group]
        out.append("src/" + ", src/".join(group) + " read each other: " + "; ".join(arrows))
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    src = os.path.realpath(sys.argv[1])
    with open(sys.argv[2]) as f:
        entries = json.load(f)
    only = {os.path.realpath(p) for p in sys.argv[3:]}
    work = []
    for e in entries:
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if os.path.relpath(path, src).startswith(".."):
            continue  # tests, benchmarks and fuzz targets see all of src/
        if only and path not in only:
            continue
        work.append((e, path))
    if only and not work:
        print("check-layers: none of the files named is in " + sys.argv[2], file=sys.stderr)
        return 64

    problems = []
    reads = {}  # folder -> folder it reads -> the first file that does
    jobs = min(6, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for (e, path), (deps, error) in zip(work, pool.map(lambda w: headers(w[0]), work)):
            name = os.path.relpath(path, os.path.dirname(src))
            folder = os.path.relpath(path, src).split(os.sep)[0]
            layer = layer_of(folder)
            if layer not in SEES:
                problems.append(f"{name}: a folder that no layer owns (add it to {sys.argv[0]})")
                continue
            if deps is None:
                problems.append(f"{name}: the compiler could not list its headers:\n{error}")
                continue
            sees = SEES[layer]
            read = [path]
            for d in deps:
                rel = os.path.relpath(d, src)
                if rel.startswith(".."):
                    continue  # the system's and other libraries' headers
                read.append(d)
                dep_folder = rel.split(os.sep)[0]
                if dep_folder != folder and os.sep in rel:
                    reads.setdefault(folder, {}).setdefault(dep_folder, name)
                if sees is not None and dep_folder not in sees:
                    problems.append(f"{name}: reads src/{rel}: {layer} may use only "
                                    + " ".join(sorted(sees)))
                elif layer == "program" and rel == os.path.join("platform", "platform.h"):
                    problems.append(f"{name}: reads src/{rel}: the program never binds the platform")
            if layer == "program":
                for r in dict.fromkeys(read):
                    for line, header in time_includes(r):
                        problems.append(f"{name}: reads src/{os.path.relpath(r, src)}:{line}, "
                                        f"which includes <{header}>: the program reads no clock "
                                        "but the machine's")
    problems += folder_loops(reads)
    for p in dict.fromkeys(problems):
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
