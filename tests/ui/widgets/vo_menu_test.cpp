/*
 * Opens popup menus and a select box on a real window and drives them with simulated clicks and
 * keys. showVoMenu puts a modal route holding a panel on the window and returns a task; choosing a
 * row ends the task with that item's value, and dismissing the menu ends it with nullopt. The
 * select opens the same kind of panel but reports through a callback and leaves its own value
 * alone. Placement and row height are checked apart from any open menu.
 */
#include "ui/widgets/vo_menu.h"
#include "l10n/localization_scope.h"
#include "ui/widgets/vo_select.h"

#include "support/run_task.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

struct MenuWindow : TestWindow {
  // Reduced motion keeps transitions from stretching the waits below. The theme is installed
  // during construction, before a test can open a menu on the window.
  MenuWindow() {
    Vo vo = Vo::of(this);
    vo.motion.reduced = true;
    VoThemeScope::install(this, vo);
  }
  // Looks the panel up afresh on each call, because it belongs to one route and a second menu
  // brings another. Gives null when no route is open.
  VoMenuPanel* panel() const { return route() ? route()->findChild<VoMenuPanel*>("menu-panel") : nullptr; }
  VoModalRoute* route() const {
    auto routes = VoModalRoute::openRoutes(this);
    return routes.isEmpty() ? nullptr : routes.last();
  }
};

// The nullopt entry is a divider and takes a row number of its own, so Open is row 0 and Delete &
// purge is row 2.
VoMenuEntries<QString> threeWithDivider() {
  return {VoMenuItem<QString>{"open", "Open"}, std::nullopt,
          VoMenuItem<QString>{"rm", "Delete & purge", VoGlyph::close, std::nullopt, true}};
}

TEST(VoMenu, ClickChoosesAnItemDividersCannotBeChosen) {
  MenuWindow window;
  // The menu is already open when this returns, so the test can act on the panel first and run the
  // task afterwards to collect the answer.
  auto task = showVoMenu<QString>(&window, threeWithDivider(), window.mapToGlobal(QPoint(100, 100)));
  VoMenuPanel* panel = window.panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->rowRect(1).height(), 9);
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  EXPECT_NE(window.route(), nullptr) << "a divider click chooses nothing";
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(2).center());
  EXPECT_EQ(runTask(std::move(task), 2s), std::optional<QString>("rm"));
}

TEST(VoMenu, KeyboardSkipsDividersAndEscapeDismisses) {
  MenuWindow window;
  auto task = showVoMenu<QString>(&window, threeWithDivider(), window.mapToGlobal(QPoint(10, 10)));
  VoMenuPanel* panel = window.panel();
  // The panel must take the focus by itself, or a user's key presses would not reach it.
  EXPECT_EQ(QApplication::focusWidget(), panel);
  QTest::keyClick(panel, Qt::Key_Down);
  // The first Down takes row 0; the next one jumps over the divider at 1 to row 2.
  EXPECT_EQ(panel->highlighted(), 0);
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(panel->highlighted(), 2);
  QTest::keyClick(panel, Qt::Key_Down);
  EXPECT_EQ(panel->highlighted(), 2) << "stays on the last item";
  QTest::keyClick(panel, Qt::Key_Up);
  EXPECT_EQ(panel->highlighted(), 0);
  QTest::keyClick(panel, Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt);

  // The first menu is finished, so each further round opens a new one and must not use the old
  // panel pointer.
  auto second = showVoMenu<QString>(&window, threeWithDivider(), window.mapToGlobal(QPoint(10, 10)));
  QTest::keyClick(window.panel(), Qt::Key_End);
  QTest::keyClick(window.panel(), Qt::Key_Return);
  EXPECT_EQ(runTask(std::move(second), 2s), std::optional<QString>("rm"));

  auto third = showVoMenu<QString>(&window, threeWithDivider(), window.mapToGlobal(QPoint(10, 10)));
  // This click goes to the route rather than the panel. The menu opened at 10, 10, far from 700,
  // 500.
  QTest::mouseClick(window.route(), Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(runTask(std::move(third), 2s), std::nullopt) << "a click outside dismisses";
}

TEST(VoMenu, ASwitchOfLanguageClosesAnOpenMenu) {
  MenuWindow window;
  LocalizationScope::install(&window, AppLocalizations::ofLocale(QLocale(QLocale::English)));
  auto task = showVoMenu<QString>(&window, threeWithDivider(), window.mapToGlobal(QPoint(10, 10)));
  ASSERT_NE(window.panel(), nullptr);
  LocalizationScope::install(&window, AppLocalizations::ofLocale(QLocale(QLocale::English)));
  // Gives any closing that was posted to the event loop a chance to run; without it the next check
  // could pass too early.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.route()->isClosing()) << "the same language again keeps it open";
  LocalizationScope::install(&window, AppLocalizations::ofLocale(QLocale(QLocale::French)));
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt);
}

TEST(VoMenu, StaysInsideTheWindow) {
  // The menu is shifted to fit, then shrunk if it still does not. At x 750 in a window 800 wide, a
  // menu 200 wide moves to 600; in a 150 by 100 window it takes exactly that size at 0, 0.
  // Negative points are raised to 0.
  const struct {
    QSize window;
    QPoint point;
    QSize menu;
    QRect expected;
  } cases[] = {
      {{800, 600}, {100, 100}, {200, 150}, {100, 100, 200, 150}},
      {{800, 600}, {750, 580}, {200, 150}, {600, 450, 200, 150}},
      {{150, 100}, {50, 50}, {200, 150}, {0, 0, 150, 100}},
      {{800, 600}, {-20, -5}, {200, 150}, {0, 0, 200, 150}},
  };
  for (const auto& c : cases) EXPECT_EQ(voMenuRect(c.window, c.point, c.menu), c.expected);
}

