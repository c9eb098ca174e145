#pragma once

// What the settings screen offers and how a choice becomes a setting; the screen's widgets only
// show these and pass the user's pick on.

#include "ui/app/app_settings.h"
#include "ui/theme/vo_fonts.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

class AccountService;

class SettingsController;

// Below this width a labelled row puts its label above a full-width control.
inline constexpr int kSettingsRowStackWidth = 420;
inline constexpr int kSettingsRowControlWidth = 240;
inline bool settingsRowStacks(int width) { return width < kSettingsRowStackWidth; }

// The terminal sizes offered, in points.
const QList<int>& terminalSizeChoices();
// The offered size a stored size is, if any.
std::optional<int> terminalSizeChoiceOf(double size);

// Auto-lock delays in minutes; 0 is never.
const QList<int>& autoLockChoices();

// The bundled monospaced fonts, then (except at touch density) the usual system ones.
QList<VoFont> terminalFontChoices(bool touch);

// "system" when no language is stored, else the stored code.
QString languageChoiceOf(const AppSettings& settings);
// "system" clears the stored language, "fr" or "en" stores it and, while an account is signed
// in, tells the account too (its failure is ignored).
QCoro::Task<void> chooseLanguage(SettingsController& settings, QString choice, AccountService* account = nullptr);

}  // namespace quorindal
