#!/usr/bin/env python3
"""tools/skin_figures.py measures what it says: CIEDE2000 against Sharma, Wu and Dalal's
published pairs, contrast ratios at their known ends, the colour-vision simulations against
figures measured apart from it, a --check that fails on a skin short of the promise, and a
README table that is the tool's own."""

import os
import subprocess
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "skin_figures.py")
sys.path.insert(0, os.path.dirname(TOOL))
import skin_figures  # noqa: E402


class Ciede2000(unittest.TestCase):
    # Sharma, Wu and Dalal (2005), table 1: the pairs that trip the usual mistakes (the hue
    # mean across 0 degrees, a grey against a colour, the blue region's rotation term).
    PAIRS = [
        ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
        ((50.0, 3.1571, -77.2803), (50.0, 0.0, -82.7485), 2.8615),
        ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
        ((50.0, -1.0, 2.0), (50.0, 0.0, 0.0), 2.3669),
        ((50.0, 2.49, -0.001), (50.0, -2.49, 0.0009), 7.1792),
        ((50.0, 2.49, -0.001), (50.0, -2.49, 0.0011), 7.2195),
        ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
        ((50.0, 2.5, 0.0), (56.0, -27.0, -3.0), 31.9030),
        ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
        ((22.7233, 20.0904, -46.6940), (23.0331, 14.9730, -42.5619), 2.0373),
        ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082),
    ]

    def test_published_pairs(self):
        for lab1, lab2, expected in self.PAIRS:
            with self.subTest(lab1=lab1, lab2=lab2):
                self.assertAlmostEqual(skin_figures.ciede2000(lab1, lab2), expected, places=4)


class Contrast(unittest.TestCase):
    def test_known_ratios(self):
        cases = [("#FFFFFF", "#000000", 21.0), ("#000000", "#FFFFFF", 21.0), ("#777777", "#777777", 1.0),
                 ("#767676", "#FFFFFF", 4.54)]
        for a, b, expected in cases:
            with self.subTest(a=a, b=b):
                ratio = skin_figures.contrast(skin_figures.parse_hex(a), skin_figures.parse_hex(b))
                self.assertAlmostEqual(ratio, expected, places=2)


class Simulations(unittest.TestCase):
    def test_each_matrix_keeps_white_and_black(self):
        # Machado's matrices are normalised so a grey stays that grey.
        for vision in skin_figures.SIMULATIONS:
            with self.subTest(vision=vision):
                for c in skin_figures.simulate((1.0, 1.0, 1.0), vision):
                    self.assertAlmostEqual(c, 1.0, places=3)
                self.assertEqual(skin_figures.simulate((0.0, 0.0, 0.0), vision), (0.0, 0.0, 0.0))

    def test_red_and_green_meet_under_deuteranopia_only(self):
        red, green = skin_figures.parse_hex("#D03030"), skin_figures.parse_hex("#30A030")
        self.assertGreater(skin_figures.delta(red, green, "full"), 40.0)
        self.assertLess(skin_figures.delta(red, green, "deuteranopia"), 15.0)
        self.assertGreater(skin_figures.delta(red, green, "tritanopia"), 40.0)

    def test_the_least_deuteranopia_figures_measured_before(self):
        # Measured on the shipped palettes when they were first looked at with these eyes.
        skins = dict(skin_figures.shipped_skins(os.path.join(ROOT, "assets")))
        for name, expected in [("skins/ember", 1.4), ("skins/dusk", 2.1), ("skins/graphite", 3.0)]:
            with self.subTest(skin=name):
                value, _ = skin_figures.figures(skins[name]["Colors"])["deuteranopia"]
                self.assertAlmostEqual(value, expected, delta=0.05)


class Check(unittest.TestCase):
    def run_tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)

    def test_a_skin_short_of_the_promise_fails_naming_each_miss(self):
        done = self.run_tool("--check", "skins/ember")
        self.assertEqual(done.returncode, 1)
        self.assertIn("deuteranopia", done.stderr)
        self.assertIn("on its cube", done.stderr)
        self.assertIn("on cell colour", done.stderr)

    def test_an_unknown_skin_fails(self):
        self.assertEqual(self.run_tool("--check", "skins/none").returncode, 1)

    def test_the_readme_shows_the_tools_table(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        table = self.run_tool("--markdown").stdout.strip()
        self.assertIn(table, readme, "README's skin table is stale: paste tools/skin_figures.py --markdown")


if __name__ == "__main__":
    unittest.main()