TEST(VoMenu, TouchRowsAreTaller) {
  QWidget host;
  VoThemeScope::install(&host, voWithDensity(&host, VoDensity::touch));
  auto* panel = new VoMenuPanel({VoMenuRow{false, "A"}}, &host);
  EXPECT_EQ(panel->rowHeight(), 52);
  // Has no parent and so no theme scope above it, which gives the default row height to compare
  // with touch.
  VoMenuPanel desktop({VoMenuRow{false, "A"}});
  EXPECT_EQ(desktop.rowHeight(), 36);
}

using Choice = std::optional<QString>;

struct SelectWindow : MenuWindow {
  SelectWindow() {
    select = new VoSelect<Choice>(this);
    select->setGeometry(20, 20, 200, 30);
    select->show();
    // The first item's value is itself nullopt, so choosing None has to be told apart from
    // dismissing the list: the former calls the callback with nullopt, the latter does not call
    // it.
    select->setItems({VoMenuItem<Choice>{std::nullopt, "None"}, VoMenuItem<Choice>{QString("a"), "Alpha"}});
    // Records the choice without calling setValue, so a test can see that the select does not
    // change its own value.
    select->setOnChanged([this](const Choice& v) { changes.push_back(v); });
  }
  VoSelect<Choice>* select;
  std::vector<Choice> changes;
};

TEST(VoSelect, ShowsTheChosenLabelOrThePlaceholder) {
  SelectWindow w;
  const VoColors c = Vo::of(w.select).colors;
  w.select->setValue(QString("a"));
  EXPECT_EQ(w.select->displayText(), "Alpha");
  EXPECT_EQ(w.select->textColor(), c.ink);
  // A value that matches no item is accepted. The text stays empty until a placeholder is set,
  // which is then drawn in the muted colour.
  w.select->setValue(QString("zzz"));
  EXPECT_EQ(w.select->displayText(), "");
  w.select->setPlaceholder(QString("Pick one"));
  EXPECT_EQ(w.select->displayText(), "Pick one");
  EXPECT_EQ(w.select->textColor(), c.inkMuted);
}

TEST(VoSelect, ChoosingAnItemWhoseValueIsNoneReportsNoneDismissingReportsNothing) {
  SelectWindow w;
  w.select->setValue(QString("a"));
  QTest::mouseClick(w.select, Qt::LeftButton);
  ASSERT_NE(w.panel(), nullptr);
  // The select's top is at 20 and its height is 30, so its lower edge is at 50 and the list starts
  // at 52.
  EXPECT_EQ(w.route()->page()->geometry().topLeft(), QPoint(20, 52)) << "opens 2 pixels under the select";
  QTest::keyClick(w.panel(), Qt::Key_Escape);
  // Waits for the route to go before reading changes, and before the next click opens the list
  // again.
  ASSERT_TRUE(waitUntil([&] { return w.route() == nullptr; }, 1s));
  EXPECT_TRUE(w.changes.empty());

  QTest::mouseClick(w.select, Qt::LeftButton);
  QTest::mouseClick(w.panel(), Qt::LeftButton, {}, w.panel()->rowRect(0).center());
  ASSERT_TRUE(waitUntil([&] { return !w.changes.empty(); }, 1s));
  // One report holding nullopt, unlike the empty vector after the dismissal.
  EXPECT_EQ(w.changes, std::vector<Choice>{std::nullopt});
  EXPECT_EQ(w.select->value(), Choice("a")) << "controlled: the owner sets the value";
}

// From the keyboard, the list starts at the chosen row: Down then Return takes the next one,
// Return alone keeps the choice.
TEST(VoSelect, TheListOpensAtTheChosenRow) {
  // None is row 0 and Alpha row 1. An unlisted value highlights no row, so Down goes to row 0 and
  // reports nullopt. Return on the current choice still makes a report.
  const struct {
    const char* name;
    Choice value;
    std::vector<Qt::Key> keys;
    Choice chosen;
  } cases[] = {
      {"Down from None", std::nullopt, {Qt::Key_Down, Qt::Key_Return}, QString("a")},
      {"Up from Alpha", QString("a"), {Qt::Key_Up, Qt::Key_Return}, std::nullopt},
      {"Return keeps Alpha", QString("a"), {Qt::Key_Return}, QString("a")},
      {"a value not listed starts nowhere", QString("zzz"), {Qt::Key_Down, Qt::Key_Return}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case starts with an empty changes list.
    SelectWindow w;
    w.show();
    w.select->setValue(c.value);
    QTest::mouseClick(w.select, Qt::LeftButton);
    ASSERT_NE(w.panel(), nullptr);
    for (const Qt::Key key : c.keys) QTest::keyClick(w.panel(), key);
    ASSERT_TRUE(waitUntil([&] { return !w.changes.empty(); }, 1s));
    EXPECT_EQ(w.changes, std::vector<Choice>{c.chosen});
  }
}

TEST(VoSelect, DisabledSelectDoesNotOpen) {
  SelectWindow w;
  w.select->setEnabledSelect(false);
  QTest::mouseClick(w.select, Qt::LeftButton);
  stroke(w.select, Qt::Key_Return);
  stroke(w.select, Qt::Key_Space);
  EXPECT_EQ(w.route(), nullptr);
  // Muted ink at 55 percent opacity, fainter than the placeholder's full muted ink.
  EXPECT_EQ(w.select->textColor(), voWithAlpha(Vo::of(w.select).colors.inkMuted, 0.55));
  EXPECT_EQ(w.select->focusPolicy(), Qt::NoFocus);
}

}  // namespace
