#!/usr/bin/env bash
# The self-guard check refuses each planted QPointer to the owner itself and accepts a QPointer to
# another object and the lifetime guard.
set -euo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-lifetime-guards.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "<pass|fail>|<line planted in a function of app/ui/a.cpp>"
cases=(
  "fail|QPointer<Screen> self(this);"
  "fail|const QPointer<Screen> guard(this);"
  "fail|QPointer<Screen> self = this;"
  "fail|QPointer<QWidget> host{this};"
  "fail|QPointer self(this);"
  "fail|task(QPointer<Screen>(this), controller_);"
  "fail|QCoro::Task<void> closeLater(QPointer<Screen> self, QString id) {"
  "fail|auto run = [](QPointer<Dialog> alive) -> QCoro::Task<void> {"
  "pass|const LifetimeGuard guard = life_.guard();"
  "pass|QPointer<QWidget> window = this->window();"
  "pass|QPointer<VoModalRoute> open(&route);"
  "pass|const QPointer<ParcListFrame> frame(frame_);"
  "pass|QHash<int, QPointer<ForwardHandle>> forwards_;"
)
failures=0
for c in "${cases[@]}"; do
  expected=${c%%|*}
  line=${c#*|}
  rm -rf "$work/app"
  mkdir -p "$work/app/ui"
  printf 'void f() {\n  %s\n}\n' "$line" >"$work/app/ui/a.cpp"
  if "$check" "$work" 2>/dev/null; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "\"$line\": expected $expected, got $got" >&2
    failures=1
  fi
done
exit $failures
