#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UBSan) into build-fuzz/
# and runs one of them: scripts/fuzz.sh [seconds] [target]. Findings land in build-fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORINDAL_FUZZ_DIR:-$root/build-fuzz}
seconds=${1:-600}
target=${2:-terminal_model_fuzz}
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORINDAL_FUZZ_ONLY=ON
fi
cmake --build "$build" --target "$target" --parallel "${QUORINDAL_JOBS:-$(nproc)}"
mkdir -p "$build/corpus/$target" "$build/findings"
cd "$build/findings"
"$build/fuzz/$target" -max_total_time="$seconds" -max_len=8192 -timeout=5 -rss_limit_mb=2048 \
  -dict="$root/fuzz/$target.dict" -print_final_stats=1 "$build/corpus/$target" "$root/tests/ssh/terminal/streams"
