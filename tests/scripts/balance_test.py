#!/usr/bin/python3
"""scripts/balance, run small on the program of the build tree, and its rules on made-up rows.

  balance_test.py PROGRAM
"""

import csv
import importlib.machinery
import importlib.util
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "scripts", "balance")
DATA = os.path.join(ROOT, "data")
GAME = None

# The columns a designer's spreadsheet reads; a renamed or dropped column breaks it.
COLUMNS = [
    "track", "scene", "level", "bot", "seed", "attempt", "outcome", "stars", "power", "pass_mark", "win_mark",
    "course", "reward", "full_reward", "coins_earned", "level_payout", "cash_before", "cash_after",
    "level_upgrades", "count_upgrades", "next_level_upgrade_price", "next_count_upgrade_price", "upgrades_bought",
    "coins_spent", "game_seconds", "interstitials", "rewarded_requested", "rewarded_offered", "problem",
]


def load_script():
    loader = importlib.machinery.SourceFileLoader("balance", SCRIPT)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("balance", loader))
    loader.exec_module(module)
    return module


def run_balance(out, game, *extra):
    cmd = [SCRIPT, "--game", game, "--out", out, "--seeds", "1", "--jobs", "4", *extra]
    return subprocess.run(cmd, capture_output=True, text=True, timeout=900)


def read_rows(out):
    with open(os.path.join(out, "levels.csv"), newline="") as f:
        reader = csv.DictReader(f)
        return reader.fieldnames, list(reader)


