#!/usr/bin/env bash
# A cache folder on a disk with no room: the driver's shader cache would map sparse files
# there that the disk cannot back, and fault the game. The game must start, draw, say once
# why the cache is off, and write nothing there. Needs a small disk of its own (a tmpfs, so
# root); skipped where none can be made.
#   full_cache_disk.sh TANDREL_EXECUTABLE
set -uo pipefail
exe=$1
test_name=full_cache_disk
source "$(cd "$(dirname "$0")" && pwd)/xvfb_support.sh"
disk="$work/cache"
extra_cleanup='umount "$disk" 2>/dev/null'
mkdir -p "$disk"
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "full_cache_disk: cannot make a small disk here (mount needs root); skipped"
  exit 77
fi
start_xvfb
XDG_CACHE_HOME="$disk" timeout 120 "$exe" --frames 90 --data-dir "$work/data" \
  --screenshot "$work/shot.png" >"$work/out.log" 2>"$work/game.log"
status=$?
[[ $status -eq 0 ]] || fail "the game ended with status $status"
[[ -s "$work/shot.png" ]] || fail "no frame was drawn"
[[ $(grep -c "the driver's shader cache may need: it is kept off for this run" "$work/game.log") -eq 1 ]] ||
  fail "no single warning that the driver's cache is off"
[[ -z "$(ls -A "$disk")" ]] || fail "something was written to the full disk: $(ls -A "$disk")"
echo "full_cache_disk: started, drew and warned once, with nothing written to the full cache disk"
