#pragma once

// The names of the bindable actions and of their groups, as the shortcut list shows them.

#include "ui/app/app_action.h"

#include <QString>

namespace quorindal {

class AppLocalizations;

QString shortcutActionLabel(const AppLocalizations& l10n, AppAction action);
QString shortcutGroupLabel(const AppLocalizations& l10n, ShortcutGroup group);

}  // namespace quorindal
