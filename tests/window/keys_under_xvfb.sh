#!/usr/bin/env bash
# The game's keys as a keyboard sends them, in a real X window on a virtual screen: R restarts
# the first level while it is played, and once it is won (a real drag) Enter presses
# "Next level". Read from the game's log of the levels it plays.
#   keys_under_xvfb.sh TANDREL_EXECUTABLE ASSETS_FOLDER
set -euo pipefail
exe=$1
assets=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "keys_under_xvfb: '$tool' is missing (tools/packages.txt lists the packages; tools/test.sh installs them)" >&2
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
  echo "keys_under_xvfb: $*" >&2
  echo "--- game log ---" >&2
  sed -e '/^ALSA lib/d' "$work/game.log" >&2 || true
  exit 1
}

# Waits until the log has said `pattern` `count` times.
await() {
  local pattern=$1 count=$2 what=$3
  for _ in $(seq 300); do
    [[ "$(grep -c -- "$pattern" "$work/game.log" 2>/dev/null || true)" -ge "$count" ]] && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended before $what"
    sleep 0.1
  done
  fail "$what never happened"
}

Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; echo "keys_under_xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11

"$exe" --level 0 --data-dir "$work/data" --assets "$assets" 2>"$work/game.log" &
game=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Tandrel$' | head -n1)" || fail "no game window appeared"
await "is playing: Level01" 1 "the first level"
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true

xdotool key --window "$window" r
await "is playing: Level01" 2 "the restart by R"

sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))"
sleep 0.1
xdotool mousedown 1
sleep 0.05
for _ in $(seq 15); do
  xdotool mousemove_relative -- 10 0
  sleep 0.03
done
xdotool mouseup 1
await "Win screen: Next level at" 1 "the win"
sleep 0.3
# R on the win screen is no restart; Enter is the next level.
xdotool key --window "$window" r
sleep 0.5
[[ "$(grep -c -- "is playing: Level01" "$work/game.log")" -eq 2 ]] || fail "R restarted the level from the win screen"
xdotool key --window "$window" Return
await "is playing: Level02" 1 "the next level by Enter"

kill -TERM "$game"
wait "$game" || true
game=""
echo "keys_under_xvfb: R restarted the level and Enter took the win screen's way on"
