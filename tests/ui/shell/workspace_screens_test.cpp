/*
 * Checks that each kind of workspace target leads to a title, a screen and a rail entry, and each
 * phone tab to a page. One table with a target of every kind drives the title and screen tests, so
 * its order and completeness matter to both. Screens are built inside a shown window with real
 * application state and deleted one by one.
 */
#include "ui/shell/workspace_screens.h"

#include "shell_window.h"

#include <gtest/gtest.h>

#include <set>

namespace quorindal::test {
namespace {

struct TitleCase {
  WorkspaceTarget target;
  QString english;
  QString french;
};

// One case per kind of target, in the variant's order.
const TitleCase kTitles[] = {
    {SessionTarget{"s1"}, "Sessions", "Sessions"},
    {EditorTarget{}, "Editor", "Éditeur"},
    {DataTarget{"c1"}, "Data", "Données"},
    {ParcTarget{ParcSection::keychain}, "Library · Keychain", "Parc · Trousseau"},
    {VaultTarget{}, "Vault", "Coffre"},
    {SettingsTarget{}, "Settings", "Réglages"},
    {BrowserTarget{}, "Browser", "Navigateur"},
};

// A kind added to the variant without a row here stops the build.
TEST(WorkspaceScreensTest, EveryKindOfTargetHasItsRowAndItsTitle) {
  static_assert(std::size(kTitles) == std::variant_size_v<WorkspaceTarget>, "a case for every kind of target");
  const AppLocalizationsEn en;
  const AppLocalizationsFr fr;
  for (std::size_t i = 0; i < std::size(kTitles); ++i) {
    const TitleCase& c = kTitles[i];
    // Equal indexes prove that the rows are all of different kinds; the count alone would let one
    // kind appear twice and hide another.
    ASSERT_EQ(c.target.index(), i);
    EXPECT_EQ(workspaceTitle(en, c.target), c.english);
    EXPECT_EQ(workspaceTitle(fr, c.target), c.french);
    EXPECT_FALSE(screenNameFor(c.target).isEmpty()) << c.english.toStdString();
  }
}

// The object name must equal screenNameFor of the same target, which ties the two lookups
// together.
TEST(WorkspaceScreensTest, EachScreenIsMadeUnderItsNameAndEachRailEntrySelectsOnlyItsKind) {
  ShellState state;
  ShellWindow window(*state.container, {1100, 700});
  auto* host = window.put(new QWidget);
  for (const TitleCase& c : kTitles) {
    QWidget* screen = screenFor(c.target, WidthClass::wide, host);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parentWidget(), host);
    EXPECT_EQ(screen->objectName(), screenNameFor(c.target)) << c.english.toStdString();
    // Deleted before the next one is made, so the host holds one screen at a time.
    delete screen;
  }

  std::set<QString> keys;
  for (const WorkspaceRailEntry& rail : workspaceRailEntries()) {
    EXPECT_TRUE(keys.insert(rail.entry.key).second) << "one entry per key";
    int selecting = 0;
    // Counts the kinds this entry answers to: 1 means that it lights up for its own kind alone, 2
    // that two pages would share it.
    for (const TitleCase& c : kTitles) selecting += rail.selects(c.target) ? 1 : 0;
    // The Account entry leads to the vault page, whose own entry is the selected one there.
    const int expected = rail.entry.key == QLatin1String("rail-account") ? 0 : 1;
    EXPECT_EQ(selecting, expected) << rail.entry.key.toStdString() << " is selected by one kind of target";
  }
  EXPECT_TRUE(keys.count("rail-vault") && keys.count("rail-account") && keys.count("rail-settings"));
}

// Runs at a phone's width, and each page is found by tab rather than by target.
TEST(WorkspaceScreensTest, EachPhoneTabHasItsPage) {
  ShellState state;
  ShellWindow window(*state.container, {390, 700});
  auto* host = window.put(new QWidget);
  const struct {
    PhoneTab tab;
    QString name;
  } cases[] = {
      {PhoneTab::sessions, "phone-sessions"},
      {PhoneTab::parc, "parc"},
      {PhoneTab::vault, "vault"},
      {PhoneTab::settings, "settings"},
  };
  for (const auto& c : cases) {
    QWidget* page = pageFor(c.tab, host);
    EXPECT_EQ(page->objectName(), c.name);
    delete page;
  }
}

}  // namespace
}  // namespace quorindal::test
