#!/usr/bin/env python3
"""How readable every shipped skin is, for players with full and with deficient colour vision.

For each skin of assets/configuration.json's "Skins", from its palette's hex colours:
  - label: the least contrast ratio (WCAG 2) of a number's label against its own cube;
  - cell:  the least contrast ratio of any cube against any cell colour (every level cycle's);
  - n-vs-2n: the least CIEDE2000 between the cubes of n and 2n, over every such pair the
    palette has, seen with full colour vision and under protanopia, deuteranopia and
    tritanopia (Machado, Oliveira and Fernandes 2009 at severity 1.0, applied to linear sRGB).

  tools/skin_figures.py                 print the table of every skin
  tools/skin_figures.py --markdown      the same table as the README shows it
  tools/skin_figures.py --check [SKIN]  exit 1, naming each miss, when SKIN (by default
                                        skins/contrast) falls short of what the high-contrast
                                        skin promises
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What the high-contrast skin promises: WCAG's enhanced ratio for the numbers, its ratio for
# graphics for the cubes on their cells, and n told from 2n at a glance whatever the eyes.
LABEL_RATIO = 7.0
CELL_RATIO = 3.0
FULL_DELTA = 12.0
SIMULATED_DELTA = 10.0

# Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
SIMULATIONS = {
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
VISIONS = ("full",) + tuple(SIMULATIONS)


def parse_hex(text):
    text = text.lstrip("#")
    if len(text) not in (6, 8):
        raise ValueError(f"colour '{text}': expected #RRGGBB or #RRGGBBAA")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def linear(rgb):
    return tuple(to_linear(c) for c in rgb)


def luminance(rgb):
    r, g, b = linear(rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def simulate(lin, vision):
    """The linear colour as the vision sees it; a result outside the gamut is clipped to it."""
    if vision == "full":
        return lin
    m = SIMULATIONS[vision]
    return tuple(min(1.0, max(0.0, sum(m[i][j] * lin[j] for j in range(3)))) for i in range(3))


def lab(lin):
    r, g, b = lin
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1.0 / 3.0) if t > 216.0 / 24389.0 else (24389.0 / 27.0 * t + 16.0) / 116.0

    fx, fy, fz = f(x), f(y), f(z)
    return 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c_mean = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2.0
    g = 0.5 * (1.0 - math.sqrt(c_mean ** 7 / (c_mean ** 7 + 25.0 ** 7)))
    a1p, a2p = (1.0 + g) * a1, (1.0 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360.0 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360.0 if c2p else 0.0

    dl = l2 - l1
    dc = c2p - c1p
    if c1p * c2p == 0.0:
        dh = 0.0
    elif abs(h2p - h1p) <= 180.0:
        dh = h2p - h1p
    elif h2p - h1p > 180.0:
        dh = h2p - h1p - 360.0
    else:
        dh = h2p - h1p + 360.0
    dhh = 2.0 * math.sqrt(c1p * c2p) * math.sin(math.radians(dh / 2.0))

    l_mean = (l1 + l2) / 2.0
    cp_mean = (c1p + c2p) / 2.0
    if c1p * c2p == 0.0:
        h_mean = h1p + h2p
    elif abs(h1p - h2p) <= 180.0:
        h_mean = (h1p + h2p) / 2.0
    elif h1p + h2p < 360.0:
        h_mean = (h1p + h2p + 360.0) / 2.0
    else:
        h_mean = (h1p + h2p - 360.0) / 2.0

    t = (1.0 - 0.17 * math.cos(math.radians(h_mean - 30.0)) + 0.24 * math.cos(math.radians(2.0 * h_mean))
         + 0.32 * math.cos(math.radians(3.0 * h_mean + 6.0)) - 0.20 * math.cos(math.radians(4.0 * h_mean - 63.0)))
    d_theta = 30.0 * math.exp(-(((h_mean - 275.0) / 25.0) ** 2))
    r_c = 2.0 * math.sqrt(cp_mean ** 7 / (cp_mean ** 7 + 25.0 ** 7))
    s_l = 1.0 + 0.015 * (l_mean - 50.0) ** 2 / math.sqrt(20.0 + (l_mean - 50.0) ** 2)
    s_c = 1.0 + 0.045 * cp_mean
    s_h = 1.0 + 0.015 * cp_mean * t
    r_t = -math.sin(math.radians(2.0 * d_theta)) * r_c
    return math.sqrt((dl / s_l) ** 2 + (dc / s_c) ** 2 + (dhh / s_h) ** 2 + r_t * (dc / s_c) * (dhh / s_h))


def delta(rgb1, rgb2, vision):
    return ciede2000(lab(simulate(linear(rgb1), vision)), lab(simulate(linear(rgb2), vision)))


def figures(colors):
    """The skin's least figures, each with the numbers (or colours) that set it."""
    pairs = {p["Number"]: (parse_hex(p["Color"]), parse_hex(p["LabelColor"])) for p in colors["Pairs"]}
    cells = [parse_hex(c) for c in colors["CellColors"]]
    label = min((contrast(cube, text), n) for n, (cube, text) in pairs.items())
    cell = min((contrast(cube, c), n, i) for n, (cube, _) in pairs.items() for i, c in enumerate(cells))
    steps = [n for n in sorted(pairs) if 2 * n in pairs]
    result = {"label": label, "cell": cell}
    for vision in VISIONS:
        result[vision] = min(((delta(pairs[n][0], pairs[2 * n][0], vision), n) for n in steps),
                             default=(math.inf, 0))
    return result


