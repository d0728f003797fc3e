#!/usr/bin/env python3
"""Fails on any symbol a layer's code calls against the layers' direction.

  check-symbols.py --cxx COMPILER [--library LAYER FILE]... [--uses FILE DEP]...
                   [--only FILE]...
  check-symbols.py --exports LIST ARCHIVE...

Every FILE (a layer's static library, or a module) is given with its layer;
the layers a layer may use are those of scripts/check-layers.py. An undefined
symbol of a FILE must be defined by its own layer or one it may use, by the C
and C++ runtime, or by a library the FILE itself depends on (--uses, e.g. SDL
for the window's module): a declaration written in place of an include shows
here. The program calls no clock, thread or file function of the runtime (its
only clock is the machine's, its files the platform's DOS), and util holds no
writable state, which would be a channel between the layers that use it.
With --only, the FILEs named are checked (every FILE still says who defines what).
With --exports, writes the linker's dynamic list of every global symbol the
ARCHIVEs define: what the game gives its window module.
"""

import argparse
import concurrent.futures
import importlib.util
import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.realpath(__file__))
found = importlib.util.spec_from_file_location("check_layers", os.path.join(here, "check-layers.py"))
layers = importlib.util.module_from_spec(found)
found.loader.exec_module(layers)

DEFINED = set("ABCDGRSTVWiu")
UNDEFINED = set("Uvw")
# Made by the linker, the sanitizers and the fuzzer's coverage, not by a library.
TOOLCHAIN = re.compile(r"^(_GLOBAL_OFFSET_TABLE_|__dso_handle|_DYNAMIC|__ehdr_start|__start_|__stop_"
                       r"|__tls_get_addr$|__(asan|ubsan|tsan|lsan|msan|sanitizer|sancov)_)")
RUNTIME = ["libstdc++.so.6", "libc.so.6", "libm.so.6", "libgcc_s.so.1", "libgcc.a",
           "libc_nonshared.a"]

# What the program never calls in the runtime, by the routine's plain name (a
# checked or 64-bit form counts as the routine itself).
PROGRAM_C = re.compile(
    r"^(time|clock|clock_gettime|clock_getres|gettimeofday|ftime|times|localtime|localtime_r|gmtime"
    r"|gmtime_r|mktime|timegm|difftime|nanosleep|clock_nanosleep|sleep|usleep|timespec_get"
    r"|pthread_\w+|thrd_\w+|mtx_\w+|cnd_\w+|tss_\w+|call_once"
    r"|open|openat|creat|close|read|write|pread|pwrite|lseek|stat|fstat|lstat|fstatat|access"
    r"|unlink|remove|rename|mkdir|rmdir|opendir|readdir|closedir|chdir|getcwd|realpath|fsync"
    r"|fopen|fdopen|freopen|fclose|fread|fwrite|fgets|fputs|fgetc|fputc|getc|putc|fprintf|vfprintf"
    r"|fscanf|fseek|fseeko|ftell|ftello|fflush|tmpfile|mkstemp|mkdtemp|stdin|stdout|stderr)$")
PROGRAM_CXX = re.compile(
    r"^std::(chrono::|this_thread::|thread|jthread|mutex|recursive_mutex|timed_mutex|shared_mutex"
    r"|condition_variable|__future_base|future_category|stop_token|filesystem::|__filesystem::"
    r"|basic_[io]?fstream|basic_filebuf|__basic_file|cin\b|cout\b|cerr\b|clog\b)"
    r"|^std::__cxx11::basic_[io]?fstream|^std::__cxx11::basic_filebuf")


def plain(name):
    name = re.sub(r"^__(isoc\d+_)?", "", name)
    return re.sub(r"(64)?(_chk|_2)?$", "", name)


def nm(path, dynamic=False):
    """{member: (defined, undefined)} of an archive or a shared object, mangled."""
    args = ["nm", "-A", "-P"] + (["-D"] if dynamic else []) + [path]
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 0 and not run.stdout:
        sys.exit(f"check-symbols: nm {path}: {run.stderr.strip()}")
    members = {}
    for line in run.stdout.splitlines():
        where, _, rest = line.rpartition(": ")
        fields = rest.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0].split("@")[0], fields[1]
        defined, undefined = members.setdefault(where, (set(), set()))
        if kind in DEFINED:
            defined.add(name)
        elif kind in UNDEFINED:
            undefined.add((name, kind))
    return members, run.stdout


def is_shared(path):
    with open(path, "rb") as f:
        head = f.read(18)
    return head[:4] == b"\x7fELF" and head[16] == 3  # ET_DYN


def demangle(names):
    run = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return dict(zip(names, run.stdout.splitlines())) if run.returncode == 0 else {n: n for n in names}


def member_name(where, path):
    # nm -A names an archive's member "lib.a[obj.o]" (or "lib.a:obj.o").
    m = re.match(r"^(.*?)[\[:]([^\]]*)\]?$", where)
    return (f"{os.path.basename(path)}({m.group(2)})" if m and m.group(1) == path
            else os.path.basename(path))


