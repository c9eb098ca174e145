/*
 * Pins down how a language is chosen and how widgets come to read it. A locale is reduced to one
 * of two catalogues, the user's choice and the platform's list are resolved to one language name,
 * and a count is matched to one of its plural forms. The catalogue then reaches widgets through a
 * LocalizationScope installed on one of their ancestors, and AppLocalizations::of looks that scope
 * up. Such a lookup needs a scope in place first, since a widget without one makes it throw.
 */
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"

#include <QSignalSpy>
#include <QWidget>

#include <gmock/gmock.h>

namespace quorindal {
namespace {

// The order here is the order of both expected lists below, so a text added or moved here has to
// change in the English and the French list alike.
QStringList menuTexts(const AppLocalizations& l) {
  return {l.trayShowApp(),         l.trayQuitApp(),         l.actionLocalTerminal(),
          l.actionNewConnection(), l.editorSessionPrefix(), l.trayNoSession()};
}

TEST(AppLocalizationsTest, MenuTextsInTheMenuLanguage) {
  const AppLocalizations& english = AppLocalizationsDelegate::load(QLocale("en_GB"));
  EXPECT_EQ(english.localeName(), "en");
  EXPECT_FALSE(english.isFrench());
  EXPECT_EQ(menuTexts(english), (QStringList{"Show Quorindal", "Quit Quorindal", "Local terminal", "New connection…",
                                             "Editor", "No open session"}));

  const AppLocalizations& french = AppLocalizationsDelegate::load(QLocale("fr_CA"));
  EXPECT_EQ(french.localeName(), "fr");
  EXPECT_TRUE(french.isFrench());
  EXPECT_EQ(menuTexts(french), (QStringList{"Afficher Quorindal", "Quitter Quorindal", "Terminal local",
                                            "Nouvelle connexion…", "Éditeur", "Aucune session ouverte"}));
}

TEST(AppLocalizationsTest, OnlyEnglishAndFrenchAreSupported) {
  EXPECT_TRUE(AppLocalizationsDelegate::isSupported(QLocale("en_US")));
  EXPECT_TRUE(AppLocalizationsDelegate::isSupported(QLocale("fr_BE")));
  EXPECT_FALSE(AppLocalizationsDelegate::isSupported(QLocale("de_DE")));
  EXPECT_FALSE(AppLocalizationsDelegate::shouldReload());
  // FAIL() records a failure and returns without throwing, so the handler below sees only what the
  // lookup threw. An exception of another type passes the handler and fails the test as well.
  try {
    lookupAppLocalizations(QLocale("de_DE"));
    FAIL() << "German has no catalogue";
  } catch (const std::invalid_argument& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("de_DE"));
  }
}

struct LanguageCase {
  QString chosen;
  QStringList platform;
  QString expected;
};

TEST(AppLocalizationsTest, ResolvesTheLanguageInEffect) {
  // An empty choice leaves it to the platform's list, whose first supported entry wins: de-DE,
  // fr-FR gives fr. A chosen language without a catalogue (de) is skipped in the same way. "frr"
  // is a language code of its own, so comparing only its first two letters would wrongly give
  // French.
  const std::vector<LanguageCase> cases = {
      {"", {"de-DE"}, "en"},   {"", {"fr-CA"}, "fr"},          {"en", {"fr-FR"}, "en"}, {"", {"de-DE", "fr-FR"}, "fr"},
      {"de", {"fr-FR"}, "fr"}, {"", {"en-GB", "fr-FR"}, "en"}, {"", {}, "en"},          {"", {"frr"}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveAppLanguage(c.chosen, c.platform), c.expected)
        << c.chosen.toStdString() << " / " << c.platform.join(',').toStdString();
  }
}

struct PluralCase {
  const char* locale;
  qint64 count;
  bool withZero;
  bool withOne;
  bool withMany;
  const char* expected;
};

TEST(PluralRulesTest, ChoosesTheFormOfTheCount) {
  // French counts 0 as singular, so 0 takes "one" unless a zero form is given, while English 0
  // falls to "other". A million takes "many" in French only, and only where that form exists.
  const std::vector<PluralCase> cases = {
      {"en", 0, true, true, false, "zero"},        {"en", 0, false, true, false, "other"},
      {"fr", 0, false, true, false, "one"},        {"fr", 0, true, true, false, "zero"},
      {"fr", 0, false, false, false, "other"},     {"en", 1, false, true, false, "one"},
      {"en", 1, false, false, false, "other"},     {"fr", 1, true, true, false, "one"},
      {"en", 2, true, true, true, "other"},        {"fr", 2, true, true, true, "other"},
      {"fr", 1000000, false, true, true, "many"},  {"fr", 2000000, false, true, false, "other"},
      {"en", 1000000, false, true, true, "other"},
  };
  for (const auto& c : cases) {
    PluralForms forms;
    if (c.withZero) forms.zero = "zero";
    if (c.withOne) forms.one = "one";
    if (c.withMany) forms.many = "many";
    forms.other = "other";
    EXPECT_EQ(pluralForm(c.locale, c.count, forms), c.expected) << c.locale << " " << c.count;
  }
  // With no zero form, a French 0 takes "%1 hôte", and arg(0) makes it "0 hôte"; the plural
  // "hôtes" would be wrong.
  const PluralForms hosts{.zero = std::nullopt, .one = "%1 hôte", .many = std::nullopt, .other = "%1 hôtes"};
  EXPECT_EQ(lookupAppLocalizations(QLocale("fr")).plural(0, hosts).arg(0), "0 hôte");
}

TEST(LocalizationScopeTest, DescendantsReadTheNearestScope) {
  QWidget root;
  auto* panel = new QWidget(&root);
  auto* field = new QWidget(panel);
  auto* scope = LocalizationScope::install(&root, lookupAppLocalizations(QLocale("en")));
  EXPECT_EQ(AppLocalizations::of(field).localeName(), "en");

  QSignalSpy changed(scope, &LocalizationScope::changed);
  // Installing again on the same widget keeps the scope object and switches its language, so
  // connections to it stay valid. The repeat with French changes nothing, which is why one signal
  // is counted for two calls.
  EXPECT_EQ(LocalizationScope::install(&root, lookupAppLocalizations(QLocale("fr"))), scope);
  LocalizationScope::install(&root, lookupAppLocalizations(QLocale("fr")));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(AppLocalizations::of(field).isFrench());

  // The field now has two scopes above it, and the panel's is nearer than the root's. The root
  // itself keeps reading its own.
  LocalizationScope::install(panel, lookupAppLocalizations(QLocale("en")));
  EXPECT_FALSE(AppLocalizations::of(field).isFrench());
  EXPECT_TRUE(AppLocalizations::of(&root).isFrench());

  QWidget stray;
  EXPECT_THROW(AppLocalizations::of(&stray), std::logic_error);
}

}  // namespace
}  // namespace quorindal
