#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer + UBSan and warnings as
# errors, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake --preset asan -S "$root" -DTANDREL_WERROR=ON >/dev/null
cmake --build "$root/build/asan"
# The release tree: the game as players get it, without the development tools, and the
# benchmarks, which build there only. (Warnings are errors in the sanitizer build above; g++ 12
# at -O3 reports false null dereferences in the standard library, so the release build keeps
# them as warnings.)
cmake --preset release -S "$root" -DTANDREL_WERROR=OFF >/dev/null
cmake --build "$root/build/release"
cd "$root" && ctest --preset asan -j "$(nproc)"
ctest --preset release -j "$(nproc)"
# Every kind of data file and the level maps, fuzzed for four minutes (clang, the sanitizers).
"$root/tools/fuzz.sh" 240
# The browser page, built with emscripten and played in headless chromium.
"$root/tools/web/test.sh"