def writable_state(path, listing):
    """Writable data that a util archive defines, mangled names."""
    names = []
    for line in listing.splitlines():
        fields = line.rpartition(": ")[2].split()
        # What a function keeps to itself (a counter, a table: _ZZ, and its
        # guard) is no channel; nor is what the compiler names for itself.
        if len(fields) >= 2 and fields[1] in "BbDdGgSsu" and "." not in fields[0] \
                and not fields[0].startswith(("_ZZ", "_ZGVZ", "__unnamed_")) \
                and not TOOLCHAIN.match(fields[0]):
            names.append(fields[0])
    return names


def write_exports(out, archives):
    names = set()
    for path in archives:
        for defined, _ in nm(path)[0].values():
            names |= defined
    text = "{\n" + "".join(f"  {n};\n" for n in sorted(names)
                           if "." not in n and not TOOLCHAIN.match(n)) + "};\n"
    old = open(out).read() if os.path.exists(out) else None
    if text != old:
        with open(out + ".new", "w") as f:
            f.write(text)
        os.replace(out + ".new", out)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--cxx")
    parser.add_argument("--exports", metavar="LIST")
    parser.add_argument("archives", nargs="*")
    parser.add_argument("--library", nargs=2, action="append", default=[], metavar=("LAYER", "FILE"))
    parser.add_argument("--uses", nargs=2, action="append", default=[], metavar=("FILE", "DEP"))
    parser.add_argument("--only", action="append", default=[])
    args = parser.parse_args()
    if args.exports:
        return write_exports(args.exports, args.archives)
    if not args.cxx:
        parser.error("--cxx is needed")

    files = [(layer, os.path.realpath(path)) for layer, path in args.library]
    for layer, path in files:
        if layer not in layers.SEES or layers.SEES[layer] is None:
            sys.exit(f"check-symbols: {layer} is no layer of check-layers.py that is held")
    uses = {}
    for path, dep in args.uses:
        uses.setdefault(os.path.realpath(path), []).append(os.path.realpath(dep))

    runtime = []
    for lib in RUNTIME:
        found = subprocess.run([args.cxx, f"-print-file-name={lib}"], capture_output=True,
                               text=True).stdout.strip()
        if os.path.isabs(found) and os.path.exists(found):
            runtime.append(os.path.realpath(found))
    deps = sorted({d for ds in uses.values() for d in ds})
    with concurrent.futures.ThreadPoolExecutor(6) as pool:
        tables = dict(zip(
            [p for _, p in files] + runtime + deps,
            pool.map(lambda p: nm(p, p.endswith(".so") or ".so." in p or is_shared(p)),
                     [p for _, p in files] + runtime + deps)))

    def defined_by(path):
        return set().union(*(d for d, _ in tables[path][0].values()))

    owners = {}
    for layer, path in files:
        for name in defined_by(path):
            owners.setdefault(name, set()).add(layer)
    in_runtime = set().union(*(defined_by(p) for p in runtime))

    only = {os.path.realpath(p) for p in args.only}
    problems, names = [], set()
    for layer, path in files:
        if only and path not in only:
            continue
        may = ({layers.layer_of(f) for f in layers.SEES[layer]} & {lay for lay, _ in files}) \
            | {layer}
        own = set().union(*(defined_by(p) for lay, p in files if lay == layer and p == path))
        theirs = set().union(*(defined_by(d) for d in uses.get(path, [])))
        members, listing = tables[path]
        for where, (_, undefined) in sorted(members.items()):
            for name, kind in sorted(undefined):
                if name in own or TOOLCHAIN.match(name):
                    continue
                by = owners.get(name, set())
                if by & may:
                    continue
                if by:
                    problems.append((member_name(where, path), name,
                                     f"a symbol of {' '.join(sorted(by))}: {layer} may use only "
                                     + " ".join(sorted(may - {layer}))))
                elif name in in_runtime:
                    if layer == "program":
                        problems.append((member_name(where, path), name, None))
                elif name in theirs or kind != "U":
                    continue  # its own dependency's, or weak and never needed
                else:
                    problems.append((member_name(where, path), name,
                                     f"which neither {layer}, a layer it may use, the C and C++ "
                                     "runtime nor its own dependencies define"))
        if layer == "util":
            for name in writable_state(path, listing):
                problems.append((os.path.basename(path), name, "writable state of util, "
                                 "which every layer sees: a channel between the layers"))
        names.update(n for _, n, _ in problems)

    readable = demangle(sorted(names))
    out = []
    for where, name, why in problems:
        shown = readable.get(name, name)
        if why is None:
            base = shown.split("(")[0]
            if not (PROGRAM_C.match(plain(name)) or PROGRAM_CXX.match(base)):
                continue
            why = ("of the C or C++ library: the program's only clock is the machine's, and it "
                   "runs no thread and opens no file but through the platform's services")
        out.append(f"{where}: uses {shown}, {why}")
    for line in dict.fromkeys(out):
        print(line, file=sys.stderr)
    return 1 if out else 0


if __name__ == "__main__":
    sys.exit(main())
