#!/usr/bin/env python3
"""The layer scan refuses two folders of src/ that read each other, even round
a loop of three, and lets a one-way pair through."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

SCAN = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-layers.py")
CXX = os.environ.get("CXX", "c++")


def scan(files):
    """Runs the scan on a scratch src/ of FILES (path -> text)."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        entries = []
        for path, text in files.items():
            full = os.path.join(src, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
            if path.endswith(".cpp"):
                entries.append({"directory": tmp, "file": full,
                                "arguments": [CXX, "-I", src, "-c", full, "-o", full + ".o"]})
        commands = os.path.join(tmp, "compile_commands.json")
        with open(commands, "w") as f:
            json.dump(entries, f)
        return subprocess.run([sys.executable, SCAN, src, commands], capture_output=True,
                              text=True)


class Loops(unittest.TestCase):
    def test_one_way_passes(self):
        run = scan({"game/a.h": "", "game/a.cpp": '#include "settings/b.h"\n',
                    "settings/b.h": "", "settings/b.cpp": '#include "settings/b.h"\n'})
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_loops_fail(self):
        cases = {
            "pair": {"game/a.h": "", "game/a.cpp": '#include "presentation/b.h"\n',
                     "presentation/b.h": "", "presentation/b.cpp": '#include "game/a.h"\n'},
            "three": {"game/a.h": "", "game/a.cpp": '#include "display/b.h"\n',
                      "display/b.h": "", "display/b.cpp": '#include "library/c.h"\n',
                      "library/c.h": "", "library/c.cpp": '#include "game/a.h"\n'},
        }
        for name, files in cases.items():
            with self.subTest(name):
                run = scan(files)
                self.assertEqual(run.returncode, 1, run.stderr)
                folders = sorted({p.split("/")[0] for p in files})
                self.assertIn("src/" + ", src/".join(folders) + " read each other", run.stderr)
                self.assertEqual(run.stderr.count("\n"), 1, run.stderr)


if __name__ == "__main__":
    unittest.main()
