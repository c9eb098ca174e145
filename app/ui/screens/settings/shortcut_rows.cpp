#include "ui/screens/settings/shortcut_rows.h"

namespace quorindal {

QList<ShortcutSection> shortcutSections(const Keymap& keymap, bool apple) {
  QList<ShortcutSection> sections;
  for (const ShortcutGroup group : {ShortcutGroup::general, ShortcutGroup::sessions, ShortcutGroup::terminal,
                                    ShortcutGroup::editor, ShortcutGroup::data, ShortcutGroup::browser}) {
    ShortcutSection section{group, {}};
    for (const AppActionInfo& info : appActions()) {
      if (info.group != group) continue;
      const std::optional<KeyCombo> combo = keymap.comboOf(info.action);
      section.rows << ShortcutRow{info.action, combo ? combo->labelKeys(apple) : QStringList(),
                                  keymap.isOverridden(info.action), keymap.conflictsOf(info.action, apple)};
    }
    sections << section;
  }
  return sections;
}

}  // namespace quorindal
