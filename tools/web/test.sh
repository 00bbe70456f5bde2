#!/usr/bin/env bash
# Builds the browser page (preset "web") from the libraries of tools/web/deps.sh, serves it on
# 127.0.0.1 and plays it in headless chromium (tools/web/play_test.mjs): a touch swipe wins
# the first level, the screenshots show the slide and its painted path, and a reload and a
# browser restart come back on level 2; then the page as a phone app (tools/web/app_test.mjs).
# Before them a new player's first visit is counted by the server (tools/web/visit_test.mjs).
# Prints the page's sizes and the measured figures.
#   tools/web/test.sh            screenshots and logs go to build/web-test/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build/web-test"
mkdir -p "$out"

"$root/tools/web/deps.sh"
cmake --preset web -S "$root" >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$root/build/web"
# The deepest nesting a data file may have, read on a WebAssembly stack.
node "$root/build/web/nesting_check.js"

# Served from a copy of the page's files: the app test changes it into a next build.
site="$out/site"
rm -rf "$site"
mkdir -p "$site"
while read -r f; do
  cp -p "$root/build/web/$f" "$site/"
  for twin in "$root/build/web/$f.br" "$root/build/web/$f.gz"; do
    [[ -f $twin ]] && cp -p "$twin" "$site/"
  done
done <"$root/build/web/page-files.txt"
cp "$root/build/web/page-files.txt" "$site/"
source "$root/tools/web/local_server.sh"
serve_folder "$site" "$out/http.log"

# A new player's first visit: within the page's weight budget, every file fetched once.
node "$root/tools/web/visit_test.mjs" --url "http://127.0.0.1:$port/" --log "$out/http.log" \
  --budget "${TANDREL_PAGE_BUDGET_KB:-760}" --out "$out"
node "$root/tools/web/play_test.mjs" "http://127.0.0.1:$port/" "$out"
# The page as a phone app: installable, vibrating, clear of a notch; then, with the server
# stopped, started again from its offline copy on the level reached (two levels won: 3).
node "$root/tools/web/app_test.mjs" --phase online --url "http://127.0.0.1:$port/" --out "$out" --site "$site"
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
node "$root/tools/web/app_test.mjs" --phase offline --url "http://127.0.0.1:$port/" --out "$out" --level 3

while read -r f; do
  br="$root/build/web/$f.br"
  printf 'web: %-40s %9d bytes raw, %9s with Brotli\n' "$f" "$(stat -c %s "$root/build/web/$f")" \
    "$( [[ -f $br ]] && stat -c %s "$br" || echo -)"
done <"$root/build/web/page-files.txt"
echo "web test: ok"
