#!/usr/bin/env bash
# Builds the browser page (preset "web") from the libraries of tools/web/deps.sh, serves it on
# 127.0.0.1 and plays it in headless chromium (tools/web/play_test.mjs): a touch swipe wins
# the first level, the screenshots show the slide and its painted path, and a reload and a
# browser restart come back on level 2. Prints the page's sizes and the measured figures.
#   tools/web/test.sh            screenshots and logs go to build/web-test/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build/web-test"
mkdir -p "$out"

"$root/tools/web/deps.sh"
cmake --preset web -S "$root" >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$root/build/web"

log="$out/http.log"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$root/build/web" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 50); do
  port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$log" | head -n1)"
  [[ -n $port ]] && break
  sleep 0.1
done
[[ -n $port ]] || { cat "$log" >&2; echo "web test: the file server did not start" >&2; exit 1; }

node "$root/tools/web/play_test.mjs" "http://127.0.0.1:$port/" "$out"

for f in tandrel.wasm tandrel.js tandrel.data; do
  printf 'web: %-13s %9d bytes raw, %9d gzipped\n' "$f" "$(stat -c %s "$root/build/web/$f")" \
    "$(gzip -9c "$root/build/web/$f" | wc -c)"
done
echo "web test: ok"
