#!/usr/bin/env python3
"""Draws the house from the code: the table of src/'s layers in the README's Layout section.

For every folder of src/ it reads what the folder's files include and prints, top layer first,
the folder, the library CMake builds of it and the layers its files include. A folder that includes one above it is an error: the build's
layer check would refuse its link too, but this names the file and the line.

    tools/layout.py            prints the table
    tools/layout.py --check    fails when README.md's table is not the one the code draws
    tools/layout.py --write    puts the table the code draws into README.md
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
README = os.path.join(ROOT, "README.md")
BEGIN = "<!-- layers: drawn by tools/layout.py -->"
END = "<!-- end of layers -->"

# Top first. Each folder may include only those after it; engine/ and ecs/ know nothing of each
# other, and the window's back ends sit over the engine core only.
LAYERS = [
    ("app/tandrel", "`tandrel` (executable)", "the game: window, page and headless hosts"),
    ("app/levels", "`tandrel_level_tool`, `tandrel-levels`", "the level tool: maps, checker, solver, generator"),
    ("app/icons", "`tandrel_icons` (page build)", "the page's icons, drawn at build time"),
    ("shell", "`tandrel_shell`", "composition root: the session every host runs, boot, the level's pipeline"),
    ("systems", "`tandrel_systems`", "the systems of a level's pipeline, one unit each"),
    ("ui", "`tandrel_ui`", "the UI root and its screens"),
    ("services", "`tandrel_services`", "rewarded video, analytics, haptics, density, store review"),
    ("views", "`tandrel_views`", "cube and cell views and their links to entities, pool, hand"),
    ("levels", "`tandrel_levels`", "the level cycle and the loading overlay"),
    ("progress", "`tandrel_progress`", "the player's progress in the preference store"),
    ("model", "`tandrel_model`", "settings, components, rules, solver, the game-state probe"),
    ("store", "`tandrel_store`", "the SQLite preference store"),
    ("engine/backends", "`tandrel_window`", "SDL2 window, input and sound; GLES renderer; ImGui"),
    ("ecs", "`tandrel_ecs`", "the entity-component-system framework"),
    ("engine", "`tandrel_engine`", "the engine core: scene, time, routines, rendering data, widgets"),
]
# What each may include besides itself, by folder.
ALLOWED = {
    "engine": set(),
    "ecs": set(),
    "engine/backends": {"engine"},
    "store": {"engine"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z]+(?:/backends)?)/')


def folder_of(path):
    rel = os.path.relpath(path, SRC).replace(os.sep, "/")
    parts = rel.split("/")
    if parts[0] in ("app",) or (parts[0] == "engine" and len(parts) > 2 and parts[1] == "backends"):
        return "/".join(parts[:2])
    return parts[0]


def allowed(folder):
    if folder in ALLOWED:
        return ALLOWED[folder]
    names = [name for name, _, _ in LAYERS]
    below = set(names[names.index(folder) + 1:])
    # The game's layers stand on the engine core, the ECS and the store, never on the window's
    # back ends, which only the hosts in app/ put together with them.
    if not folder.startswith("app/"):
        below.discard("engine/backends")
    # Only the shell makes the preference store; the rest know the engine's interface to it.
    if folder != "shell" and not folder.startswith("app/"):
        below.discard("store")
    return below


def scan():
    units, uses, faults = {}, {}, []
    known = {name for name, _, _ in LAYERS}
    for top, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(top, name)
            folder = folder_of(path)
            if folder not in known:
                faults.append(f"{os.path.relpath(path, ROOT)}: in no layer of tools/layout.py")
                continue
            units.setdefault(folder, set()).add(os.path.splitext(name)[0])
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    other = m.group(1)
                    if other == "app":
                        other = "app/" + line.split('"')[1].split("/")[1]
                    if other == folder or other not in known:
                        continue
                    uses.setdefault(folder, set()).add(other)
                    if other not in allowed(folder):
                        faults.append(f"{os.path.relpath(path, ROOT)}:{number}: {folder}/ includes {other}/, "
                                      "which is not below it")
    return units, uses, faults


def table(units, uses):
    order = [name for name, _, _ in LAYERS]
    lines = [BEGIN, "", "| folder (top first) | library | what it holds | includes |", "|---|---|---|---|"]
    for name, library, what in LAYERS:
        if name not in units:
            continue
        below = sorted(uses.get(name, ()), key=order.index)
        shown = ", ".join(f"`{b}/`" for b in below) or "nothing of the project"
        lines.append(f"| `{name}/` | {library} | {what} | {shown} |")
    lines += ["", END]
    return "\n".join(lines)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    units, uses, faults = scan()
    for fault in faults:
        print(fault, file=sys.stderr)
    drawn = table(units, uses)
    if mode not in ("--check", "--write"):
        print(drawn)
        return 1 if faults else 0
    text = open(README, encoding="utf-8").read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        print(f"{README}: no table between '{BEGIN}' and '{END}'", file=sys.stderr)
        return 1
    current = text[start:end + len(END)]
    if mode == "--write":
        with open(README, "w", encoding="utf-8") as f:
            f.write(text[:start] + drawn + text[end + len(END):])
        return 1 if faults else 0
    if current != drawn:
        print("README.md's table of layers is not the one the code draws; run tools/layout.py --write",
              file=sys.stderr)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
