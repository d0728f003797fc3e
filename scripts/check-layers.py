#!/usr/bin/env python3
"""Fails on any file of src/ that depends on a header against the layers' direction.

  check-layers.py [--also=FLAGS]... [--elsewhere=FILE]... [--all-built]
                  SRC_DIR COMPILE_COMMANDS.json [SOURCE...]

Asks the compiler of every entry (or only those of the SOURCEs named) for the
headers its file really reads (-MM, with the tree's own include roots), so no
spelling of an include passes: `../` paths, angle brackets, a header that
includes another. Arrows: program -> platform -> machine -> util; hosts see
host, machine and util; the rules engine stands alone; the solver sees the
engine and util; src/app sees everything. The program also never binds the
platform (platform/platform.h) and reads no clock nor threads of the system:
no file it reads includes a time or thread header. Within a layer too the rooms
are one-way: no two folders of src/ read each other, directly or round a longer
loop.

Each --also scans every entry once more with FLAGS added to its command, for
the configurations the tree is not built in (test hooks off, a sanitizer), so
a header read under only one of them is seen. With --all-built, every source
of SRC_DIR must be an entry but the FILEs that another tree builds.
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
THREAD_HEADER = re.compile(r'^\s*#\s*include\s*[<"](thread|mutex|shared_mutex|condition_variable'
                           r'|future|semaphore|latch|barrier|stop_token|pthread\.h|threads\.h)[>"]')
SOURCE = re.compile(r"\.(c|cc|cpp|cxx)$")


def layer_of(folder):
    return "program" if folder in PROGRAM else folder


def dependency_command(entry, also=()):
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
    return out + list(also) + ["-MM"]


def headers(entry, also=()):
    run = subprocess.run(dependency_command(entry, also), cwd=entry["directory"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None, run.stderr
    rule = run.stdout.replace("\\\n", " ")
    files = rule.split(":", 1)[1].split()
    return [os.path.realpath(os.path.join(entry["directory"], f)) for f in files], ""


def clock_includes(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return [(n, m.group(1), "reads no clock but the machine's") if m else
                    (n, t.group(1), "runs on one thread, the machine's")
                    for n, line in enumerate(f, 1)
                    if (m := TIME_HEADER.match(line)) or (t := THREAD_HEADER.match(line))]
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
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    argv = [sys.argv[0]] + [a for a in sys.argv[1:] if not a.startswith("--")]
    variants = [()] + [tuple(shlex.split(o.split("=", 1)[1])) for o in options
                       if o.startswith("--also=")]
    elsewhere = {os.path.realpath(o.split("=", 1)[1]) for o in options
                 if o.startswith("--elsewhere=")}
    if len(argv) < 3 or any(not o.startswith(("--also=", "--elsewhere=", "--all-built"))
                            for o in options):
        print(__doc__.strip(), file=sys.stderr)
        return 64
    src = os.path.realpath(argv[1])
    with open(argv[2]) as f:
        entries = json.load(f)
    only = {os.path.realpath(p) for p in argv[3:]}
    work = []
    for e in entries:
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if os.path.relpath(path, src).startswith(".."):
            continue  # tests, benchmarks and fuzz targets see all of src/
        if only and path not in only:
            continue
        work.append((e, path))
    if only and not work:
        print("check-layers: none of the files named is in " + argv[2], file=sys.stderr)
        return 64

    problems = []
    if "--all-built" in options:
        built = {p for _, p in work}
        for folder, _, files in os.walk(src):
            for f in sorted(files):
                path = os.path.realpath(os.path.join(folder, f))
                if SOURCE.search(f) and path not in built and path not in elsewhere \
                        and (not only or path in only):
                    problems.append(f"{os.path.relpath(path, os.path.dirname(src))}: "
                                    "no target of this tree builds it, nor is it left to another")
    work = [(e, path, also) for e, path in work for also in variants]
    reads = {}  # folder -> folder it reads -> the first file that does
    jobs = min(6, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for (e, path, also), (deps, error) in zip(work, pool.map(lambda w: headers(w[0], w[2]),
                                                               work)):
            name = os.path.relpath(path, os.path.dirname(src))
            if also:
                name += f" (with {' '.join(also)})"
            folder = os.path.relpath(path, src).split(os.sep)[0]
            layer = layer_of(folder)
            if layer not in SEES:
                if also:
                    continue
                problems.append(f"{name}: a folder that no layer owns (add it to {argv[0]})")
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
                    for line, header, rule in clock_includes(r):
                        problems.append(f"{name}: reads src/{os.path.relpath(r, src)}:{line}, "
                                        f"which includes <{header}>: the program {rule}")
    problems += folder_loops(reads)
    # A problem that every configuration shows is named once, as the tree's own.
    shown = {}
    for p in problems:
        shown.setdefault(re.sub(r"^(\S+) \(with [^)]*\)", r"\1", p), p)
    for p in shown.values():
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
