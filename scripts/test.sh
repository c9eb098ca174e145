#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ "${QUORINDAL_SANITIZE:-0}" = 1 ]; then
  build=${QUORINDAL_BUILD_DIR:-$root/build-asan}
  # Leaks are reported at exit; tests/sanitizer-suppressions.txt names the libraries' own.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/sanitizer-suppressions.txt:print_suppressions=0}
  # halt_on_error also stops at the null checks the build lets recover, unless suppressed.
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/ubsan-suppressions.txt}
else
  build=${QUORINDAL_BUILD_DIR:-$root/build}
fi
export QT_QPA_PLATFORM=offscreen
cd "$build"
# The screenshot programs assert nothing: they run only when a folder is named for their pictures.
labels=(-LE screenshots)
if [ -n "${QUORINDAL_SCREENSHOTS:-}" ]; then labels=(); fi
ctest --output-on-failure --parallel "${QUORINDAL_JOBS:-$(nproc)}" --timeout 600 "${labels[@]}" "$@"
