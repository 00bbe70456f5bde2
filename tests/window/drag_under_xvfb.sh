#!/usr/bin/env bash
# The game in a real X window on a virtual screen: a drag made of real X pointer events must
# slide the player's cube of the first level to the right, paint the cells it crosses and
# win. Checked from the screen's pixels, before and after.
#   drag_under_xvfb.sh TANDREL_EXECUTABLE ASSETS_FOLDER
set -euo pipefail
exe=$1
assets=$2
here="$(cd "$(dirname "$0")" && pwd)"

for tool in Xvfb xdotool import convert python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "drag_under_xvfb: '$tool' is missing (tools/packages.txt lists the packages; tools/test.sh installs them)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
xvfb=""
game=""
cleanup() {
  [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  if [[ "${KEEP_WINDOW_TEST_FILES:-}" == 1 ]]; then echo "files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "drag_under_xvfb: $*" >&2
  echo "--- game log ---" >&2
  sed -e '/^ALSA lib/d' "$work/game.log" >&2 || true
  exit 1
}

# A display of our own: Xvfb picks a free number and tells us which through fd 3.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; echo "drag_under_xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# The game must use this X server and nothing else: no offscreen fallback, no Wayland.
export SDL_VIDEODRIVER=x11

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

# Press in the middle of the window and drag about 150 px to the right over several frames.
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))"
sleep 0.1
xdotool mousedown 1
sleep 0.05
for _ in $(seq 15); do
  xdotool mousemove_relative -- 10 0
  sleep 0.03
done
xdotool mouseup 1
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
