/*
 * Supplies the lists the settings page offers and maps stored values to entries of those lists and
 * back.
 */
#include "ui/screens/settings/settings_choices.h"

#include "api/account_service.h"
#include "core/ignoring_failure.h"
#include "ui/app/settings_controller.h"

#include <cmath>

namespace quorindal {

const QList<int>& terminalSizeChoices() {
  static const QList<int> sizes{11, 12, 13, 14, 15, 16, 18, 20};
  return sizes;
}

std::optional<int> terminalSizeChoiceOf(double size) {
  for (const int choice : terminalSizeChoices()) {
    // A stored 13.0 gives 13, while 13.5 matches nothing and gives nullopt, so no entry is picked
    // for it.
    if (std::abs(size - choice) < 1e-9) return choice;
  }
  return std::nullopt;
}

const QList<int>& autoLockChoices() {
  static const QList<int> minutes{1, 2, 5, 15, 30, 60, 0};
  return minutes;
}

QList<VoFont> terminalFontChoices(bool touch) {
  QList<VoFont> fonts = monoFonts();
  if (!touch) fonts << systemMonoFonts();
  return fonts;
}

QString languageChoiceOf(const AppSettings& settings) { return settings.localeCode.value_or(QStringLiteral("system")); }

QCoro::Task<void> chooseLanguage(SettingsController& settings, QString choice, AccountService* account) {
  if (choice == QLatin1String("system")) return settings.setLocale(std::nullopt);
  // The account update is not awaited: the local language is set whatever becomes of it, and a
  // null account skips it.
  if (account && account->status().value() == AccountStatus::signedIn) ignoringFailure(account->updateLocale(choice));
  return settings.setLocale(choice);
}

}  // namespace quorindal
