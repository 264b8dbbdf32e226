#!/usr/bin/python3
"""scripts/check-names: finds an old name where it is code or prose, lets kept strings pass."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "check-names")

NAMES = "# a small list\noldManager\nxQ\nwidget code\nsavedPref\ncrate\n"
ALLOWED = "savedPref\tsaved key: the level reached\ncrate\tobject name: a tag\n"


class CheckNames(unittest.TestCase):
    def run_on(self, files, *args):
        """Runs the checker on a tree of the given files; returns (exit code, hit lines)."""
        with tempfile.TemporaryDirectory() as d:
            for rel, text in files.items():
                path = os.path.join(d, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            with open(os.path.join(d, "names.txt"), "w") as f:
                f.write(NAMES)
            with open(os.path.join(d, "allowed.txt"), "w") as f:
                f.write(ALLOWED)
            run = subprocess.run([SCRIPT, "--root", d, "--names", os.path.join(d, "names.txt"),
                                  "--allowed", os.path.join(d, "allowed.txt"), *args],
                                 capture_output=True, text=True)
        return run.returncode, run.stdout.splitlines()

    def test_what_counts_as_a_hit(self):
        cases = [
            # (file, line, the names it must report)
            ("src/a.cpp", "void F(oldManager* g);", ["oldManager"]),
            ("src/a.cpp", "// the xQ link is set by the scene", ["xQ"]),
            ("src/a.cpp", 'Warn("oldManager: missing xQ");', ["oldManager", "xQ"]),
            # whole words, case-sensitive
            ("src/a.cpp", "int xQuery = XQ + xq + my_xQ2;", []),
            # a kept name passes in a string literal and as its saved-key constant only
            ("src/a.cpp", 'prefs.GetInt("savedPref", 0);', []),
            ("src/a.cpp", "prefs.GetInt(keys::savedPref.name, 0);", []),
            ("src/a.cpp", "int savedPref = 3;", ["savedPref"]),
            ("src/a.cpp", 'if (o.CompareTag("crate")) ++crate;', ["crate"]),
            # an English word that was a type name counts in its code forms only
            ("src/a.cpp", "// the widget falls; a widget per row", []),
            ("src/a.cpp", "widget::Start(); Ref<widget> b; class widget {};", ["widget", "widget", "widget"]),
            ("data/x.json", '{"type": "widget", "comment": "a widget run"}', ["widget"]),
            ("tests/a.cpp", 'Json c = {{"type", "widget"}}; o.CompareTag("widget");', ["widget"]),
            # in data a key is a field name, never a kept string; a value may be one
            ("data/x.json", '{"name": "crate", "savedPref": 2}', ["savedPref"]),
            ("data/x.json", '{"Row/crate": {"active": false}, "crate": 1}', ["crate"]),
            # a kept name quoted inside a raw string still passes
            ("src/a.cpp", 'Json::parse(R"({"name": "B0", "tag": "crate"})");', []),
            # docs: kept names pass in code spans, old names do not
            ("docs/x.md", "The saved `savedPref` and `xQ`, the link.", ["xQ"]),
        ]
        for rel, line, want in cases:
            with self.subTest(line=line):
                code, out = self.run_on({rel: "first line\n" + line + "\n"})
                self.assertEqual(out, [f"{rel}:2: {n}" for n in want])
                self.assertEqual(code, 1 if want else 0)

    def test_the_keys_file_may_name_its_constants_after_their_keys(self):
        code, out = self.run_on({"src/session/prefs_keys.h": 'inline constexpr IntKey savedPref{"savedPref", 0};\n',
                                 "src/session/other.h": 'inline constexpr IntKey savedPref{"savedPref", 0};\n'})
        self.assertEqual((code, out), (1, ["src/session/other.h:1: savedPref"]))

    def test_paths_limit_the_scan_to_the_folders_and_files_named(self):
        files = {"src/a/x.cpp": "xQ\n", "src/b/y.cpp": "xQ\n", "tests/z.cpp": "xQ\n", "tools/w.cpp": "xQ\n"}
        self.assertEqual(self.run_on(files)[1], ["src/a/x.cpp:1: xQ", "src/b/y.cpp:1: xQ", "tests/z.cpp:1: xQ"])
        self.assertEqual(self.run_on(files, "src/b", "tests/z.cpp")[1], ["src/b/y.cpp:1: xQ", "tests/z.cpp:1: xQ"])

    def test_shipped_lists_are_well_formed(self):
        # every kept name is an old name, and nothing is both a plain old name and code-only
        with open(os.path.join(ROOT, "scripts", "old-names.txt")) as f:
            entries = [l.split("#", 1)[0].split() for l in f]
        names = [e[0] for e in entries if e]
        self.assertEqual(len(names), len(set(names)), "a name is listed twice")
        with open(os.path.join(ROOT, "scripts", "old-names-allowed.txt")) as f:
            allowed = [l.split("\t")[0] for l in f if l.strip() and not l.startswith("#")]
        self.assertEqual(sorted(set(allowed) - set(names)), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
