"""Reads two screenshots of the first level (before and after a drag to the right) and checks
that the player's cube left its cell and painted the cells it crossed.

    check_drag.py CELLS_JSON BEFORE_PPM AFTER_PPM WINDOW_X WINDOW_Y

CELLS_JSON is the line the game prints with --report-cells: each cell's top face in window
pixels. The level: the player's 2 at (0,0) slides right over (1,0) and (2,0) into the 2 at
(3,0); (1,1) is a cell the slide does not touch.
"""

import colorsys
import json
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Header: P6, width, height, maxval, one whitespace byte, then the pixels.
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        start = i
        while not data[i:i + 1].isspace():
            i += 1
        fields.append(data[start:i])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[i + 1:]


class Picture:
    def __init__(self, path, origin):
        self.width, self.height, self.pixels = read_ppm(path)
        self.origin = origin

    def patch(self, at, radius=12):
        """The pixels of a square around a window position, as colours in 0..1."""
        cx, cy = int(round(at[0] + self.origin[0])), int(round(at[1] + self.origin[1]))
        out = []
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if 0 <= x < self.width and 0 <= y < self.height:
                    o = (y * self.width + x) * 3
                    out.append(tuple(v / 255.0 for v in self.pixels[o:o + 3]))
        if not out:
            raise SystemExit(f"position {at} is outside the screenshot")
        return out


class Look:
    """What a cell looks like: how much of it is in a strong colour, which colour that is,
    and its median colour. A digit printed on a cube or a hint arrow drawn over it covers
    part of the square; the share and the medians see past them."""

    def __init__(self, pixels):
        coloured = [p for p in pixels if saturation(p) > 0.35]
        self.share = len(coloured) / len(pixels)
        self.hue = median([hue_degrees(p) for p in coloured]) if coloured else None
        self.median = tuple(median([p[c] for p in pixels]) for c in range(3))

    def __str__(self):
        hue = "none" if self.hue is None else "%.0f" % self.hue
        return "%.0f%% coloured, hue %s, median #%02x%02x%02x" % (
            self.share * 100, hue, *(round(c * 255) for c in self.median))


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def saturation(rgb):
    return colorsys.rgb_to_hsv(*rgb)[1]


def hue_degrees(rgb):
    return colorsys.rgb_to_hsv(*rgb)[0] * 360.0


def hue_gap(a, b):
    d = abs(a - b) % 360.0
    return min(d, 360.0 - d)


def distance(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5 * 255.0


def main():
    cells_path, before_path, after_path, wx, wy = sys.argv[1:6]
    with open(cells_path) as f:
        report = next(json.loads(line) for line in f if '"cells"' in line)
    cells = {tuple(c["cell"]): c["screen"] for c in report["cells"]}
    for needed in [(0, 0), (1, 0), (2, 0), (3, 0), (1, 1)]:
        if needed not in cells:
            raise SystemExit(f"the level has no cell {needed}: {sorted(cells)}")
    origin = (float(wx), float(wy))
    before = Picture(before_path, origin)
    after = Picture(after_path, origin)

    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)

    cube = Look(before.patch(cells[(0, 0)]))
    plain = [Look(before.patch(cells[c])) for c in [(1, 0), (2, 0), (1, 1)]]
    print("before: start cell:", cube, "| path and side cells:", "; ".join(str(p) for p in plain))
    # The cube stands up from its cell, so in perspective its body and the hint ring cover only
    # part of the cell's ground rectangle (a quarter or so, breathing with the idle pulse);
    # plain cells show none of its colour at all.
    expect(cube.share > 0.12, "before the drag no coloured cube stands on the start cell")
    for c, p in zip([(1, 0), (2, 0), (1, 1)], plain):
        expect(p.share < 0.05, f"before the drag cell {c} is not a plain, unpainted cell")

    start, first, second = (Look(after.patch(cells[c])) for c in [(0, 0), (1, 0), (2, 0)])
    side = Look(after.patch(cells[(1, 1)]))
    print("after: start cell:", start, "| crossed:", first, ";", second, "| side:", side)
    for c, p in [((0, 0), start), ((1, 0), first), ((2, 0), second)]:
        expect(p.share > 0.8, f"after the drag cell {c} is not painted")
        expect(p.hue is not None and cube.hue is not None and hue_gap(p.hue, cube.hue) < 25,
               f"after the drag cell {c} is not in the cube's colour")
    # The cube is gone from its start: the start cell now looks like the painted path, not
    # like a cube standing on it.
    expect(distance(start.median, first.median) < 30,
           "the start cell does not look like the painted path: the cube is still there")
    # The win keeps its cube in the light of a hole in the dimming, which brightens the cell
    # beside it: the crossed cells are held to one colour by hue, not by brightness.
    expect(first.hue is not None and second.hue is not None and hue_gap(first.hue, second.hue) < 25,
           "the crossed cells are painted differently")
    expect(side.share < 0.05, "a cell the cube never crossed was painted as well")

    if failures:
        for message in failures:
            print("FAIL:", message)
        sys.exit(1)
    print("the cube slid from (0,0) over (1,0) and (2,0), painting them")


if __name__ == "__main__":
    main()