class SmallRun(unittest.TestCase):
    """Two levels of the cycle and of the bomb run, one seed, with the real program."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = os.path.join(cls.tmp.name, "report")
        cls.result = run_balance(cls.out, GAME, "--levels", "2", "--kinds", "Cycle,BombRun")
        if cls.result.returncode == 0:
            cls.columns, cls.rows = read_rows(cls.out)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout + self.result.stderr)

    def test_csv_has_the_columns_and_a_row_for_every_level_bot_and_track(self):
        self.assertEqual(self.columns, COLUMNS)
        seen = {(r["track"], r["level"], r["bot"]) for r in self.rows}
        for track in ("Cycle", "BombRun"):
            for level in ("1", "2"):
                for bot in ("good", "poor"):
                    self.assertIn((track, level, bot), seen)
        for r in self.rows:
            self.assertIn(r["outcome"], ("won", "failed", "missing"))

    def test_the_first_rocket_run_carries_the_course_marks_and_the_table_reward(self):
        with open(os.path.join(DATA, "courses", "course01.json")) as f:
            course = json.load(f)
        eco = load_script().find_component(os.path.join(DATA, "prefabs", "Economy.json"), "EconomyManager")
        first = [r for r in self.rows if r["track"] == "Cycle" and r["level"] == "1" and r["outcome"] != "missing"]
        self.assertTrue(first, "no try of the first cycle level")
        for r in first:
            self.assertEqual(r["scene"], "RocketRun")
            self.assertEqual(r["course"], "course01")
            self.assertEqual(float(r["pass_mark"]), course["minPower"])
            self.assertEqual(float(r["win_mark"]), course["maxPower"])
            self.assertEqual(int(r["full_reward"]), eco["priceTable"][0])
            self.assertRegex(r["power"], r"^-?\d+$")
            self.assertIn(r["stars"], ("0", "1", "2", "3"))
            self.assertEqual(r["cash_before"], "0")
            self.assertEqual(r["next_level_upgrade_price"], str(eco["priceTable"][0]))
        # The bomb run has no course: its rows leave the rocket-run figures empty.
        for r in self.rows:
            if r["track"] == "BombRun" and r["outcome"] != "missing":
                self.assertEqual((r["scene"], r["power"], r["course"]), ("BombRun", "", ""))

    def test_a_won_level_pays_and_its_cash_carries_to_the_next(self):
        good = {(r["track"], r["level"]): r for r in self.rows if r["bot"] == "good" and r["attempt"] == "1"}
        for track in ("Cycle", "BombRun"):
            one, two = good.get((track, "1")), good.get((track, "2"))
            if not one or one["outcome"] != "won" or not two or two["outcome"] == "missing":
                continue
            self.assertGreater(int(one["level_payout"]), 0)
            self.assertEqual(two["cash_before"], one["cash_after"])

    def test_the_page_is_one_self_contained_file_with_its_plots(self):
        with open(os.path.join(self.out, "report.html")) as f:
            page = f.read()
        self.assertIn("Where the curves break", page)
        self.assertGreaterEqual(page.count("<svg"), 5)
        # Nothing the browser would fetch: no scripts, style sheets, images or frames from elsewhere.
        self.assertIsNone(re.search(r"<(script|link|img|iframe)\b", page))
        self.assertEqual(re.findall(r"(?:src|href)=\"(?!#)[^\"]*\"", page), [])
        self.assertIsNone(re.search(r"url\((?!#)", page))


class BrokenProgram(unittest.TestCase):
    """A program that gives no level still leaves a report, with every level missing."""

    def test_levels_without_data_show_as_missing(self):
        with tempfile.TemporaryDirectory() as tmp:
            fake = os.path.join(tmp, "game")
            with open(fake, "w") as f:
                f.write("#!/bin/sh\necho 'swarmgate: no game here' >&2\nexit 1\n")
            os.chmod(fake, os.stat(fake).st_mode | stat.S_IXUSR)
            out = os.path.join(tmp, "report")
            r = run_balance(out, fake, "--levels", "3", "--kinds", "Cycle,PlaneLevel")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            columns, rows = read_rows(out)
            self.assertEqual(columns, COLUMNS)
            self.assertEqual(len(rows), 2 * 3 * 2)
            self.assertTrue(all(row["outcome"] == "missing" for row in rows))
            self.assertTrue(any("no game here" in row["problem"] for row in rows))
            self.assertTrue(os.path.exists(os.path.join(out, "report.html")))


class ProgramWithoutLevelEnds(unittest.TestCase):
    """A program that prints no level-end lines still gives outcomes, coins and seconds."""

    def test_outcomes_come_from_the_level_start_counters(self):
        with tempfile.TemporaryDirectory() as tmp:
            wrapper = os.path.join(tmp, "game")
            with open(wrapper, "w") as f:
                f.write(f"#!/bin/sh\n'{GAME}' \"$@\" | grep -v '^level-end'\n")
            os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IXUSR)
            out = os.path.join(tmp, "report")
            r = run_balance(out, wrapper, "--levels", "1", "--kinds", "Cycle")
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            _, rows = read_rows(out)
            good = [row for row in rows if row["bot"] == "good"]
            self.assertEqual([row["outcome"] in ("won", "failed") for row in good], [True])
            self.assertEqual(good[0]["power"], "")
            self.assertNotEqual(good[0]["coins_earned"], "")
            self.assertGreater(float(good[0]["game_seconds"]), 0)
            # Without the game's figures the marks and the full reward come from the data files.
            self.assertEqual(good[0]["course"], "course01")
            self.assertNotEqual(good[0]["win_mark"], "")
            self.assertNotEqual(good[0]["full_reward"], "")


def row(track, level, bot, outcome, seed=1, attempt=1, **fields):
    r = {c: "" for c in COLUMNS}
    r.update(track=track, level=level, bot=bot, outcome=outcome, seed=seed, attempt=attempt, scene="RocketRun",
             level_payout="1")
    r.update({k: str(v) for k, v in fields.items()})
    return r


class Rules(unittest.TestCase):
    """The table of breaks on rows made up to hit each rule once."""

    @classmethod
    def setUpClass(cls):
        cls.b = load_script()
        cls.data = cls.b.GameData(DATA)
        cls.data.prices = [100, 200, 300]

    def found(self, rows, levels, missing=False):
        lv = self.b.Levels(rows, ["Cycle"], levels)
        return [(rule, levels) for rule, _, levels, _ in self.b.breaks(lv, self.data) if missing or rule != "no data"]

    def test_the_good_bot_failing_more_than_one_in_ten(self):
        rows = [row("Cycle", 1, "good", "won", seed=s) for s in range(10)]
        rows += [row("Cycle", 2, "good", "failed", seed=0)] + [row("Cycle", 2, "good", "won", seed=s) for s in range(9)]
        rows += [row("Cycle", 3, "good", "failed", seed=s) for s in range(2)]
        rows += [row("Cycle", 3, "good", "won", seed=s) for s in range(8)]
        self.assertEqual(self.found(rows, 3), [("too hard", "3")])

    def test_the_poor_bot_winning_from_level_five_on_merged_into_one_range(self):
        rows = [row("Cycle", level, "poor", "won") for level in (4, 6, 7)]
        self.assertEqual(self.found(rows, 7), [("too easy", "6–7")])

    def test_levels_without_a_result_named_per_bot_as_ranges(self):
        rows = [row("Cycle", level, "good", "won") for level in (1, 2, 3, 6)]
        rows += [row("Cycle", level, "poor", "failed") for level in (2, 3, 5)]
        self.assertEqual(self.found(rows, 6, missing=True), [("no data", "4–5"), ("no data", "1, 4, 6")])

    def test_a_full_reward_that_drops_and_a_win_that_pays_nothing(self):
        rows = [row("Cycle", 1, "good", "won", full_reward=300, level_payout=300),
                row("Cycle", 2, "good", "won", full_reward=150, level_payout=0)]
        self.assertEqual(sorted(self.found(rows, 2)), [("stingy", "1 → 2"), ("stingy", "2")])

    def test_an_upgrade_out_of_reach_for_more_than_five_levels(self):
        def streak(n):
            # Cash 50 against a first level upgrade of 100; a base level in between keeps the streak.
            rows = []
            for level in range(1, n + 1):
                r = row("Cycle", level, "good", "won", cash_before=50, level_upgrades=0, count_upgrades=9,
                        level_payout=1)
                if level == 3:
                    r["scene"] = "BaseLevel"
                rows.append(r)
            rows.append(row("Cycle", n + 1, "good", "won", cash_before=10**6, level_upgrades=0, count_upgrades=0,
                            level_payout=1))
            return self.found(rows, n + 1)

        self.assertEqual(streak(5), [])
        found = streak(6)
        self.assertIn(("stingy", "1–6"), found)
        self.assertEqual(len(found), 2, found)  # the level upgrade, and the count upgrade at 9 bought


if __name__ == "__main__":
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("balance_test: skipped, Debian's python3-matplotlib is not installed (scripts/setup installs it)")
        sys.exit(77)
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    GAME = sys.argv.pop(1)
    unittest.main(verbosity=2)
