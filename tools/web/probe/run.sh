#!/usr/bin/env bash
# Builds the browser probe against the cache of tools/web/deps.sh, serves it on 127.0.0.1 and
# checks it in headless chromium: the page logs "probe ok" with no error, a touch swipe and a
# mouse drag reach SDL, and the SQLite row written on the first visit is there after a reload
# and after a browser restart on the same profile.
#   tools/web/probe/run.sh [BUILD_DIR]      (default build/web-probe)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${1:-$root/build/web-probe}"
deps="${TANDREL_WEB_DEPS:-$root/build/web-deps}"

"$root/tools/web/deps.sh" "$deps"

emcmake cmake -S "$here" -B "$build" -G Ninja -DTANDREL_WEB_DEPS="$deps" >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build"

source "$root/tools/web/local_server.sh"
serve_folder "$build" "$build/http.log"

profile="$build/profile"
rm -rf "$profile"
shots="$build/shots"
node "$root/tools/web/driver.mjs" --url "http://127.0.0.1:$port/" --profile "$profile" --quiet \
  --wait "probe rows before: 0" --wait "probe ok rows=1" --expect-attr data-probe=ok \
  --screenshot "$shots/first.png" \
  --swipe 180,500,180,200 --wait "probe finger up" \
  --drag 100,300,300,300 --wait "probe mouse up 300 300" \
  --reload --wait "probe rows before: 1" --wait "probe ok rows=2" \
  --restart --wait "probe rows before: 2" --wait "probe ok rows=3" \
  --screenshot "$shots/after-restart.png"

for f in probe.wasm probe.js; do
  printf 'probe: %-10s %8d bytes raw, %8d gzipped\n' "$f" "$(stat -c %s "$build/$f")" "$(gzip -9c "$build/$f" | wc -c)"
done
echo "probe: ok"
