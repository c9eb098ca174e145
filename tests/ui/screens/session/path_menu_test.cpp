/*
 * Checks the menu that picks the address a session connects through: first the entries built from
 * a list of paths, then the choice carried to the session, from the menu itself or by way of the
 * session's context menu. A test starts a menu coroutine, clicks a row in the panel of the
 * window's open route, then runs the coroutine to its end. Row numbers count dividers, so they
 * depend on the order of the entries.
 */
#include "ui/screens/session/path_menu.h"
#include "ui/screens/session/session_context_menu.h"

#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_menu.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// "label [shortcut] ✓" per entry, "—" for a divider.
QStringList pathRows(const VoMenuEntries<PathChoice>& items) {
  QStringList out;
  for (const auto& item : items) {
    if (!item) {
      out << "—";
      continue;
    }
    QString row = item->label;
    if (item->shortcut) row += " [" + *item->shortcut + "]";
    if (item->icon.glyph() == VoGlyph::check) row += " ✓";
    out << row;
  }
  return out;
}

TEST(PathMenuTest, ListsEachPathByNameAndChecksTheForcedOneElseTheOneInUse) {
  const HostPath lan("  office ", "10.0.0.5", 22);
  // Labels are trimmed before use. One that trims to nothing makes the address the row's name, and
  // the shortcut is left out so the address does not show twice.
  const HostPath blank("  ", "10.0.0.6", 2222);
  const HostPath vpn("vpn", "100.64.0.9", 22);
  const QList<HostPath> paths{lan, blank, vpn};
  const struct {
    std::optional<HostPath> current, forced;
    bool automatic;
    QStringList rows;
  } cases[] = {
      {std::nullopt, std::nullopt, false, {"office [10.0.0.5:22]", "10.0.0.6:2222", "vpn [100.64.0.9:22]"}},
      // Labels are not compared: a path in use is found by its address and port.
      {HostPath("other name", "10.0.0.6", 2222),
       std::nullopt,
       true,
       {"Automatic ✓", "—", "office [10.0.0.5:22]", "10.0.0.6:2222 ✓", "vpn [100.64.0.9:22]"}},
      // A forced path keeps the check while the session still runs over another one.
      {lan, vpn, true, {"Automatic", "—", "office [10.0.0.5:22]", "10.0.0.6:2222", "vpn [100.64.0.9:22] ✓"}},
      {HostPath("", "10.0.0.5", 2200),
       std::nullopt,
       false,
       {"office [10.0.0.5:22]", "10.0.0.6:2222", "vpn [100.64.0.9:22]"}},
  };
  // The last case shares office's address but has port 2200 instead of 22, so no row is checked.
  for (const auto& c : cases) {
    EXPECT_EQ(pathRows(pathMenuEntries(ShellWindow::english(), c.current, c.forced, paths, c.automatic)), c.rows);
  }
}

class SessionPathTest : public ::testing::Test {
 protected:
  SessionPathTest() : window(*state.container, {1280, 800}) { anchor = window.put(new QWidget); }

  VoMenuPanel* panel() {
    VoModalRoute* route = window.route();
    return route ? route->findChild<VoMenuPanel*>("menu-panel") : nullptr;
  }
  // A failed ASSERT_NE leaves only this helper; the calling test goes on.
  void pick(int row) {
    VoMenuPanel* menu = panel();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());
  }

  // Declared before the window, so the container exists when the window is built and is destroyed
  // after it.
  ShellState state;
  ShellWindow window;
  QWidget* anchor;
};

TEST_F(SessionPathTest, AChosenPathOrAutomaticGoesToTheSessionAndDismissingChangesNothing) {
  auto s = state.open("s1");
  s->hostPaths = {HostPath("office", "10.0.0.5", 22), HostPath("", "10.0.0.6", 2222)};
  const QPoint at = window.mapToGlobal(QPoint(200, 200));

  // The coroutine runs at once up to its first wait, so the menu is already open when pick looks
  // for its panel.
  QCoro::Task<void> choosing = chooseSessionPath(anchor, s, at);
  pick(3);  // Automatic, divider, office, 10.0.0.6:2222
  runTask(std::move(choosing), 2s);
  QCoro::Task<void> automatic = chooseSessionPath(anchor, s, at);
  pick(0);
  runTask(std::move(automatic), 2s);
  QCoro::Task<void> dismissed = chooseSessionPath(anchor, s, at);
  // Escape ends the coroutine without a call, so the list below holds just the two earlier
  // choices.
  QTest::keyClick(panel(), Qt::Key_Escape);
  runTask(std::move(dismissed), 2s);
  EXPECT_EQ(s->calls, QStringList({"usePath 10.0.0.6:2222", "usePath auto"}));
}

TEST_F(SessionPathTest, TheSessionMenuConnectsViaAPathAndCopiesItsHostsCommand) {
  state.addHost("h", {.label = "web", .address = "10.0.0.5", .port = 2222, .username = "root"});
  auto s = state.open("s1", QString("h"));
  s->hostPaths = {HostPath("office", "10.0.0.5", 2222), HostPath("vpn", "100.64.0.9", 22)};
  const QPoint at = window.mapToGlobal(QPoint(200, 200));
  // Rename, New session, Connect via, Edit host, Copy SSH command, —, Close, Terminate.
  QCoro::Task<std::optional<SessionMenuAction>> via = showSessionContextMenu(anchor, s, at);
  // Kept to tell the two menus apart: waiting for just any route could end while the session menu
  // is still up, and the next click would land in the wrong panel.
  const VoModalRoute* sessionMenu = window.route();
  pick(2);
  ASSERT_TRUE(waitUntil([&] { return window.route() && window.route() != sessionMenu; }));
  pick(3);  // the path menu, at the same place: Automatic, divider, office, vpn
  EXPECT_EQ(runTask(std::move(via), 2s), SessionMenuAction::connectVia);
  EXPECT_EQ(s->calls, QStringList({"usePath 100.64.0.9:22"}));

  // A known text first, so the check below cannot pass on something copied earlier.
  QGuiApplication::clipboard()->setText("before");
  QCoro::Task<std::optional<SessionMenuAction>> copying = showSessionContextMenu(anchor, s, at);
  pick(4);
  EXPECT_EQ(runTask(std::move(copying), 2s), SessionMenuAction::copyCommand);
  // The command is made from the saved host's user, address and port 2222, not from the vpn path
  // picked above.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ssh -p 2222 root@10.0.0.5");
  EXPECT_EQ(window.toast(), "SSH command copied");
}

}  // namespace
}  // namespace quorindal::test
