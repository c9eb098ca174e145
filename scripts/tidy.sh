#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the given files (default: every .cpp of
# app/), from the build folder's compile commands. Slow: not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORINDAL_BUILD_DIR:-$root/build}
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh"
# clang knows coroutines from -std=c++20 and refuses g++'s -fcoroutines.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
sed 's/ -fcoroutines//g' "$build/compile_commands.json" >"$db/compile_commands.json"
if [ $# -eq 0 ]; then
  mapfile -t files < <(cd "$root" && git ls-files 'app/*.cpp')
else
  files=("$@")
fi
cd "$root"
printf '%s\n' "${files[@]}" |
  xargs -P "${QUORINDAL_JOBS:-$(nproc)}" -n 4 clang-tidy --quiet -p "$db" 2>/dev/null |
  grep -E '^[^ ].*(warning|error):' | sort -u
