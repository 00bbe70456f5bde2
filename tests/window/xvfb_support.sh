# What the window tests share, sourced by each: the tools they need, a work folder taken away
# on exit with the game and the virtual screen, the failure report, and a display of their own.
# The sourcing script sets `test_name` first.

# Exits 1 naming the first of the given tools that is missing.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$test_name: '$tool' is missing (tools/packages.txt lists the packages; tools/test.sh installs them)" >&2
      exit 1
    fi
  done
}

work="$(mktemp -d)"
xvfb=""
game=""
# More for the cleanup to do, set by a script that needs it (a disk to unmount).
extra_cleanup=""
cleanup() {
  [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  [[ -n "$extra_cleanup" ]] && eval "$extra_cleanup"
  if [[ "${KEEP_WINDOW_TEST_FILES:-}" == 1 ]]; then echo "files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "$test_name: $*" >&2
  echo "--- game log ---" >&2
  sed -e '/^ALSA lib/d' "$work/game.log" >&2 || true
  exit 1
}

# A display of our own at 720x1280: Xvfb picks a free number and tells it through fd 3.
# The game must use this X server and nothing else: no offscreen fallback, no Wayland.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
  done
  [[ -s "$work/display" ]] || { cat "$work/xvfb.log" >&2; echo "$test_name: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  export SDL_VIDEODRIVER=x11
}

# A real drag from the middle of the window `window`, about 150 px to the right over several
# frames.
drag_right() {
  local window=$1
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
}
