#!/usr/bin/env bash
# Fails when a file of app/ includes a header of a layer above its own. The layers, from the
# floor up: core, l10n, vault, ssh and api (side by side), the other engine folders (db, ai,
# web), the composition root engine/, and the screens in ui/. The design system
# (ui/theme, ui/widgets) sees only the floor, itself and ui/util.
# Usage: check-includes.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/app"
find . \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||' | sort |
  xargs -r grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
  awk -F: '
    function layer(p) {
      if (p ~ /^engine\//) return "engine"
      if (p ~ /^core\//) return "core"
      if (p ~ /^l10n\//) return "l10n"
      if (p ~ /^vault\//) return "vault"
      if (p ~ /^(ssh|api)\//) return "service"
      if (p ~ /^(db|ai|web)\//) return "upper"
      if (p ~ /^ui\/(theme|widgets)\//) return "design"
      if (p ~ /^ui\/util\//) return "util"
      if (p ~ /^ui\//) return "ui"
      return "other"
    }
    BEGIN {
      rank["core"] = 0; rank["l10n"] = 1; rank["vault"] = 2; rank["service"] = 3
      rank["upper"] = 4; rank["engine"] = 5; rank["design"] = 5.5; rank["util"] = 6; rank["ui"] = 6
    }
    {
      file = $1
      match($0, /"[^"]*"/)
      target = substr($0, RSTART + 1, RLENGTH - 2)
      if (system("test -f \"" target "\"") != 0) next  # a generated or outside header
      from = layer(file); to = layer(target)
      ok = 0
      if (from == "design") ok = (to == "core" || to == "l10n" || to == "design" || to == "util")
      else if (from in rank && to in rank) ok = rank[to] <= rank[from]
      if (!ok) { printf "app/%s includes \"%s\": %s may not include %s\n", file, target, from, to > "/dev/stderr"; bad = 1 }
    }
    END { exit bad }'
