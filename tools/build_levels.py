#!/usr/bin/env python3
"""Builds assets/scenes/NAME.json from the text map assets/levels/NAME.txt.

Map format: comment lines start with ';'; 'target N'; optional 'flip', 'slider',
'size X Y'; then 'map' and one line per grid row, the far edge (highest y) first.
Tokens: '.' open cell, '#' no cell, 'N' a cube of number N, '@N' the player's cube.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def parse(path):
    level = {"target": None, "flip": False, "slider": False, "size": None, "rows": []}
    in_map = False
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split(";", 1)[0].rstrip()
        if not line.strip():
            continue
        if in_map:
            level["rows"].append(line.split())
            continue
        words = line.split()
        if words[0] == "target":
            level["target"] = int(words[1])
        elif words[0] == "flip":
            level["flip"] = True
        elif words[0] == "slider":
            level["slider"] = True
        elif words[0] == "size":
            level["size"] = [int(words[1]), int(words[2])]
        elif words[0] == "map":
            in_map = True
        else:
            sys.exit(f"{path}:{number}: unknown line '{raw}'")
    if level["target"] is None:
        sys.exit(f"{path}: no 'target' line")
    return level


def build(path):
    level = parse(path)
    rows = level["rows"]
    height = len(rows)
    objects = [
        {"id": "camera", "name": "Main Camera", "components": [{"type": "Camera", "FieldOfView": 50}]},
    ]
    cells, views = [], []
    max_x = max_y = 0
    for r, row in enumerate(rows):
        y = height - 1 - r
        for x, token in enumerate(row):
            if token == "#":
                continue
            max_x, max_y = max(max_x, x), max(max_y, y)
            cell_id = f"cell_{x}_{y}"
            cells.append({"id": cell_id, "template": "Cell", "name": f"Cell {x},{y}", "position": [x, 0, y]})
            if token.startswith("@"):
                views.append({"template": "StartCube", "name": f"Player {token[1:]}", "position": [x, 0, y],
                              "overrides": {"StartCube": {"Number": int(token[1:])}}})
            elif token != ".":
                views.append({"template": "Cube", "name": f"Cube {token} at {x},{y}", "position": [x, 0, y],
                              "overrides": {"CubeView": {"Number": int(token)}}})
    size = level["size"] or [max_x, max_y]
    scene_data = {"type": "SceneData", "TargetNumber": level["target"], "Size": size, "Camera": {"ref": "camera"},
                  "GridData": {"Cells": [{"ref": c["id"]} for c in cells]}}
    if level["flip"]:
        scene_data["Flip"] = True
    if level["slider"]:
        scene_data["ShowAdSlider"] = True
    objects.append({"id": "scene", "name": "Scene Data", "components": [scene_data]})
    objects.append({"name": "Game", "components": [
        {"type": "Game", "SceneData": {"ref": "scene"}, "Configuration": "configuration"}]})
    objects.append({"template": "Background", "position": [size[0] / 2, -0.3, size[1] / 2]})
    objects += cells + views
    return {"objects": objects}


def main():
    maps = sorted((ROOT / "assets" / "levels").glob("*.txt"))
    for path in maps:
        scene = build(path)
        out = ROOT / "assets" / "scenes" / (path.stem + ".json")
        out.write_text(json.dumps(scene, indent=1) + "\n")
        print(f"{path.relative_to(ROOT)} -> {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
