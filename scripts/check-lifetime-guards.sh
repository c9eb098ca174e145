#!/usr/bin/env bash
# Fails when code of app/ guards its own object with a QPointer to itself (`QPointer<X> self(this)`,
# `QPointer<X>(this)`, a parameter named `self` …) instead of the shared lifetime guard of
# core/lifetime.h: a coroutine or callback that may outlive its owner takes `life_.guard()`.
# Usage: check-lifetime-guards.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/app"
pointer='QPointer[[:space:]]*(<[^;>]*>)?'
patterns=(
  # a named pointer made from this: QPointer<X> self(this), = this, {this}
  "${pointer}[[:space:]]+[A-Za-z_][A-Za-z_0-9]*[[:space:]]*(\\([[:space:]]*this[[:space:]]*\\)|\\{[[:space:]]*this[[:space:]]*\\}|=[[:space:]]*this[[:space:]]*[;,)])"
  # a temporary made from this, handed to a coroutine: task(QPointer<X>(this))
  "${pointer}[[:space:]]*(\\(|\\{)[[:space:]]*this[[:space:]]*(\\)|\\})"
  # a pointer named as a self-guard, a coroutine's parameter say
  "${pointer}[[:space:]]+(self|alive|weakSelf|selfGuard)[[:space:]]*[;,)=({]"
)
args=()
for pattern in "${patterns[@]}"; do args+=(-e "$pattern"); done
if find . \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 -r grep -nE "${args[@]}" |
  sed 's|^\./|app/|' >&2; then
  echo "guard an owner with its Lifetime (core/lifetime.h), not a QPointer to itself" >&2
  exit 1
fi
