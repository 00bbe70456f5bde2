#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer + UBSan and warnings as
# errors, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake --preset asan -S "$root" -DTANDREL_WERROR=ON >/dev/null
cmake --build "$root/build/asan"
# The benchmarks build in the release tree only; make sure they still compile.
cmake --preset release -S "$root" -DTANDREL_WERROR=ON >/dev/null
cmake --build "$root/build/release" --target ecs_bench tandrel
cd "$root" && ctest --preset asan -j "$(nproc)"
