// The real program's session links, as a user takes them: two hosts in a new vault, the target
// connected once so that its key is pinned, a session on the other, and from that session's
// header a link to the target. Checked outside the window: the target's authorized_keys holds
// the link's throwaway key, restricted and bounded in time, and `ssh <alias> true` typed in the
// session's terminal reaches the target (its exit status written to a file on the first host).

#include "e2e_road.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QElapsedTimer>

namespace quorindal::test {
namespace {

class LinkRoad : public E2eRoad {
 protected:
  LinkRoad() : E2eRoad("link") {}

  TestSshServer first_;
  TestSshServer target_;
};

TEST_F(LinkRoad, ASessionLinksAVaultHostThatItsTerminalThenReaches) {
  QElapsedTimer road;
  road.start();
  startOnANewVault();
  if (HasFatalFailure()) return;

  // 1. Two hosts; the target connected once (its key pinned), then the first.
  addHost("alpha", first_);
  if (HasFatalFailure()) return;
  addHost("bravo", target_);
  if (HasFatalFailure()) return;
  connectTrusting("bravo", target_);
  if (HasFatalFailure()) return;
  connectTrusting("alpha", first_, true);
  if (HasFatalFailure()) return;
  shot("session");

  // 2. The session's Link button: the sheet lists this computer, then the hosts by name; the
  //    target is ticked and its alias typed.
  ASSERT_TRUE(desk_->clickOn(shownAs("session-link-button"))) << "no Link button in the session's header";
  ASSERT_TRUE(shows("link-sheet")) << "no link sheet";
  settle();
  shot("sheet");
  ASSERT_TRUE(desk_->clickOn(shownAs("link-choice-2"))) << "the target is not offered";
  ASSERT_TRUE(desk_->clickOn(shownAs("link-alias-2"))) << "no alias for the ticked target";
  desk_->key("ctrl+a");
  desk_->type("bravo-link");
  settle();
  shot("sheet-filled");
  const QByteArray keysBefore = target_.readHomeFile(".ssh/authorized_keys");
  ASSERT_TRUE(desk_->clickOn(shownAs("link-run"))) << "no Link button in the sheet";

  // 3. The target holds one more key line: the link's, restricted and ending in time.
  QString added;
  ASSERT_TRUE(waitUntil(
      [&] {
        const QByteArray now = target_.readHomeFile(".ssh/authorized_keys");
        if (now.size() <= keysBefore.size()) return false;
        added = QString::fromUtf8(now.mid(keysBefore.size())).trimmed();
        return added.contains("quorindal-link:");
      },
      60s))
      << "the target got no key of the link";
  EXPECT_EQ(added.count('\n'), 0) << added.toStdString();
  for (const char* part : {"expiry-time=", "restrict", "pty"}) EXPECT_TRUE(added.contains(part)) << part;
  EXPECT_TRUE(waitUntil([&] { return !shows("link-sheet", 0ms); }, 30s)) << "the sheet stayed open";
  settle();
  shot("linked");

  // 4. From the first host's terminal, the alias reaches the target.
  desk_->click(1400 / 3, 900 / 2);  // the terminal
  desk_->type("ssh bravo-link true; echo linked=$? > ~/linked.txt");
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return first_.readHomeFile("linked.txt") == "linked=0\n"; }, 30s))
      << "ssh through the link failed: " << first_.readHomeFile("linked.txt").toStdString();
  settle();
  shot("ssh-through-link");

  desk_->key("ctrl+shift+q");
  desk_->waitForExit(15s);
  std::printf("the link road took %lld ms\n", static_cast<long long>(road.elapsed()));
}

}  // namespace
}  // namespace quorindal::test
