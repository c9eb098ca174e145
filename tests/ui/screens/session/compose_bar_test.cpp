/*
 * Tests the compose bar from its parts up to the whole widget: the command history, the walk
 * through it with the arrows, the recognition of secret prompts, and then the bar in a narrow
 * window. The mounted bar hands its lines to a callback, so the fixture collects them in a list
 * and needs no session. Its history comes from the state's container, where a test can read what
 * the bar recorded or put in commands before it opens the menu.
 */
#include "ui/screens/session/compose_bar.h"

#include "phone_support.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(ComposeHistory, KeepsTheLastFiftyDistinctCommandsWithoutTrailingBlanks) {
  ComposeHistory history;
  // A repeated command moves to the end: "ls", "pwd", "ls" leaves "pwd", "ls". "ls   " loses its
  // trailing blanks and is the same command again, while the blanks inside "echo  a" stay.
  for (const char* text : {"ls", "pwd", "ls", "ls   ", "   ", "", "echo  a  "}) history.add(text);
  EXPECT_EQ(history.value(), QStringList({"pwd", "ls", "echo  a"}));

  ComposeHistory full;
  // This adds 51 commands, 0 to 50, so the oldest one, "cmd 0", has to go.
  for (int i = 0; i <= 50; ++i) full.add(QStringLiteral("cmd %1").arg(i));
  EXPECT_EQ(full.value().size(), 50);
  EXPECT_EQ(full.value().first(), "cmd 1");
  EXPECT_EQ(full.value().last(), "cmd 50");
}

TEST(ComposeRecall, ArrowsWalkTheHistoryAndComeBackToWhatWasTyped) {
  const QStringList history{"a", "b", "c"};
  ComposeRecall recall;
  QString field = "x";
  // The typed "x" is set aside at the first step up and comes back after the newest entry. The
  // fourth step up stays on the oldest entry, "a", and the last step down changes nothing.
  const QList<std::pair<int, QString>> steps{{-1, "c"}, {-1, "b"}, {-1, "a"}, {-1, "a"},
                                             {+1, "b"}, {+1, "c"}, {+1, "x"}, {+1, "x"}};
  for (const auto& [step, shown] : steps) {
    // No value means that the field is to stay as it is.
    if (const auto next = recall.step(history, field, step)) field = *next;
    EXPECT_EQ(field, shown) << "after step " << step;
  }
  EXPECT_FALSE(recall.browsing());
  ComposeRecall idle;
  EXPECT_EQ(idle.step(history, "typed", +1), std::nullopt) << "down without browsing";
  EXPECT_EQ(idle.step({}, "typed", -1), std::nullopt) << "an empty history";
}

TEST(ComposeSecrets, PasswordAndPassphrasePromptsAreSecret) {
  // The word alone is not enough, as in "echo password", and neither is the colon, as in
  // "Username: ".
  const QList<std::pair<const char*, bool>> lines{
      {"Password: ", true},
      {"[sudo] password for alice:", true},
      {"Enter passphrase for key '/home/alice/.ssh/id_ed25519': ", true},
      {"Mot de passe : ", true},
      {"alice@web:~$ ", false},
      {"alice@web:~$ echo password", false},
      {"Username: ", false},
  };
  for (const auto& [line, secret] : lines) EXPECT_EQ(endsInSecretPrompt(line), secret) << line;

  auto session = recordingSession("s");
  session->hostPrints("Password: ");
  EXPECT_TRUE(composeInputIsSecret(*session));
  // Only the line the host is on now counts, so an answered prompt further up no longer makes the
  // input secret.
  session->hostPrints("\r\n$ ");
  EXPECT_FALSE(composeInputIsSecret(*session));
}

class ComposeBarTest : public ::testing::Test {
 protected:
  ComposeBar* mount(bool enabled = true) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(390, 300));
    return window->put(
        new ComposeBar([this](const QString& text) { sent << text; }, [this] { ++direct; }, true, enabled));
  }
  ComposeHistory& history() { return *state.container->read(composeHistoryProvider); }
  void type(ComposeBar* bar, const QString& text) {
    // setText replaces whatever the field held, so text left from an earlier step is not sent
    // along.
    bar->field()->setText(text);
    QTest::keyClick(bar->field(), Qt::Key_Return);
  }

  ShellState state;
  std::unique_ptr<ShellWindow> window;
  QStringList sent;
  int direct = 0;
};

