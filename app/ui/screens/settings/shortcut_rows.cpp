#include "ui/screens/settings/shortcut_rows.h"

namespace quorindal {
namespace {

bool keepsItsDefault(const Keymap& keymap, const AppActionInfo& info) {
  return keymap.comboOf(info.action) == std::optional<KeyCombo>(info.defaultCombo);
}

// The shipped defaults give a scoped screen (editor, browser) the keys of some shell actions on
// purpose: inside that screen its own action wins. Only a clash someone made by rebinding is
// worth a warning.
QList<AppAction> clashesToShow(const Keymap& keymap, const AppActionInfo& info, bool apple) {
  QList<AppAction> shown;
  for (const AppAction other : keymap.conflictsOf(info.action, apple)) {
    const AppActionInfo& otherInfo = infoOf(other);
    const bool sharedByDesign =
        otherInfo.group != info.group && keepsItsDefault(keymap, info) && keepsItsDefault(keymap, otherInfo);
    if (!sharedByDesign) shown << other;
  }
  return shown;
}

}  // namespace

QList<ShortcutSection> shortcutSections(const Keymap& keymap, bool apple) {
  QList<ShortcutSection> sections;
  for (const ShortcutGroup group : {ShortcutGroup::general, ShortcutGroup::sessions, ShortcutGroup::terminal,
                                    ShortcutGroup::editor, ShortcutGroup::data, ShortcutGroup::browser}) {
    ShortcutSection section{group, {}};
    for (const AppActionInfo& info : appActions()) {
      if (info.group != group) continue;
      const std::optional<KeyCombo> combo = keymap.comboOf(info.action);
      section.rows << ShortcutRow{info.action, combo ? combo->labelKeys(apple) : QStringList(),
                                  keymap.isOverridden(info.action), clashesToShow(keymap, info, apple)};
    }
    sections << section;
  }
  return sections;
}

}  // namespace quorindal
