/*
 * Checks the catalogue as data, then the texts made from it, then the widgets that show them.
 * Entries registered across the program are collected and searched for missing languages,
 * differing placeholders and repeated keys. Texts are then filled with named values in either
 * language, and followLanguage runs a widget's reaction again whenever the scope that applies to
 * it changes language. The widget tests depend on the order in which scopes are installed and
 * widgets placed, because the nearest scope above a widget decides.
 */
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "l10n/text.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const AppLocalizations& english() { return lookupAppLocalizations(QLocale("en")); }
const AppLocalizations& french() { return lookupAppLocalizations(QLocale("fr")); }

TEST(CatalogueTest, EveryKeyOfTheApplicationHasBothLanguagesAndTheSamePlaceholders) {
  // The list holds whatever was registered in this test program, so a key is found only if the
  // code that registers it is linked in.
  const QList<CatalogueEntry> entries = catalogueEntries();
  QStringList keys;
  for (const CatalogueEntry& entry : entries) keys << entry.key;
  // The texts of every area register themselves: the menus', the engine's, the controls', the shell's and
  // the screens'.
  for (const char* key : {"app.trayShowApp", "engine.unlockPrompt", "widgets.reveal", "time.minutesAgo",
                          "shell.settings", "rail.keptCount", "settings.title", "shortcut.palette",
                          "updateRequired.title", "vault.masterPassword", "welcome.tagline"}) {
    EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
  }
  // The whole list of problems is compared with an empty one, so a failure prints each faulty key
  // with its reason.
  EXPECT_EQ(catalogueProblems(entries), QStringList());
}

TEST(CatalogueTest, FindsWhatIsWrongWithAnEntry) {
  struct Case {
    const char* name;
    QList<CatalogueEntry> entries;
    QStringList problems;
  };
  // A text of blanks counts as missing, and so does a counted text whose last, general form is
  // empty. Placeholders are compared for the language as a whole and not form by form: "No host"
  // may lack {count} because "{count} hosts" beside it has it.
  const Case cases[] = {
      {"sound", {{"a.ok", {"Open {name}"}, {"Ouvrir {name}"}}}, {}},
      {"no French", {{"a.open", {"Open"}, {}}}, {"a.open: no French text"}},
      {"an empty English", {{"a.open", {" "}, {"Ouvrir"}}}, {"a.open: no English text"}},
      {"a counted text without its general French form",
       {{"a.count", {"{count} host", "{count} hosts"}, {"{count} hôte", ""}}},
       {"a.count: no French text"}},
      {"a placeholder only in English",
       {{"a.removed", {"{name} removed"}, {"Supprimé"}}},
       {"a.removed: placeholders differ (English {name}, French {})"}},
      {"placeholders named apart",
       {{"a.moved", {"{from} to {to}"}, {"{de} vers {to}"}}},
       {"a.moved: placeholders differ (English {from}, {to}, French {de}, {to})"}},
      {"a form may leave the count out", {{"a.count", {"No host", "{count} hosts"}, {"{count} hôte"}}}, {}},
      {"a key used twice",
       {{"a.open", {"Open"}, {"Ouvrir"}}, {"a.open", {"Open"}, {"Ouvrir"}}},
       {"a.open: the key is used twice"}},
  };
  for (const Case& c : cases) EXPECT_EQ(catalogueProblems(c.entries), c.problems) << c.name;
}

const Text kRemoved{"test.removed", "{name} removed from {group}", "{name} retiré de {group}"};
// The French side has no zero form, so a count of 0 falls to its singular and gives "0 hôte",
// where English says "No host". Only the general forms use {group}.
const CountedText kHosts{"test.hosts",
                         {.zero = "No host", .one = "{count} host", .other = "{count} hosts in {group}"},
                         {.one = "{count} hôte", .other = "{count} hôtes dans {group}"}};

TEST(CatalogueTest, TextsAreGivenInTheCataloguesLanguageWithTheirValues) {
  EXPECT_EQ(english().text(kRemoved, {{"name", "web"}, {"group", "prod"}}), "web removed from prod");
  EXPECT_EQ(french().text(kRemoved, {{"name", "web"}, {"group", "prod"}}), QString::fromUtf8("web retiré de prod"));
  // A value is never read as a placeholder of its own, and a missing value leaves the placeholder.
  EXPECT_EQ(english().text(kRemoved, {{"name", "{group}"}}), "{group} removed from {group}");

  struct Case {
    qint64 count;
    const char* english;
    const char* french;
  };
  for (const Case& c : {Case{0, "No host", "0 hôte"}, Case{1, "1 host", "1 hôte"},
                        Case{2, "2 hosts in {count}", "2 hôtes dans {count}"}}) {
    // The group's value is itself the text "{count}". For 2 the result must keep it, as in "2
    // hosts in {count}"; filling the placeholders one after another could turn it into "2 hosts in
    // 2".
    EXPECT_EQ(english().count(kHosts, c.count, {{"group", "{count}"}}), QString::fromUtf8(c.english)) << c.count;
    EXPECT_EQ(french().count(kHosts, c.count, {{"group", "{count}"}}), QString::fromUtf8(c.french)) << c.count;
  }
}

TEST(FollowLanguageTest, AWidgetShowsTheLanguageInEffectAndFollowsItsSwitches) {
  QWidget root;
  LocalizationScope::install(&root, english());
  // Built before it is placed: the language of the platform first, the root's once it is there.
  auto* page = new QWidget;
  auto* label = new QLabel(page);
  int applied = 0;
  followLanguage(label, [label, &applied](const AppLocalizations& t) {
    ++applied;
    label->setText(t.text(kRemoved, {{"name", "a"}, {"group", "b"}}));
  });
  // The page has no parent yet, so this scope is the only one above the label, and installing it
  // has to reach a reaction registered earlier.
  LocalizationScope::install(page, french());
  EXPECT_EQ(label->text(), QString::fromUtf8("a retiré de b")) << "a scope installed above it";
  (new QVBoxLayout(&root))->addWidget(page);
  // Until now the page's own French scope was nearer to the label than the root's. Deleting it
  // leaves the root's English one as the nearest, which the label must show once the root is
  // shown.
  delete page->findChild<LocalizationScope*>();
  root.show();
  EXPECT_EQ(label->text(), "a removed from b") << "placed under the root, shown";

  // Read only now, because the placing and showing above may run the reaction several times; from
  // here on the number must stay still for an unchanged language.
  const int before = applied;
  LocalizationScope::install(&root, english());
  EXPECT_EQ(applied, before) << "the same language is no change";
  LocalizationScope::install(&root, french());
  EXPECT_EQ(label->text(), QString::fromUtf8("a retiré de b"));
}

TEST(FollowLanguageTest, RunsOnceMoreWhenFirstPlacedUnderAScopeOfTheLanguageItShowed) {
  // A reaction may read what only the window gives; placed, it runs again even in the same language.
  QWidget root;
  // The scope has the language the widget falls back to without one, so a second run can't be
  // explained by a change of language.
  LocalizationScope::install(&root, AppLocalizations::ofPlatform());
  auto* widget = new QWidget;
  int applied = 0;
  followLanguage(widget, [&applied](const AppLocalizations&) { ++applied; });
  EXPECT_EQ(applied, 1);
  widget->setParent(&root);
  EXPECT_EQ(applied, 2);
  // Neither installing the same language again nor the first show may count as another placement.
  LocalizationScope::install(&root, AppLocalizations::ofPlatform());
  widget->show();
  EXPECT_EQ(applied, 2) << "once only";
}

}  // namespace
}  // namespace quorindal
