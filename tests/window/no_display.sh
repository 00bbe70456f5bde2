#!/usr/bin/env bash
# With no display to open a window on, the game must say so and stop, not play unseen.
#   no_display.sh TANDREL_EXECUTABLE
set -uo pipefail
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" --frames 600 --data-dir "$(mktemp -d)" 2>&1)"
status=$?
if [[ $status -ne 1 ]]; then
  echo "no_display: expected exit status 1, got $status" >&2
  echo "$out" >&2
  exit 1
fi
if ! grep -q "no display" <<<"$out"; then
  echo "no_display: the message does not say there is no display:" >&2
  echo "$out" >&2
  exit 1
fi
echo "no_display: refused with: $(grep "no display" <<<"$out")"
