#!/usr/bin/env bash
# Configures (once) and builds everything into build/ (or $QUORINDAL_BUILD_DIR), with
# $QUORINDAL_JOBS jobs at once (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORINDAL_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$build" --parallel "${QUORINDAL_JOBS:-$(nproc)}"
