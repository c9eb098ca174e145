#pragma once

// The rows of the shortcut list: every action under its group, with what the key map gives it.

#include "ui/app/app_action.h"
#include "ui/app/keymap.h"

#include <QList>
#include <QStringList>

namespace quorindal {

struct ShortcutRow {
  AppAction action;
  QStringList keys;            // the chord's parts; empty when the action has no shortcut
  bool overridden = false;     // this device stores its own combination
  QList<AppAction> conflicts;  // other actions on the same chord that can clash

  bool operator==(const ShortcutRow&) const = default;
};

struct ShortcutSection {
  ShortcutGroup group;
  QList<ShortcutRow> rows;

  bool operator==(const ShortcutSection&) const = default;
};

// Every group in order, each with its actions in declaration order.
QList<ShortcutSection> shortcutSections(const Keymap& keymap, bool apple);

}  // namespace quorindal
