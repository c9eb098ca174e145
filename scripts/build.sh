#!/usr/bin/env bash
# Configures (once) and builds everything into build/ (or $QUORINDAL_BUILD_DIR), with
# $QUORINDAL_JOBS jobs at once (default: one per core). With QUORINDAL_SANITIZE=1 it builds
# with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ instead; run the suite
# there with scripts/test.sh under the same variable. QUORINDAL_UNITY=ON (or OFF) configures
# the build folder with or without the unity build (CMake option QUORINDAL_UNITY): a clean
# build in far less time, used by CI; keep it off where you rebuild after small changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${QUORINDAL_SANITIZE:-0}" = 1 ]; then
  build=${QUORINDAL_BUILD_DIR:-$root/build-asan}
  options=(-DQUORINDAL_SANITIZE=ON -DQUORINDAL_BUILD_BENCH=OFF)
else
  build=${QUORINDAL_BUILD_DIR:-$root/build}
  options=()
fi
if [ -n "${QUORINDAL_UNITY:-}" ]; then
  options+=(-DQUORINDAL_UNITY="$QUORINDAL_UNITY")
fi
if [ ! -f "$build/build.ninja" ] || [ -n "${QUORINDAL_UNITY:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" "$@"
fi
cmake --build "$build" --parallel "${QUORINDAL_JOBS:-$(nproc)}"
