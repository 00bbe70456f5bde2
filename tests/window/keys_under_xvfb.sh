#!/usr/bin/env bash
# The game's keys as a keyboard sends them, in a real X window on a virtual screen: R restarts
# the first level while it is played, and once it is won (a real drag) Enter presses
# "Next level". Read from the game's log of the levels it plays.
#   keys_under_xvfb.sh TANDREL_EXECUTABLE ASSETS_FOLDER
set -euo pipefail
exe=$1
assets=$2

test_name=keys_under_xvfb
source "$(cd "$(dirname "$0")" && pwd)/xvfb_support.sh"
need_tools Xvfb xdotool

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

start_xvfb

"$exe" --level 0 --data-dir "$work/data" --assets "$assets" 2>"$work/game.log" &
game=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Tandrel$' | head -n1)" || fail "no game window appeared"
await "is playing: Level01" 1 "the first level"
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null || true

xdotool key --window "$window" r
await "is playing: Level01" 2 "the restart by R"

sleep 0.5
drag_right "$window"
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
