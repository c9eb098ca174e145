/*
 * Drives the host context menu with mouse clicks in a shell window and checks what each choice
 * leaves behind in the clipboard, the vault, the toast or the manager's calls. choose() opens the
 * menu, clicks the row with the wanted label and hands back a task that is still unfinished. Tests
 * run that task to its end, except that deletion first needs its confirmation answered. The
 * clipboard is shared by the whole process, so tests set or clear it before they check it.
 */
#include "ui/shell/host_context_menu.h"

#include "shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class HostContextMenuTest : public ::testing::Test {
 protected:
  HostContextMenuTest() : window(*state.container, {1280, 800}) { anchor = window.put(new QWidget); }

  // Opens the menu and picks the item with that label.
  QCoro::Task<std::optional<HostMenuAction>> choose(const HostItemPtr& host, const QString& label) {
    // The coroutine runs up to its first wait when called, so the menu is already open when the
    // next line reads the route.
    QCoro::Task<std::optional<HostMenuAction>> task =
        showHostContextMenu(anchor, host, window.mapToGlobal(QPoint(200, 200)));
    auto* panel = window.route()->findChild<VoMenuPanel*>("menu-panel");
    // The row is found by its place in this list, so the host and both flags must give the same
    // entries as the menu on screen.
    const std::vector<std::optional<HostMenuAction>> actions = hostMenuActions(*host, false, false);
    for (std::size_t i = 0; i < actions.size(); ++i) {
      // Separators are empty entries but still take a row. For a plain host "Delete" is index 6,
      // behind the separator at 5. If no label matches, nothing is clicked and the menu stays
      // open.
      if (actions[i] && hostMenuLabel(ShellWindow::english(), *actions[i]) == label) {
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(int(i)).center());
        break;
      }
    }
    return task;
  }

  // Must come before the window, whose constructor reads the container.
  ShellState state;
  ShellWindow window;
  QWidget* anchor;
};

TEST_F(HostContextMenuTest, CopiesTheSshCommandWithTheIdentitysUser) {
  runTask(state.vault().upsert(
      std::make_shared<const IdentityItem>("alice-id", Timestamp(), IdentityItem::Fields{.username = "alice"})));
  // The host itself names no user; "alice" can only come from the identity it refers to. The port
  // is not ssh's default 22, so it has to appear in the command.
  const HostItemPtr host =
      state.addHost("h", {.label = "web", .address = "10.0.0.5", .port = 2222, .identityId = QString("alice-id")});
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(runTask(choose(host, "Copy SSH command"), 2s), HostMenuAction::copyCommand);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ssh -p 2222 alice@10.0.0.5");
  EXPECT_EQ(window.toast(), "SSH command copied");
}

TEST_F(HostContextMenuTest, AnAddressWithShellSyntaxIsCopiedAsOneWordAndAnOptionNotAtAll) {
  QGuiApplication::clipboard()->setText("before");
  const HostItemPtr quoted = state.addHost("q", {.label = "q", .address = "h;touch x"});
  runTask(choose(quoted, "Copy SSH command"), 2s);
  // The semicolon would end the command in a shell, so the whole address is put in single quotes.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "ssh 'h;touch x'");

  QGuiApplication::clipboard()->setText("before");
  // Quoting would not help here: ssh itself reads a word with a leading dash as an option, so the
  // copy is refused and a toast says so.
  const HostItemPtr option = state.addHost("o", {.label = "o", .address = "-oProxyCommand=touch x"});
  runTask(choose(option, "Copy SSH command"), 2s);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "nothing copied";
  EXPECT_EQ(window.toast(), sshCommandRefusedText(ShellWindow::english()));
}

TEST_F(HostContextMenuTest, AConflictCopyIsKeptUnderItsNameOrDeletedAfterConfirmation) {
  const HostItemPtr conflict = state.addHost("c", {.label = "web (conflict)", .address = "10.0.0.5"});
  runTask(choose(conflict, "Keep this version"), 2s);
  // Keeping the copy strips the conflict ending from its label and leaves the id as it was.
  EXPECT_EQ(state.vault().byId<HostItem>("c")->label(), "web");

  // Read again from the vault, so that the menu and the question are built from the renamed host.
  const HostItemPtr kept = state.vault().byId<HostItem>("c");
  // This task cannot finish yet, because it waits for the confirmation clicked below.
  auto deleting = choose(kept, "Delete");
  EXPECT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<VoButton*>("confirm-ok"); }));
  const QList<VoText*> texts = window.route()->findChildren<VoText*>();
  EXPECT_TRUE(
      std::any_of(texts.begin(), texts.end(), [](VoText* t) { return t->text() == "Delete \"web\"? Irreversible."; }));
  QTest::mouseClick(window.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
  runTask(std::move(deleting), 2s);
  EXPECT_EQ(state.vault().byId<HostItem>("c"), nullptr);
}

TEST_F(HostContextMenuTest, ConnectFocusesAndNewSessionAlwaysOpens) {
  const HostItemPtr host = state.addHost("h", {.label = "<b>x</b>", .address = "10.0.0.5"});
  runTask(choose(host, "Connect"), 2s);
  runTask(choose(host, "Connect"), 2s);
  runTask(choose(host, "New session"), 2s);
  // Three choices make two calls: the first Connect opens a session, the second finds it and only
  // focuses it, and New session opens another.
  EXPECT_EQ(state.manager.calls, QStringList({"openHost h", "openHost h"}));
}

}  // namespace
}  // namespace quorindal::test
