// The clone dialog onto a vault host that logs in to the real sshd, driven as a user does: the
// host chosen in "Where", a branch in "Branch", Enter in the folder. The host's terminal session
// is opened for the clone, the host's own git clones from our GitHub on 127.0.0.1, and the
// editor opens at the absolute folder the host reported.
#include "core/no_local_authentication.h"
#include "engine/engine_services.h"
#include "ssh/editor/github_addresses.h"
#include "support/engine_fixture.h"
#include "support/fake_github_server.h"
#include "ui/app/editor_providers.h"
#include "ui/app/github_providers.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/github_clone.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class GithubCloneOnHostTest : public testing::Test, public EngineFixture {
 protected:
  GithubCloneOnHostTest() {
    // The container again, with GitHub at our server: the clone's header is only sent there.
    boot.setExtraOverrides(
        {ProviderContainer::overrideWithValue(
             githubAddressesProvider,
             std::make_shared<GithubAddresses>(GithubAddresses{server.apiAddress(), server.webAddress()})),
         ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                              std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))});
    boot.bootWith(std::make_shared<EngineServices>(EngineServices::of(engine)));
    window = std::make_unique<ShellWindow>(state(), QSize(1000, 700));
  }
  ~GithubCloneOnHostTest() override { window.reset(); }

  template <class W = QWidget>
  W* inRoute(const QString& name) const {
    return window->route() ? window->route()->findChild<W*>(name) : nullptr;
  }
  GithubCloneController* dialog() const { return inRoute<GithubCloneController>(QString()); }
  // Opens the select `key` and moves to its row `row` with the keyboard; the choice lands on the
  // next turns of the loop.
  void chooseRow(const QString& key, int row) {
    VoModalRoute* before = window->route();
    QTest::mouseClick(inRoute(key), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->route() != before && inRoute<VoMenuPanel>("menu-panel"); }));
    auto* menu = inRoute<VoMenuPanel>("menu-panel");
    QTest::keyClick(menu, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window->route() == before; }));
  }

  FakeGithubServer server;
  std::unique_ptr<ShellWindow> window;
};

TEST_F(GithubCloneOnHostTest, TheChosenBranchIsClonedOnTheHostAndOpensInTheEditorAtItsAbsolutePath) {
  trustServerKey();
  const QString hostId = addServerHost("loopback");
  window->put(new QWidget(window.get()));
  const GithubAccountItemPtr account = std::make_shared<const GithubAccountItem>(
      "a", Timestamp(), GithubAccountItem::Fields{.login = "octo", .token = server.token()});
  const GithubRepo repo{
      .fullName = "octo/demo", .name = "demo", .owner = "octo", .cloneUrl = server.cloneUrl(), .defaultBranch = "main"};
  QCoro::Task<void> flow = cloneGithubRepo(window.get(), state(), account, repo);
  ASSERT_TRUE(waitUntil([&] {
    return window->route() && window->route()->findChild<GithubCloneController*>() &&
           window->route()->findChild<GithubCloneController*>()->current().branches.size() == 3;
  }));
  GithubCloneController* clone = window->route()->findChild<GithubCloneController*>();

  // Where: this computer first, then the host; Branch: main, dev, feature.
  chooseRow("github-clone-target", 1);
  ASSERT_TRUE(waitUntil([&] { return clone->current().target.value() == hostId; }));
  EXPECT_TRUE(inRoute("github-clone-host-notice")->isVisible());
  chooseRow("github-clone-branch", 1);
  ASSERT_TRUE(waitUntil([&] { return clone->current().branch == "dev"; }));
  EXPECT_EQ(inRoute<VoTextField>("github-clone-folder")->text(), "~/demo");
  EXPECT_TRUE(state().read(sessionsProvider)->value().isEmpty());

  auto* folder = qobject_cast<QLineEdit*>(inRoute<VoTextField>("github-clone-folder")->editor());
  folder->setFocus();
  QTest::keyClick(folder, Qt::Key_Return);
  ASSERT_TRUE(clone->current().busy);
  EXPECT_FALSE(folder->isEnabled());
  runTask(std::move(flow), 90s);

  EXPECT_EQ(window->route(), nullptr);
  EXPECT_EQ(sshd.readHomeFile("demo/README"), "hello dev\n");
  EXPECT_FALSE(sshd.readHomeFile("demo/.git/config").contains(server.token().toUtf8()));
  // The session opened for the clone is the one the editor works over, rooted at the clone.
  const QList<std::shared_ptr<TerminalSession>> sessions = state().read(sessionsProvider)->value();
  ASSERT_EQ(sessions.size(), 1);
  const EditorSessionPtr opened = state().read(editorSessionsProvider)->last();
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->root().value(), sshd.home() + "/demo");
  EXPECT_EQ(opened->terminal(), sessions.first());
}

}  // namespace
}  // namespace quorindal::test
