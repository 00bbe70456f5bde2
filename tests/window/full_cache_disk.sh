#!/usr/bin/env bash
# A cache folder on a disk with no room: the driver's shader cache would map sparse files
# there that the disk cannot back, and fault the game. The game must start, draw, say once
# why the cache is off, and write nothing there. Needs a small disk of its own (a tmpfs, so
# root); skipped where none can be made.
#   full_cache_disk.sh TANDREL_EXECUTABLE
set -uo pipefail
exe=$1
work="$(mktemp -d)"
disk="$work/cache"
xvfb=""
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  umount "$disk" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$disk"
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "full_cache_disk: cannot make a small disk here (mount needs root); skipped"
  exit 77
fi
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.05
done
[[ -s "$work/display" ]] || { echo "full_cache_disk: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")" XDG_CACHE_HOME="$disk" timeout 120 "$exe" --frames 90 --data-dir "$work/data" \
  --screenshot "$work/shot.png" >"$work/out.log" 2>"$work/game.log"
status=$?
fail() {
  echo "full_cache_disk: $*" >&2
  sed -e '/^ALSA lib/d' "$work/game.log" >&2
  exit 1
}
[[ $status -eq 0 ]] || fail "the game ended with status $status"
[[ -s "$work/shot.png" ]] || fail "no frame was drawn"
[[ $(grep -c "the driver's shader cache may need: it is kept off for this run" "$work/game.log") -eq 1 ]] ||
  fail "no single warning that the driver's cache is off"
[[ -z "$(ls -A "$disk")" ]] || fail "something was written to the full disk: $(ls -A "$disk")"
echo "full_cache_disk: started, drew and warned once, with nothing written to the full cache disk"
