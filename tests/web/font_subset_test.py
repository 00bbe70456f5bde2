#!/usr/bin/python3
"""The page's font subset holds a glyph for every character the game's texts show.

  font_subset_test.py ASSETS_DIR SRC_DIR FULL_FONT.ttf

Against the real texts, and against copies of the assets with a text added: a new text's
character comes with a subset made from it and is missing from one made before it, and a
character the font itself has not (a script of a later translation) fails the check.
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "web" / "font_subset.py"


def run(mode, assets, src, font, out=None):
    command = [sys.executable, str(TOOL), mode, "--assets", str(assets), "--src", str(src), "--font", str(font)]
    if out:
        command += ["--out", str(out)]
    return subprocess.run(command, capture_output=True, text=True)


def main():
    assets, src, full = (Path(a) for a in sys.argv[1:4])
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        shipped = tmp / "shipped.ttf"
        made = run("subset", assets, src, full, shipped)
        if made.returncode != 0:
            failures.append("the subset of the shipped texts was not made: " + made.stdout + made.stderr)
        elif run("check", assets, src, shipped).returncode != 0:
            failures.append("the shipped texts are not covered: " + run("check", assets, src, shipped).stdout)
        if shipped.exists() and shipped.stat().st_size > full.stat().st_size // 10:
            failures.append(f"the subset is {shipped.stat().st_size} bytes, a tenth of the font at most was expected")

        # (what is added, to which file, whether a subset made afresh covers it)
        cases = [
            ("a lesson line", "levels", "say Make \u03a9 from here", True),
            ("a template's text", "templates", '{"Text": "Ni\u00f1o \u2192 \u00e9t\u00e9"}', True),
            ("a script the font has not", "templates", '{"Text": "\u65e5\u672c"}', False),
        ]
        for name, folder, text, coverable in cases:
            copy = tmp / name.replace(" ", "_") / "assets"
            shutil.copytree(assets, copy)
            if folder == "levels":
                level = sorted((copy / "levels").glob("*.txt"))[0]
                level.write_text(level.read_text(encoding="utf-8") + text + "\n", encoding="utf-8")
            else:
                (copy / folder / "Added.json").write_text(text, encoding="utf-8")
            stale = run("check", copy, src, shipped)
            if stale.returncode == 0:
                failures.append(f"{name}: the subset made before it passed the check")
            fresh = copy.parent / "fresh.ttf"
            run("subset", copy, src, full, fresh)
            checked = run("check", copy, src, fresh)
            if (checked.returncode == 0) != coverable:
                failures.append(f"{name}: the check of a fresh subset said {checked.returncode}: {checked.stdout}")
            if not coverable and "U+65E5" not in checked.stdout:
                failures.append(f"{name}: the check does not name the character: {checked.stdout}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"font subset: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
