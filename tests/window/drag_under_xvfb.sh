#!/usr/bin/env bash
# The game in a real X window on a virtual screen: a drag made of real X pointer events must
# slide the player's cube of the first level to the right, paint the cells it crosses and
# win. Checked from the screen's pixels, before and after.
#   drag_under_xvfb.sh TANDREL_EXECUTABLE ASSETS_FOLDER
set -euo pipefail
exe=$1
assets=$2
here="$(cd "$(dirname "$0")" && pwd)"

test_name=drag_under_xvfb
source "$(cd "$(dirname "$0")" && pwd)/xvfb_support.sh"
need_tools Xvfb xdotool import convert python3

start_xvfb

"$exe" --level 0 --data-dir "$work/data" --assets "$assets" --report-cells >"$work/cells.json" 2>"$work/game.log" &
game=$!

window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Tandrel$' | head -n1)" || fail "no game window appeared"
# The game prints where the cells are once the level plays and the loading overlay is gone.
for _ in $(seq 600); do
  grep -q '"cells"' "$work/cells.json" 2>/dev/null && break
  kill -0 "$game" 2>/dev/null || fail "the game ended before the level played"
  sleep 0.1
done
grep -q '"cells"' "$work/cells.json" || fail "the level never started playing"
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root "$work/before.png"

drag_right "$window"
sleep 1.2
import -window root "$work/after.png"

convert "$work/before.png" -depth 8 "ppm:$work/before.ppm"
convert "$work/after.png" -depth 8 "ppm:$work/after.ppm"
python3 "$here/check_drag.py" "$work/cells.json" "$work/before.ppm" "$work/after.ppm" "$X" "$Y" ||
  fail "the pixels do not show the slide (run with KEEP_WINDOW_TEST_FILES=1 to keep the screenshots)"

# Closing asks SDL to quit; the game must end cleanly (and, built with the sanitizers, leak-free).
kill -TERM "$game"
status=0
for _ in $(seq 300); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game" 2>/dev/null; then
  fail "the game did not quit within 30 s of being asked to"
fi
wait "$game" || status=$?
game=""
[[ $status -eq 0 ]] || fail "the game exited with status $status"
echo "drag_under_xvfb: the cube slid, painted its path and the game quit cleanly"
