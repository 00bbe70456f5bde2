#!/usr/bin/python3
"""The page's interface font, cut down at build time to the characters the game can show.

The full DejaVu Sans Bold is most of the page's data, and nearly all of it is glyphs no text of
ours uses. The characters come from the texts themselves, so a new text in a scene, a template,
the configuration, a level map's `say` line or the code brings its glyphs with it:
  - every string anywhere in the assets' JSON files,
  - the rest of every `say ` line of assets/levels/*.txt,
  - every string literal in src/ (format strings such as "No way to make {0} from here"),
  - and all of printable ASCII, which a number, a typed name or a log line may use.

  font_subset.py subset --assets DIR --src DIR --font FULL.ttf --out SUBSET.ttf
  font_subset.py check  --assets DIR --src DIR --font SUBSET.ttf

`check` lists every text with a character the font has no glyph for (the file and the text)
and exits 1; a character no font of ours has (a new script) fails it as much as a stale subset.
"""
import argparse
import json
import re
import sys
from pathlib import Path

from fontTools import subset as ftsubset
from fontTools.ttLib import TTFont

PRINTABLE_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
# C and C++ string literals, with their escapes; a prefix (u8, L, R) is left outside.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\(x[0-9a-fA-F]{1,2}|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|[0-7]{1,3}|.)")
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'"}


def unescape(literal):
    """The bytes a literal stands for, read as UTF-8 (as the game's strings are)."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(literal):
        out += literal[pos:m.start()].encode("utf-8")
        code = m.group(1)
        if code[0] == "x":
            out.append(int(code[1:], 16))
        elif code[0] in "uU":
            out += chr(int(code[1:], 16)).encode("utf-8")
        elif code[0] in "01234567":
            out.append(int(code, 8) & 0xFF)
        else:
            out += SIMPLE_ESCAPES.get(code, code).encode("utf-8")
        pos = m.end()
    out += literal[pos:].encode("utf-8")
    return out.decode("utf-8", errors="ignore")


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield from json_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)


def shown_texts(assets, src):
    """(where, text) for every text the game may draw."""
    for path in sorted(Path(assets).rglob("*.json")):
        with open(path, encoding="utf-8") as f:
            for text in json_strings(json.load(f)):
                yield str(path), text
    for path in sorted(Path(assets, "levels").glob("*.txt")):
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            stripped = line.strip()
            if stripped.startswith("say "):
                yield f"{path}:{number}", stripped[4:]
    for path in sorted(Path(src).rglob("*")):
        if path.suffix not in (".cpp", ".h", ".hpp", ".inl"):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            for m in LITERAL.finditer(line):
                yield f"{path}:{number}", unescape(m.group(1))


def drawn(text):
    """The characters of a text that need a glyph (line breaks and tabs draw none)."""
    return {c for c in text if c >= " " and c != "\x7f"}


def characters(assets, src):
    chars = set(PRINTABLE_ASCII)
    for _, text in shown_texts(assets, src):
        chars |= drawn(text)
    return chars


def subset(args):
    chars = characters(args.assets, args.src)
    options = ftsubset.Options()
    # ImGui and the label atlas read outlines, advances and the cmap through stb_truetype:
    # hinting programs, kerning and OpenType layout are never read, so none of them is kept.
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM"]
    options.notdef_outline = True
    font = TTFont(args.font)
    subsetter = ftsubset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    font.save(args.out)
    missing = sorted(c for c in chars if ord(c) not in font.getBestCmap())
    print(f"font subset: {len(chars)} characters, {Path(args.out).stat().st_size} bytes"
          + (f"; the font has none of {''.join(missing)!r}" if missing else ""))
    return 0


def check(args):
    cmap = TTFont(args.font).getBestCmap()
    failures = 0
    for where, text in shown_texts(args.assets, args.src):
        missing = sorted(c for c in drawn(text) if ord(c) not in cmap)
        if missing:
            failures += 1
            print(f"{where}: {text!r} has no glyph in {args.font} for "
                  + ", ".join(f"{c!r} (U+{ord(c):04X})" for c in missing))
    if failures:
        print(f"font check: {failures} texts with characters outside the font")
        return 1
    print(f"font check: every text's characters are in {args.font} ({len(cmap)} characters)")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["subset", "check"])
    parser.add_argument("--assets", required=True)
    parser.add_argument("--src", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    if args.mode == "subset":
        if not args.out:
            parser.error("subset needs --out")
        return subset(args)
    return check(args)


if __name__ == "__main__":
    sys.exit(main())
