#pragma once

// followLanguage(): a widget shows texts of the catalogue in effect above it. `apply` runs once
// the widget is under a LocalizationScope (at once when it already is, else at its parent
// change, polish or show) and again whenever that scope switches language. Widgets made before
// they are placed under the root set their texts here rather than in their constructor.

#include "l10n/app_localizations.h"

#include <functional>

class QWidget;

namespace quorindal {

void followLanguage(QWidget* widget, std::function<void(const AppLocalizations&)> apply);

}  // namespace quorindal
