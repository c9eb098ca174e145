#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ (by hand; never part of the tests). A benchmark
# that fails does not stop the others; the script then names it and exits non-zero. Figures
# measured beside an anchor (ssh -tt, sftp, a fresh connect, a bare window, Argon2id) print
# both and their ratio from the same run.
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
# The painted flood beside other terminals, unless the run was narrowed to some benchmarks.
if [ $# -eq 0 ]; then
  echo "== terminal_flood_beside.sh"
  "$root/bench/terminal_flood_beside.sh" "$build" || failed+=("terminal_flood_beside.sh (exit $?)")
fi
if [ ${#failed[@]} -gt 0 ]; then
  printf 'quorindal: benchmarks that failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