def shipped_skins(assets):
    with open(os.path.join(assets, "configuration.json"), encoding="utf-8") as f:
        names = json.load(f)["Skins"]
    skins = []
    for name in names:
        with open(os.path.join(assets, name + ".json"), encoding="utf-8") as f:
            skins.append((name, json.load(f)))
    return skins


def table(skins, markdown):
    head = ["skin", "label", "cell"] + [f"n-vs-2n {v}" for v in VISIONS]
    rows = []
    for name, skin in skins:
        f = figures(skin["Colors"])
        rows.append([skin.get("Name", name), f"{f['label'][0]:.1f}:1", f"{f['cell'][0]:.1f}:1"]
                    + [f"{f[v][0]:.1f} ({f[v][1]}/{2 * f[v][1]})" for v in VISIONS])
    if markdown:
        lines = ["| " + " | ".join(head) + " |", "|" + "|".join("---" for _ in head) + "|"]
        lines += ["| " + " | ".join(r) + " |" for r in rows]
    else:
        widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
        lines = ["  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip() for r in [head] + rows]
    return "\n".join(lines)


def misses(name, colors):
    f = figures(colors)
    found = []
    if f["label"][0] < LABEL_RATIO:
        found.append(f"{name}: the label of {f['label'][1]} is {f['label'][0]:.2f}:1 on its cube, under {LABEL_RATIO}:1")
    if f["cell"][0] < CELL_RATIO:
        ratio, n, i = f["cell"]
        found.append(f"{name}: the cube of {n} is {ratio:.2f}:1 on cell colour {i}, under {CELL_RATIO}:1")
    for vision in VISIONS:
        least = FULL_DELTA if vision == "full" else SIMULATED_DELTA
        value, n = f[vision]
        if value < least:
            found.append(f"{name}: {n} and {2 * n} are {value:.2f} apart ({vision}), under {least}")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--check", nargs="?", const="skins/contrast", metavar="SKIN")
    args = parser.parse_args()
    skins = shipped_skins(args.assets)
    if args.check is None:
        print(table(skins, args.markdown))
        return 0
    chosen = [skin for name, skin in skins if name == args.check]
    if not chosen:
        print(f"{args.check}: not among the configured skins", file=sys.stderr)
        return 1
    found = misses(args.check, chosen[0]["Colors"])
    for line in found:
        print(line, file=sys.stderr)
    if not found:
        print(f"{args.check}: every figure holds")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
