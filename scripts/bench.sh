#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ (by hand; never part of the tests). A benchmark
# that fails does not stop the others; the script then names it and exits non-zero.
# Arguments go to every benchmark program (e.g. --benchmark_filter=Palette).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" || exit 1
build=${QUORINDAL_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
failed=()
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@" || failed+=("$(basename "$program") (exit $?)")
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'quorindal: benchmarks that failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
