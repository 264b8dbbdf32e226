#!/usr/bin/python3
"""scripts/format-data: the shipped data is in its layout, and the layout keeps every value."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "format-data")
loader = importlib.machinery.SourceFileLoader("format_data", SCRIPT)
spec = importlib.util.spec_from_loader("format_data", loader)
fmt = importlib.util.module_from_spec(spec)
loader.exec_module(fmt)


class FormatData(unittest.TestCase):
    def read(self, path):
        with open(path) as f:
            return f.read()

    def test_shipped_data_is_in_the_layout(self):
        run = subprocess.run([SCRIPT, "--check"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_layouts(self):
        cases = [
            # short vectors and small objects stay on one line
            ('{"a":[1,2,3],"b":{"x":1}}', '{"a": [1, 2, 3], "b": {"x": 1}}\n'),
            # the digits a designer wrote are kept
            ('{"v":[0.10,1e-05,1.50,-0,20000000000]}', '{"v": [0.10, 1e-05, 1.50, -0, 20000000000]}\n'),
            # texts keep their characters
            ('{"t":"caf\\u00e9 \\"x\\""}', '{"t": "café \\"x\\""}\n'),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(fmt.formatted(text), want)

    def test_a_long_list_of_numbers_fills_its_lines(self):
        out = fmt.formatted('{"n": [%s]}' % ", ".join(str(i) for i in range(200)))
        lines = out.splitlines()
        self.assertTrue(all(len(l) <= fmt.WIDTH for l in lines))
        self.assertLess(len(lines), 20)
        self.assertEqual(fmt.parse(out), fmt.parse('{"n": [%s]}' % ",".join(str(i) for i in range(200))))

    def test_bad_files_are_named_and_left_alone(self):
        with tempfile.TemporaryDirectory() as d:
            dup = os.path.join(d, "dup.json")
            bad = os.path.join(d, "bad.json")
            for path, text in ((dup, '{"a": 1, "a": 2}'), (bad, '{"a": ')):
                with open(path, "w") as f:
                    f.write(text)
            run = subprocess.run([SCRIPT, dup, bad], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn('dup.json: key "a" is written twice', run.stderr)
            self.assertIn("bad.json:1:", run.stderr)
            self.assertEqual(self.read(dup), '{"a": 1, "a": 2}')

    def test_check_names_the_file_and_changes_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "loose.json")
            with open(path, "w") as f:
                f.write('{\n"a":   [1,\n2]}')
            run = subprocess.run([SCRIPT, "--check", path], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("loose.json: not in the data layout", run.stderr)
            self.assertEqual(self.read(path), '{\n"a":   [1,\n2]}')


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
