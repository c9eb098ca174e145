/*
 * Runs the shell's navigation helpers on a new NavController and checks the state they leave. The
 * helpers get the open session ids as a plain list, so a closed session is simply an id missing
 * from the next list passed in. Outcomes are read from nav.current(), where shownOf picks out the
 * session on show.
 */
#include "ui/shell/shell_navigation.h"

#include "ui/app/nav_controller.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

std::optional<QString> shownOf(const NavController& nav) { return shownSessionId(nav.current()); }

TEST(ShellNavigationTest, DigitsShowTheSessionAtTheirPositionOnly) {
  NavController nav;
  const QStringList open{"a", "b", "c"};
  // Positions count from 1: 5 lies past the three sessions and changes nothing, while 3 is the
  // last one, "c".
  showSessionAt(nav, open, 5);
  EXPECT_EQ(shownOf(nav), std::nullopt);
  showSessionAt(nav, open, 3);
  EXPECT_EQ(shownOf(nav), QString("c"));
}

TEST(ShellNavigationTest, StepsWrapAroundAndStartFromMinusOneWhenTheShownSessionIsNotOpen) {
  const struct {
    QStringList open;
    std::optional<QString> shown;
    int step;
    QString expected;
  } cases[] = {
      {{"a", "b", "c"}, "b", +1, "c"},    {{"a", "b", "c"}, "c", +1, "a"},
      {{"a", "b", "c"}, "a", -1, "c"},    {{"a"}, "gone", +1, "a"},
      {{"a"}, "gone", -1, "a"},           {{"a", "b"}, "gone", -1, "a"},
      {{"a", "b", "c"}, "gone", -1, "b"}, {{"a", "b", "c"}, std::nullopt, +1, "a"},
  };
  // A shown id that is not in the list counts as index -1. With three sessions and step -1 that
  // gives -2, which wraps to 1, "b"; with one session -2 must wrap to 0, so adding the length once
  // would not be enough.
  for (const auto& c : cases) {
    NavController nav;
    if (c.shown) nav.openSession(*c.shown);
    stepSession(nav, c.open, c.step);
    EXPECT_EQ(shownOf(nav), c.expected) << c.open.join(",").toStdString() << " step " << c.step;
  }
  NavController nav;
  stepSession(nav, {}, +1);
  EXPECT_EQ(nav.current(), NavState{}) << "nothing happens without a session";
}

TEST(ShellNavigationTest, SplitTogglePicksTheFirstOtherSessionOrTheShownOne) {
  NavController nav;
  nav.openSession("b");
  toggleSplit(nav, {"a", "b"});
  EXPECT_EQ(nav.current().secondarySessionId, QString("a"));
  toggleSplit(nav, {"a", "b"});
  EXPECT_EQ(nav.current().secondarySessionId, std::nullopt);

  NavController alone;
  alone.openSession("a");
  toggleSplit(alone, {"a"});
  EXPECT_EQ(alone.current().secondarySessionId, QString("a")) << "its own partner: no second pane is drawn";
  toggleSplit(alone, {"a"});
  EXPECT_EQ(alone.current().secondarySessionId, std::nullopt);
}

TEST(ShellNavigationTest, RepairMovesAwayFromVanishedSessionsOnly) {
  NavController nav;
  nav.openSession("a");
  nav.openSession("b");
  nav.splitWith(QString("c"));
  const NavState before = nav.current();
  repairNavigation(nav, {"a", "b", "c"});
  EXPECT_EQ(nav.current(), before) << "closing nothing shown leaves the state alone";

  repairNavigation(nav, {"a", "b"});
  EXPECT_EQ(nav.current().secondarySessionId, std::nullopt);
  EXPECT_EQ(shownOf(nav), QString("b"));

  repairNavigation(nav, {"a"});
  EXPECT_EQ(shownOf(nav), QString("a"));

  // With no session left the target falls back to ParcTarget, and the remembered id is cleared
  // too.
  repairNavigation(nav, {});
  EXPECT_TRUE(std::holds_alternative<ParcTarget>(nav.current().target));
  EXPECT_EQ(nav.current().lastSessionId, std::nullopt);
}

}  // namespace
}  // namespace quorindal
