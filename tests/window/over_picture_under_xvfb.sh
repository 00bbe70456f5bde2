#!/usr/bin/env bash
# Frames drawn over the kept picture of the scene (only the interface moved) against a full
# draw of the same moment, read back pixel for pixel in the game itself: a lost board's
# pulsing undo, lost by either of its two losing swipes. Each case must draw over the
# picture, and no such frame may differ.
#   over_picture_under_xvfb.sh TANDREL_EXECUTABLE ASSETS_FOLDER
set -euo pipefail
exe=$1
assets=$2

if ! command -v xvfb-run >/dev/null; then
  echo "over_picture_under_xvfb: 'xvfb-run' is missing (tools/packages.txt lists the packages)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# what | level | swipes | frames over the picture at least
cases=(
  "a lost board's pulse, lost up|55|U|60"
  "a lost board's pulse, lost down|55|D|60"
)
status=0
for row in "${cases[@]}"; do
  IFS='|' read -r what level swipes least <<<"$row"
  data="$work/data-$level"
  mkdir -p "$data"
  args=(--data-dir "$data" --assets "$assets" --level "$level" --frames 480 --check-over-picture)
  [[ -n "$swipes" ]] && args+=(--swipes "$swipes")
  log="$work/game-$level.log"
  xvfb-run -a -s "-screen 0 720x1280x24" "$exe" "${args[@]}" >"$log" 2>&1 || {
    echo "over_picture_under_xvfb: $what: the game failed" >&2
    sed -e '/^ALSA lib/d' "$log" >&2
    status=1
    continue
  }
  line=$(grep -o "checked against a full draw: [0-9]*, [0-9]* differed" "$log" || true)
  checked=$(sed -E 's/.*: ([0-9]+), .*/\1/' <<<"$line")
  differed=$(sed -E 's/.*, ([0-9]+) differed/\1/' <<<"$line")
  if [[ -z "$line" || "$checked" -lt "$least" || "$differed" -ne 0 ]]; then
    echo "over_picture_under_xvfb: $what: ${line:-no check line} (wanted $least or more, none differing)" >&2
    status=1
  else
    echo "$what: $checked frames over the kept picture, none differed from a full draw"
  fi
done
exit $status
