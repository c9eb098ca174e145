#!/usr/bin/env bash
# The include check refuses each planted upward include and accepts the allowed ones.
set -euo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "<file> <header it includes> <pass|fail>"
cases=(
  "core/a.h core/b.h pass"
  "core/a.h vault/b.h fail"
  "core/a.h l10n/b.h fail"
  "core/a.h engine/b.h fail"
  "vault/a.h core/b.h pass"
  "vault/a.h ssh/b.h fail"
  "ssh/a/x.h vault/b.h pass"
  "ssh/a/x.h api/b.h pass"
  "ssh/a/x.h engine/b.h fail"
  "ssh/a/x.h ui/app/b.h fail"
  "engine/a.h ssh/b.h pass"
  "engine/a.h ui/app/b.h fail"
  "ui/theme/a.h core/b.h pass"
  "ui/theme/a.h vault/b.h fail"
  "ui/widgets/a.h ui/util/b.h pass"
  "ui/widgets/a.h ui/app/b.h fail"
  "ui/app/a.h engine/b.h pass"
  "ui/shell/a.h ui/widgets/b.h pass"
)
failures=0
for c in "${cases[@]}"; do
  read -r file header expected <<<"$c"
  rm -rf "$work/app"
  mkdir -p "$work/app/$(dirname "$file")" "$work/app/$(dirname "$header")"
  : >"$work/app/$header"
  printf '#pragma once\n#include "%s"\n' "$header" >"$work/app/$file"
  if "$check" "$work" 2>/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "$file including $header: expected $expected, got $got" >&2
    failures=1
  fi
done
exit $failures
