#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorindal (under Xvfb when there is no display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
program=${QUORINDAL_BUILD_DIR:-$root/build}/runner/quorindal
# The desktop's entry and the export files' type, for this user (a failure only costs that).
"$root/scripts/install-desktop-entry.sh" "$program" || echo "quorindal: the desktop entry was not installed" >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" "$program" "$@"
fi
exec "$program" "$@"
