#pragma once

#include "l10n/app_localizations.h"

#include <QString>

namespace quorindal {

// The texts the engine shows or sends itself, in the language in effect. The engine starts in the
// system's language; Engine::setLanguage switches it at run time, and the next use shows the new
// language.
class EngineTexts {
 public:
  explicit EngineTexts(const AppLocalizations& localizations) : localizations_(&localizations) {}

  static EngineTexts english();
  static EngineTexts french();

  const AppLocalizations& localizations() const { return *localizations_; }
  void setLocalizations(const AppLocalizations& localizations) { localizations_ = &localizations; }

  QString myDevicesLabel() const;      // the vault group that holds the user's own computers
  QString localTerminalTitle() const;  // default title of local terminals
  QString languageTag() const { return localizations_->localeName(); }  // the language sent to the account server
  QString unlockPrompt() const;  // shown by the system's authentication prompt at quick unlock

  bool operator==(const EngineTexts& other) const { return localizations_ == other.localizations_; }

 private:
  const AppLocalizations* localizations_;
};

}  // namespace quorindal
