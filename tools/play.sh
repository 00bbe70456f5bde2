#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it in a window (extra
# arguments go to the game: --level N, --data-dir DIR, ...; --headless runs it without one).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release" --target tandrel
exec "$root/build/release/tandrel" "$@"
