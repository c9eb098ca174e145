// The host-key prompt and the reconnect banner on the whole road: the real engine, the shell in
// a window, the test sshd behind a proxy that can cut the link.
#include "shell_window.h"
#include "support/engine_fixture.h"
#include "support/fault_proxy.h"
#include "ui/screens/session/host_key_prompt_view.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/util/link_status_text.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class SessionChromeEngineTest : public EngineWindowTest<ShellWindow> {
 protected:
  SessionChromeEngineTest() { window->put(new AdaptiveShell); }
  // The sessions close while the proxy in front of the server still stands.
  ~SessionChromeEngineTest() override {
    window.reset();
    runTask(engine->sessions().closeAll());
  }

  Timestamp now() const { return Timestamp::now(); }

  TerminalSessionPtr openThroughProxy() {
    const QString id = addServerHost("web", SessionPersistence::tmux, std::pair(proxy.host(), proxy.port()));
    TerminalSessionPtr session = runTask(engine->sessions().openHost(id));
    boot.container()->read(navProvider)->openSession(session->id());
    return session;
  }

  HostKeyPromptView* prompt() {
    HostKeyPromptView* view = nullptr;
    waitUntil([&] { return (view = window->findChild<HostKeyPromptView*>()) != nullptr; }, 20s);
    return view;
  }
  bool reaches(const TerminalSessionPtr& session, LinkState state) {
    return waitUntil([&] { return session->state() == state; }, 30s);
  }

  FaultProxy proxy{sshd.host(), sshd.port()};
  AppLocalizationsEn en;
};

TEST_F(SessionChromeEngineTest, EnterAsTheNewKeyPromptOpensRefusesThenTrustConnectsAndALostLinkCountsDown) {
  const TerminalSessionPtr session = openThroughProxy();
  HostKeyPromptView* view = prompt();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->findChild<VoText*>()->text(), "Unknown host key");
  ASSERT_EQ(QApplication::focusWidget(), view->refuseButton());
  stroke(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(reaches(session, LinkState::failed));
  EXPECT_EQ(linkStatusText(en, session->link()), "Failed: host key refused");

  session->reconnectNow();
  view = prompt();
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view->trustButton(), Qt::LeftButton);
  ASSERT_TRUE(reaches(session, LinkState::connected));
  auto* sessionView = window->findChild<SessionView*>();
  ASSERT_NE(sessionView, nullptr);
  auto* badge = sessionView->findChild<QLabel*>("session-persistence");
  EXPECT_TRUE(waitUntil([&] { return badge->isVisible() && badge->text() == "tmux"; }, 20s))
      << badge->text().toStdString();
  TerminalView* terminal = sessionView->pane()->view();
  const auto screen = [&] {
    terminal->takeFrameNow();
    return session->terminal().screenText();
  };
  QTest::keyClicks(terminal, "echo kept-$((6*7))");
  QTest::keyClick(terminal, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return screen().contains("kept-42"); }, 20s)) << screen().toStdString();

  // Cut the link: every new connection is refused, so the session stays on its backoff.
  proxy.reset();
  auto* banner = window->findChild<ReconnectBanner*>();  // the one session's
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && banner->isCountingDown(); }, 30s));
  auto* status = banner->findChild<VoText*>("reconnect-banner-status");
  const QRegularExpression countdown("^Reconnecting, attempt (\\d+) · .+ · retrying in (\\d+) s$");
  auto secondsLeft = [&] { return countdown.match(status->text()).captured(2).toInt(); };
  // The first retries come soon; a later one waits long enough to watch it count down.
  ASSERT_TRUE(waitUntil([&] { return secondsLeft() >= 2; }, 30s)) << status->text().toStdString();
  EXPECT_GE(countdown.match(status->text()).captured(1).toInt(), 1);
  EXPECT_EQ(banner->findChild<VoText*>("reconnect-banner-paused")->text(),
            "Input paused while reconnecting. Nothing is sent blind.");
  const int seconds = secondsLeft();
  EXPECT_TRUE(waitUntil([&] { return secondsLeft() == seconds - 1; }, 3s)) << status->text().toStdString();
  EXPECT_DOUBLE_EQ(terminal->opacity(), 0.55);
  QTest::keyClicks(terminal, "echo blind-$((6*7))");
  QTest::keyClick(terminal, Qt::Key_Return);

  proxy.pass();
  session->reconnectNow();
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
  // Reattached to the same tmux session: what it showed before is back, and nothing typed while
  // the link was down reached the shell.
  EXPECT_TRUE(waitUntil([&] { return screen().contains("kept-42"); }, 20s)) << screen().toStdString();
  QTest::keyClicks(terminal, "echo after-$((6*7))");
  QTest::keyClick(terminal, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return screen().contains("after-42"); }, 20s)) << screen().toStdString();
  EXPECT_FALSE(screen().contains("blind")) << screen().toStdString();
  EXPECT_EQ(terminal->opacity(), 1.0);
}

