/*
 * Chooses a catalogue for a locale and produces its texts. A language tag is reduced to a bare
 * code, which selects one of two shared catalogues; text and count then pick the wording by
 * language and fill its placeholders in a single pass. Widgets find their catalogue through the
 * nearest scope above them.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_texts.h"
#include "l10n/localization_scope.h"

#include <optional>
#include <stdexcept>

namespace quorindal {
namespace {

// The language subtag after QLocale's canonical mapping ("iw" → "he", "fr_CA" → "fr").
QString languageCode(const QLocale& locale) {
  // QLocale turns a tag it does not know into the C locale; "c" is not in the supported list, so
  // such a tag counts as unsupported.
  if (locale.language() == QLocale::C) return QStringLiteral("c");
  return QLocale::languageToCode(locale.language());
}

// One pass over the wording: a value that itself holds "{…}" (a host named "{count}") is not
// filled again.
QString filled(const QString& text, TextArgs args, const std::optional<QString>& count = std::nullopt) {
  QString out;
  out.reserve(text.size());
  qsizetype at = 0;
  // With a = 3, "{a} of {b}" becomes "3 of {b}": the first round writes 3 and moves to index 3,
  // the second copies " of " and leaves {b} as it is.
  while (at < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('{'), at);
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 1);
    // No further complete placeholder: the rest, an unclosed brace included, is copied as it
    // stands after the loop.
    if (close < 0) break;
    const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
    std::optional<QString> value;
    // The count takes precedence over an argument also named count; among arguments of the same
    // name the first wins.
    if (count && name == QLatin1String("count")) value = count;
    for (const auto& [argName, argValue] : args) {
      if (!value && name == QLatin1String(argName)) value = argValue;
    }
    out += QStringView(text).mid(at, open - at);
    if (value) {
      out += *value;
    } else {
      out += QStringView(text).mid(open, close - open + 1);
    }
    at = close + 1;
  }
  out += QStringView(text).mid(at);
  return out;
}

// Keeps a form that is absent (null) distinct from one that is present but empty.
std::optional<QString> formOf(const char* form) {
  if (!form) return std::nullopt;
  return QString::fromUtf8(form);
}

}  // namespace

QString AppLocalizations::text(const Text& text, TextArgs args) const {
  return filled(QString::fromUtf8(french_ ? text.french : text.english), args);
}

QString AppLocalizations::count(const CountedText& text, qint64 count, TextArgs args) const {
  const CountedForms& forms = french_ ? text.french : text.english;
  const PluralForms plural{.zero = formOf(forms.zero),
                           .one = formOf(forms.one),
                           .many = formOf(forms.many),
                           .other = QString::fromUtf8(forms.other ? forms.other : "")};
  // The form is chosen before filling, and the number is written in plain digits without grouping:
  // 1234 gives "1234".
  return filled(pluralForm(localeName_, count, plural), args, QString::number(count));
}

QString AppLocalizations::trayShowApp() const { return text(app_texts::trayShowApp); }
QString AppLocalizations::trayQuitApp() const { return text(app_texts::trayQuitApp); }
QString AppLocalizations::actionLocalTerminal() const { return text(app_texts::actionLocalTerminal); }
QString AppLocalizations::actionNewConnection() const { return text(app_texts::actionNewConnection); }
QString AppLocalizations::editorSessionPrefix() const { return text(app_texts::editorSessionPrefix); }
QString AppLocalizations::trayNoSession() const { return text(app_texts::trayNoSession); }

const AppLocalizations& AppLocalizations::of(const QWidget* widget) {
  if (const auto* scope = LocalizationScope::nearest(widget)) return scope->localizations();
  throw std::logic_error("AppLocalizations::of: the widget is outside any LocalizationScope");
}

const AppLocalizations& AppLocalizations::inEffect(const QWidget* widget) {
  if (const auto* scope = LocalizationScope::nearest(widget)) return scope->localizations();
  return ofPlatform();
}

const AppLocalizations& AppLocalizations::ofLocale(const QLocale& locale) {
  // Resolving first keeps the lookup from throwing: "de_DE" is unsupported and becomes "en".
  return lookupAppLocalizations(QLocale(resolveAppLanguage(QString(), {locale.name()})));
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
  // Built at the first call and kept until the program ends. There is one object per language, so
  // callers may hold its address and compare addresses to tell languages apart.
  static const AppLocalizationsEn english;
  static const AppLocalizationsFr french;
  const QString code = languageCode(locale);
  if (code == QLatin1String("en")) return english;
  if (code == QLatin1String("fr")) return french;
  throw std::invalid_argument(
      ("no message catalogue for the locale \"" + locale.name() + "\"; the supported languages are en and fr")
          .toStdString());
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) {
  return kSupportedLanguages.contains(languageCode(locale));
}

QString resolveAppLanguage(const QString& chosen, const QStringList& platformLanguages) {
  // The returned code has no region: a choice of "fr_CA" gives "fr". An unsupported choice is
  // passed over, not reported.
  if (!chosen.isEmpty() && AppLocalizationsDelegate::isSupported(QLocale(chosen))) return languageCode(QLocale(chosen));
  for (const QString& tag : platformLanguages) {
    const QLocale locale(tag);
    if (AppLocalizationsDelegate::isSupported(locale)) return languageCode(locale);
  }
  return kSupportedLanguages.first();
}

}  // namespace quorindal
