#!/usr/bin/env python3
"""Makes po/tandrel.pot, the template translators start from, out of every text the game shows.

The texts are the English words of:
  - the data files: a Text's "Value", a Button's "Label" and a level's "Lesson" in
    assets/scenes and assets/templates, and a skin's "Name" in assets/skins (a text in a
    data file that holds a digit is a stand-in the code writes over, and is left out);
  - the code: every Tr("...") and TrCount("...", "...", n) in src/, literally.

  tools/i18n.py            write po/tandrel.pot
  tools/i18n.py --check    exit 1, naming what changed, when po/tandrel.pot is stale

xgettext reads no JSON, so this is the one extractor of both; its output is what xgettext
would write for the same texts (msgmerge takes it as such).
"""

import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEMPLATE = os.path.join(ROOT, "po", "tandrel.pot")

# (component type, field) whose text the player reads.
FIELDS = {("Text", "Value"), ("Button", "Label"), ("SceneData", "Lesson")}
CODE_TEXT = re.compile(r'\bTr\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
CODE_COUNTED = re.compile(r'\bTrCount\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)"')
PLACEHOLDER = re.compile(r"(?<!\{)\{[^{}]*\}")


def relative(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def data_texts(found):
    def walk(node, where):
        if isinstance(node, dict):
            kind = node.get("type")
            for key, value in node.items():
                if (kind, key) in FIELDS and isinstance(value, str):
                    add(found, value, None, where)
                else:
                    walk(value, where)
        elif isinstance(node, list):
            for item in node:
                walk(item, where)

    for folder in ("scenes", "templates"):
        base = os.path.join(ROOT, "assets", folder)
        for name in sorted(os.listdir(base)):
            if name.endswith(".json"):
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    walk(json.load(f), relative(path))
    base = os.path.join(ROOT, "assets", "skins")
    for name in sorted(os.listdir(base)):
        if name.endswith(".json"):
            path = os.path.join(base, name)
            with open(path, encoding="utf-8") as f:
                skin = json.load(f)
            if isinstance(skin.get("Name"), str):
                add(found, skin["Name"], None, relative(path))


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def code_texts(found):
    for folder, _, names in sorted(os.walk(os.path.join(ROOT, "src"))):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                source = f.read()
            for match in CODE_TEXT.finditer(source):
                add(found, unescape(match.group(1)), None, relative(path), code=True)
            for match in CODE_COUNTED.finditer(source):
                add(found, unescape(match.group(1)), unescape(match.group(2)), relative(path), code=True)


def add(found, text, plural, where, code=False):
    if not text.strip() or not any(c.isalpha() for c in text):
        return
    if not code and any(c.isdigit() for c in text):
        return
    entry = found.setdefault(text, {"plural": plural, "where": []})
    if plural and not entry["plural"]:
        entry["plural"] = plural
    if where not in entry["where"]:
        entry["where"].append(where)


def quote(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    if len(lines) == 1:
        return '"%s"' % escaped
    parts = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    return '""\n' + "\n".join('"%s"' % p for p in parts)


def template():
    found = {}
    data_texts(found)
    code_texts(found)
    out = [
        "# The texts Tandrel shows, for translators. Made by tools/i18n.py: do not edit.",
        "#, fuzzy",
        'msgid ""',
        'msgstr ""',
        '"Project-Id-Version: Tandrel\\n"',
        '"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"',
        '"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"',
        '"Language-Team: LANGUAGE <LL@li.org>\\n"',
        '"Language: \\n"',
        '"MIME-Version: 1.0\\n"',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        '"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"',
        "",
    ]
    for text in sorted(found):
        entry = found[text]
        out.append("#: " + " ".join(entry["where"]))
        if PLACEHOLDER.search(text) or (entry["plural"] and PLACEHOLDER.search(entry["plural"])):
            out.append("#, python-brace-format")
        out.append("msgid " + quote(text))
        if entry["plural"]:
            out.append("msgid_plural " + quote(entry["plural"]))
            out.append('msgstr[0] ""')
            out.append('msgstr[1] ""')
        else:
            out.append('msgstr ""')
        out.append("")
    return "\n".join(out)


def main():
    made = template()
    if "--check" in sys.argv[1:]:
        try:
            with open(TEMPLATE, encoding="utf-8") as f:
                kept = f.read()
        except FileNotFoundError:
            kept = ""
        if kept != made:
            new = set(re.findall(r"^msgid (.*)$", made, re.M)) - set(re.findall(r"^msgid (.*)$", kept, re.M))
            gone = set(re.findall(r"^msgid (.*)$", kept, re.M)) - set(re.findall(r"^msgid (.*)$", made, re.M))
            sys.stderr.write("po/tandrel.pot is stale: run tools/i18n.py\n")
            for text in sorted(new):
                sys.stderr.write("  new:  %s\n" % text)
            for text in sorted(gone):
                sys.stderr.write("  gone: %s\n" % text)
            return 1
        return 0
    os.makedirs(os.path.dirname(TEMPLATE), exist_ok=True)
    with open(TEMPLATE, "w", encoding="utf-8") as f:
        f.write(made)
    return 0


if __name__ == "__main__":
    sys.exit(main())