// A host that accepts and then resets the connection answered: the banner says it closed the
// connection, never that it is unreachable; once it answers again, the banner goes and leaves
// the host-key prompt alone on the screen.
TEST_F(SessionChromeEngineTest, AResetIsClosedByTheHostAndTheBannerGoesOnceTheHostAnswers) {
  proxy.reset();
  const TerminalSessionPtr session = openThroughProxy();
  ASSERT_TRUE(waitUntil([&] { return session->link().attempt >= 1; }, 30s));
  EXPECT_EQ(session->link().reason, "closed_by_host");
  ASSERT_EQ(session->connectProgress().probes.size(), 1);
  EXPECT_EQ(session->connectProgress().probes[0].reason, "closed_by_host");
  auto* banner = window->findChild<ReconnectBanner*>();
  ASSERT_NE(banner, nullptr);
  auto* status = banner->findChild<VoText*>("reconnect-banner-status");
  ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && status->text().contains(" · closed by host"); }, 10s))
      << status->text().toStdString();
  EXPECT_FALSE(status->text().contains("unreachable")) << status->text().toStdString();

  proxy.pass();
  session->reconnectNow();
  HostKeyPromptView* view = prompt();
  ASSERT_NE(view, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(session->state(), LinkState::connecting);
  EXPECT_FALSE(banner->isVisible()) << status->text().toStdString();
  QTest::mouseClick(view->trustButton(), Qt::LeftButton);
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_FALSE(banner->isVisible());

  // A connection the host resets once it is up is closed by the host too.
  proxy.dropConnections();
  EXPECT_TRUE(waitUntil([&] { return session->link().reason == QStringLiteral("closed_by_host"); }, 30s))
      << session->link().reason.value_or("").toStdString();
}

TEST_F(SessionChromeEngineTest, AChangedServerKeyFocusesKeepBlocked) {
  runTask(engine->vault().upsert(std::make_shared<const KnownHostItem>(
      VaultIds::random(), now(),
      KnownHostItem::Fields{.address = proxy.host(),
                            .port = proxy.port(),
                            .keyType = "ssh-ed25519",
                            .fingerprintSha256 = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                            .firstSeenAt = now()})));
  const TerminalSessionPtr session = openThroughProxy();
  HostKeyPromptView* view = prompt();
  ASSERT_NE(view, nullptr);
  QStringList texts;
  for (VoText* text : view->findChildren<VoText*>()) texts << text->text();
  EXPECT_TRUE(texts.contains("Host key differs. Connection blocked.")) << texts.join(" | ").toStdString();
  ASSERT_EQ(QApplication::focusWidget(), view->refuseButton());
  EXPECT_EQ(view->refuseButton()->label(), "Keep blocked");
  EXPECT_FALSE(view->trustButton()->isActionEnabled());
  stroke(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(reaches(session, LinkState::failed));
  EXPECT_EQ(linkStatusText(en, session->link()), "Failed: host key differs");
  // The session view says so and offers only Close: it will not reconnect to that key.
  auto* sessionView = window->findChild<SessionView*>();
  ASSERT_NE(sessionView, nullptr);
  auto* failed = sessionView->findChild<QWidget*>("session-failed");
  ASSERT_TRUE(waitUntil([&] { return failed->isVisible(); }));
  EXPECT_EQ(failed->findChild<QLabel*>("session-failed-title")->text(), "Session interrupted");
  EXPECT_FALSE(failed->findChild<QWidget*>("session-retry")->isVisible());
  EXPECT_TRUE(failed->findChild<QWidget*>("session-failed-close")->isVisible());
}

}  // namespace
}  // namespace quorindal::test
