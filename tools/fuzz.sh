#!/usr/bin/env bash
# Fuzzes every kind of data file, the level maps and the preference store with libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer with its float checks (the `fuzz` preset, clang 14). The seeds are
# the shipped assets; the corpus grows in build/fuzz/corpus/ and anything that crashes, hangs
# or trips a sanitizer is kept in build/fuzz/crashes/ (neither is part of the repository).
#   tools/fuzz.sh [SECONDS]   total time for both targets (default 240); exits 1 on a finding
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
total="${1:-240}"
build="$root/build/fuzz"

"$root/tools/install-deps.sh"
cmake --preset fuzz -S "$root" >/dev/null
cmake --build "$build" --target data_fuzz map_fuzz store_fuzz

# Seeds: the first byte picks the kind of file, the second the file among its kind, in the
# fuzz target's own order (the folders' .json files, sorted).
rm -rf "$build/seeds"
python3 - "$root/assets" "$build/seeds" <<'PY'
import json, os, sys
assets, out = sys.argv[1], sys.argv[2]
kinds = ["", "scenes", "templates", "skins", "materials", "sounds", "sprites"]
os.makedirs(os.path.join(out, "data"))
for k, kind in enumerate(kinds):
    if kind:
        folder = os.path.join(assets, kind)
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".json"))
    else:
        files = [os.path.join(assets, "configuration.json")]
    for j, path in enumerate(files):
        with open(path, "rb") as src, open(os.path.join(out, "data", f"{k}-{j}"), "wb") as dst:
            dst.write(bytes([k, j]) + src.read())
# Linked seeds: a scene whose objects name templates that name each other (the "linked" kind,
# pieces cut at NUL bytes), one a chain and one a fan-out, beside the shipped scenes' own.
scenes = sorted(f for f in os.listdir(os.path.join(assets, "scenes")) if f.endswith(".json"))
first = json.load(open(os.path.join(assets, "configuration.json")))["Levels"][0] + ".json"
level = scenes.index(first)
with open(os.path.join(assets, "scenes", first), "rb") as src:
    scene = json.loads(src.read())
scene["objects"].append({"name": "Linked", "template": "F1"})
def template(i, children):
    return json.dumps({"object": {"name": "F%d" % i, "children": children}})
chain = [template(i, [{"template": "F%d" % (i + 1)}] if i < 6 else []) for i in range(1, 7)]
fan = [template(i, [{"template": "F%d" % (i + 1)}] * 3 if i < 4 else []) for i in range(1, 5)]
for name, pieces in (("linked-chain", chain), ("linked-fan", fan)):
    with open(os.path.join(out, "data", name), "wb") as dst:
        dst.write(bytes([len(kinds), level]) + b"\0".join([json.dumps(scene).encode()] + [p.encode() for p in pieces]))
os.makedirs(os.path.join(out, "map"))
levels = os.path.join(assets, "levels")
for name in sorted(os.listdir(levels)):
    with open(os.path.join(levels, name), "rb") as src, open(os.path.join(out, "map", name), "wb") as dst:
        dst.write(src.read())
# A store as the game leaves it: its one table, its layout version, a write-ahead log.
import sqlite3
os.makedirs(os.path.join(out, "store"))
db = sqlite3.connect(os.path.join(out, "store", "preferences.sqlite3"))
db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE preferences ( key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK "
           "(typeof(value) IN ('integer', 'text'))) WITHOUT ROWID")
db.execute("PRAGMA user_version=1")
db.executemany("INSERT INTO preferences VALUES (?, ?)",
               [("CurrentLevel", 7), ("MaxLevel", 9), ("CurrentSkin", 2), ("Players", "0;2;5;"), ("MusicOn", 1)])
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
PY

mkdir -p "$build/corpus/data" "$build/corpus/map" "$build/corpus/store" "$build/crashes"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
data_time=$((total * 3 / 5))
map_time=$((total / 5))
store_time=$((total - data_time - map_time))
status=0
# A run plays the boot and the first level for at most 150 frames: a second is already a hang.
"$build/data_fuzz" -max_total_time="$data_time" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$build/crashes/data-" "$build/corpus/data" "$build/seeds/data" 2>"$build/data_fuzz.log" || status=1
tail -n 12 "$build/data_fuzz.log"
"$build/map_fuzz" -max_total_time="$map_time" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/crashes/map-" "$build/corpus/map" "$build/seeds/map" 2>"$build/map_fuzz.log" || status=1
tail -n 12 "$build/map_fuzz.log"
"$build/store_fuzz" -max_total_time="$store_time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/crashes/store-" "$build/corpus/store" "$build/seeds/store" 2>"$build/store_fuzz.log" || status=1
tail -n 12 "$build/store_fuzz.log"
if ((status != 0)); then
  echo "fuzz: a finding, kept in $build/crashes/:" >&2
  ls -l "$build/crashes" >&2
  exit 1
fi
echo "fuzz: ok"
