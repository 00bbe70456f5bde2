#!/usr/bin/env bash
# Builds the browser page and serves it on http://127.0.0.1:PORT/ (default 8080) until ^C.
# Open it in a browser (a phone's, through a tunnel, or a desktop's with touch emulation).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
port="${1:-8080}"
"$root/tools/web/deps.sh"
cmake --preset web -S "$root" >/dev/null
cmake --build "$root/build/web"
echo "Tandrel: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/web"
