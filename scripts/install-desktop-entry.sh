#!/usr/bin/env bash
# Installs, for the current user, the desktop's entry for Quorindal and the type of its export
# files (*.qd, *.quorindal, and the earlier *.mirabelt and *.pellacor), so that the file manager
# opens them with the program. Usage: install-desktop-entry.sh [path of the quorindal program]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${QUORINDAL_BUILD_DIR:-$root/build}/runner/quorindal}
data=${XDG_DATA_HOME:-$HOME/.local/share}
mkdir -p "$data/applications" "$data/mime/packages"
install -m 0644 "$root/runner/linux/quorindal-mime.xml" "$data/mime/packages/quorindal-mime.xml"
# The entry starts this build's program; its Exec keeps %F so that files arrive as paths.
sed "s|^Exec=quorindal |Exec=\"$program\" |" "$root/runner/linux/quorindal.desktop" > "$data/applications/quorindal.desktop.tmp"
mv "$data/applications/quorindal.desktop.tmp" "$data/applications/quorindal.desktop"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$data/mime" >/dev/null
else
  echo "quorindal: update-mime-database not found; the export files' type is not registered yet" >&2
fi
if command -v update-desktop-database >/dev/null; then
  update-desktop-database "$data/applications" >/dev/null 2>&1 || true
fi
