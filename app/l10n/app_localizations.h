#pragma once

#include "l10n/plural_rules.h"
#include "l10n/text.h"

#include <QLocale>
#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

namespace quorindal {

// Values for a text's `{name}` placeholders.
using TextArgs = std::initializer_list<std::pair<const char*, QString>>;

// The message catalogue of one language: gives every Text of the application (l10n/text.h) in
// that language. The root puts one in effect for the whole window through LocalizationScope;
// a widget reads it with AppLocalizations::of, the engine through EngineTexts.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;
  AppLocalizations(const AppLocalizations&) = delete;
  AppLocalizations& operator=(const AppLocalizations&) = delete;

  // "en" or "fr".
  const QString& localeName() const { return localeName_; }
  bool isFrench() const { return french_; }

  // The text in this language, its placeholders filled from `args` (a placeholder without a value
  // stays as it is).
  QString text(const Text& text, TextArgs args = {}) const;
  // The form of a counted text for `count` under this language's plural rules, with {count} and
  // the other placeholders filled.
  QString count(const CountedText& text, qint64 count, TextArgs args = {}) const;
  // The form of a counted text given as plain forms.
  QString plural(qint64 count, const PluralForms& forms) const { return pluralForm(localeName_, count, forms); }

  // The menu texts needed outside any screen (the tray and dock menus).
  QString trayShowApp() const;
  QString trayQuitApp() const;
  QString actionLocalTerminal() const;
  QString actionNewConnection() const;
  QString editorSessionPrefix() const;
  QString trayNoSession() const;

  // The catalogue of the nearest LocalizationScope at or above `widget`. A widget outside any
  // scope is a programming error (std::logic_error): the root always installs one.
  static const AppLocalizations& of(const QWidget* widget);
  // The same, or for a widget outside any scope (a control on its own, in a test or before it is
  // placed), the catalogue of the platform's language.
  static const AppLocalizations& inEffect(const QWidget* widget);
  // The catalogue of the locale's language, English for a language without one.
  static const AppLocalizations& ofLocale(const QLocale& locale);
  // The catalogue of the platform's language ("fr" for a French platform, else English).
  static const AppLocalizations& ofPlatform() { return ofLocale(QLocale()); }

 protected:
  AppLocalizations(QString localeName, bool french) : localeName_(std::move(localeName)), french_(french) {}

 private:
  QString localeName_;
  bool french_;
};

class AppLocalizationsEn final : public AppLocalizations {
 public:
  AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), false) {}
};

class AppLocalizationsFr final : public AppLocalizations {
 public:
  AppLocalizationsFr() : AppLocalizations(QStringLiteral("fr"), true) {}
};

// The catalogue of the locale's language: English for "en", French for "fr" (any region).
// Throws std::invalid_argument naming the locale for any other language.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

// What the root registers: which locales have a catalogue and how to get it (at once).
class AppLocalizationsDelegate {
 public:
  static bool isSupported(const QLocale& locale);
  static const AppLocalizations& load(const QLocale& locale) { return lookupAppLocalizations(locale); }
  static bool shouldReload() { return false; }
};

// The supported languages in order of preference; the first is the fallback.
inline const QStringList kSupportedLanguages = {QStringLiteral("en"), QStringLiteral("fr")};

// The language in effect: the user's choice when it names a supported language, else the
// first of the platform's preferred languages that is supported (its region ignored), else
// English. `platformLanguages` are BCP 47 tags, most preferred first (QLocale::uiLanguages()).
QString resolveAppLanguage(const QString& chosen, const QStringList& platformLanguages);

}  // namespace quorindal
