#!/usr/bin/env bash
# `cat` of 100 MiB in an 80×24 terminal window under one Xvfb, in the same run: our terminal
# pane (terminal_pane_bench's flood and echo figures) beside xterm and alacritty, each where
# installed. Run by hand, never by the tests:
#   bench/terminal_flood_beside.sh [build dir] [runs]
# Another terminal's figure is its time from start to exit for the flood, less its time for an
# empty file (its own start and end), medians of the runs: it is timed to its exit, and whether
# its last line was painted by then is not checked (ours waits for the painted last line).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORINDAL_BUILD_DIR:-$root/build}}
runs=${2:-3}
if [ -z "${DISPLAY:-}" ]; then
  # QUORINDAL_BENCH_DISPLAY (e.g. ":38") picks the display, else any free one.
  server=(-a)
  [ -n "${QUORINDAL_BENCH_DISPLAY:-}" ] && server=(-n "${QUORINDAL_BENCH_DISPLAY#:}")
  exec xvfb-run "${server[@]}" -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi
export QT_QPA_PLATFORM=xcb

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bytes=$((100 * 1024 * 1024))
line=$'drwxr-xr-x  2 user staff  4096 Dec 14 15:26 \e[1;34mbuild-output-directory\e[0m  ok'
yes "$line" | head -c "$bytes" >"$dir/flood.txt" || true
echo end-of-flood-marker >>"$dir/flood.txt"
: >"$dir/empty.txt"

seconds() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The median seconds of `runs` runs of "$@" with the file appended as the last argument.
timed() {
  local file=$1
  shift
  for _ in $(seq "$runs"); do
    local start
    start=$(seconds)
    "$@" "$file" >/dev/null 2>&1
    echo "$(seconds) - $start" | bc -l
  done | median
}

other() {
  local name=$1
  shift
  if ! command -v "$1" >/dev/null; then
    echo "$name: not installed"
    return
  fi
  local empty flood
  empty=$(timed "$dir/empty.txt" "$@")
  flood=$(timed "$dir/flood.txt" "$@")
  printf '%s: %.1f MiB/s (timed to exit, last line painted not checked; %.2f s for the flood, %.2f s to start and end)\n' "$name" \
    "$(echo "$bytes / 1048576 / ($flood - $empty)" | bc -l)" "$flood" "$empty"
}

other xterm xterm -geometry 80x24 -e cat
other alacritty alacritty --config-file /dev/null -o window.dimensions.columns=80 -o window.dimensions.lines=24 \
  -e cat
"$build/bench/terminal_pane_bench" --benchmark_filter='CatFlood|EchoLatency'