TEST_F(ComposeBarTest, ReturnSendsTheLineWithALineFeedAndRecordsItOnce) {
  ComposeBar* bar = mount();
  EXPECT_TRUE(bar->field()->hasFocus());
  EXPECT_FALSE(bar->historyButton()->isInteractive()) << "nothing to recall yet";
  type(bar, "ls");
  type(bar, "ls");
  // A line of blanks is sent as typed, but it is not recorded.
  type(bar, "  ");
  EXPECT_EQ(sent, QStringList({"ls\n", "ls\n", "  \n"}));
  EXPECT_EQ(history().value(), QStringList{"ls"});
  EXPECT_TRUE(bar->field()->text().isEmpty());
  EXPECT_TRUE(bar->historyButton()->isInteractive());

  QTest::keyClick(bar->field(), Qt::Key_Up);
  EXPECT_EQ(bar->field()->text(), "ls");
  // The cursor lands behind the recalled text, at 2 for "ls", so typing continues it.
  EXPECT_EQ(bar->field()->cursorPosition(), 2);
  QTest::mouseClick(bar->directButton(), Qt::LeftButton);
  EXPECT_EQ(direct, 1);
}

TEST_F(ComposeBarTest, NothingSentWhileDisconnectedAndNothingRecordedAtAPasswordPrompt) {
  ComposeBar* bar = mount(false);
  type(bar, "uptime");
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(bar->field()->text(), "uptime") << "the text stays";
  EXPECT_FALSE(bar->sendButton()->isInteractive());

  bar->setSendEnabled(true);
  // The callback reads this variable by reference, so changing it later changes the bar's next
  // answer without another setSecretInput().
  bool secret = true;
  bar->setSecretInput([&] { return secret; });
  type(bar, "hunter2");
  EXPECT_EQ(sent, QStringList{"hunter2\n"});
  EXPECT_TRUE(history().value().isEmpty());
  secret = false;
  QTest::mouseClick(bar->sendButton(), Qt::LeftButton);  // an empty field sends a lone line feed
  EXPECT_EQ(sent.last(), "\n");
}

TEST_F(ComposeBarTest, AFingerHeldOnTheFieldOpensTheHistoryAndAMoveCancelsIt) {
  ComposeBar* bar = mount();
  QTest::mousePress(bar->field(), Qt::LeftButton, {}, QPoint(5, 5));
  // The move is built by hand with the button held down. It goes from x = 5 to x = 30, which is 25
  // pixels and so past the limit of 18.
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 5), bar->field()->mapToGlobal(QPointF(30, 5)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(bar->field(), &move);
  // Waits longer than the hold takes, so a menu that was going to open would be open by now.
  QTest::qWait(ComposeHoldDetector::kHoldMs + 100);
  EXPECT_EQ(window->route(), nullptr) << "moved more than 18 pixels";
  QTest::mouseRelease(bar->field(), Qt::LeftButton, {}, QPoint(30, 5));

  QTest::mousePress(bar->field(), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  QTest::mouseRelease(bar->field(), Qt::LeftButton, {}, QPoint(5, 5));
  auto* panel = window->route()->findChild<VoMenuPanel*>();
  ASSERT_NE(panel, nullptr);
  // The one entry of an empty history chooses nothing.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(0).center());
  ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  EXPECT_TRUE(bar->field()->text().isEmpty());

  // The menu lists the newest command first, so "git status" is row 0 and "make test" row 1.
  history().add("make test");
  history().add("git status");
  bar->openHistoryMenu(bar->historyButton());
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  panel = window->route()->findChild<VoMenuPanel*>();
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());  // newest first: "make test"
  ASSERT_TRUE(waitUntil([&] { return bar->field()->text() == "make test"; }));
  EXPECT_TRUE(bar->field()->hasFocus());
}

}  // namespace
}  // namespace quorindal::test
