#pragma once

#include <QLocale>
#include <QString>

namespace quorindal {

// The texts the engine needs before any screen exists, in the start-up language.
struct EngineTexts {
  QString myDevicesLabel;      // the vault group that holds the user's own computers
  QString localTerminalTitle;  // default title of local terminals
  QString languageTag;         // sent to the account server as the accepted language
  QString unlockPrompt;        // shown by the system's authentication prompt at quick unlock

  static EngineTexts english();
  static EngineTexts french();
  // "fr" gives the French texts, any other language the English ones.
  static EngineTexts forLanguage(const QString& language);

  // "fr" when the locale's language is French (any region), else "en".
  static QString startupLanguage(const QLocale& locale);

  bool operator==(const EngineTexts&) const = default;
};

}  // namespace quorindal
