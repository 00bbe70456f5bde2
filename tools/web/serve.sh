#!/usr/bin/env bash
# Builds the browser page and serves it on http://127.0.0.1:PORT/ (default 8080) until ^C:
# the precompressed files by Accept-Encoding, hashed names kept for good, the document and the
# worker asked again each visit (tools/web/server.py). Open it in a browser (a phone's, through
# a tunnel, or a desktop's with touch emulation).
#   tools/web/serve.sh [PORT]              build, then serve
#   tools/web/serve.sh --no-build [PORT]   serve the build/web there is
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build=1
if [[ ${1:-} == --no-build ]]; then
  build=0
  shift
fi
port="${1:-8080}"
if ((build)); then
  "$root/tools/web/deps.sh"
  cmake --preset web -S "$root" >/dev/null
  cmake --build "$root/build/web"
fi
[[ -f $root/build/web/index.html && -f $root/build/web/page-files.txt ]] \
  || { echo "no built page in $root/build/web: run tools/web/serve.sh without --no-build" >&2; exit 1; }
echo "Tandrel: http://127.0.0.1:$port/"
exec /usr/bin/python3 "$root/tools/web/server.py" "$root/build/web" "$port"
