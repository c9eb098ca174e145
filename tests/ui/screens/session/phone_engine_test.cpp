// The phone layout on the whole road: the real engine, the shell 390 wide at the touch density,
// the test sshd. What the key bar and the compose bar send is read back on the host with od -c.
#include "phone_support.h"
#include "support/engine_fixture.h"
#include "ui/app/device_settings.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/compose_history.h"
#include "ui/screens/session/host_key_prompt_view.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/screens/session/phone/phone_pager.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/widgets/vo_button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class PhoneEngineTest : public EngineWindowTest<ShellWindow> {
 protected:
  PhoneEngineTest() : EngineWindowTest({390, 780}) {
    // The test switch for a phone: the touch density.
    Vo vo = voWithDensity(window.get(), VoDensity::touch);
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    shell = window->put(new AdaptiveShell);
  }

  // Opens the sshd as a saved host, trusts its key, and waits for the pager and a prompt.
  PhonePager* openHost() {
    const QString id = addServerHost("web");
    session = runTask(engine->sessions().openHost(id));
    boot.container()->read(navProvider)->openSession(session->id());
    HostKeyPromptView* prompt = nullptr;
    if (!waitUntil([&] { return (prompt = window->findChild<HostKeyPromptView*>()) != nullptr; }, 20s)) return nullptr;
    QTest::mouseClick(prompt->trustButton(), Qt::LeftButton);
    if (!waitUntil([&] { return session->state() == LinkState::connected; }, 30s)) return nullptr;
    PhonePager* pager = nullptr;
    waitUntil([&] { return (pager = shell->findChild<PhonePager*>()) != nullptr && pager->isVisible(); });
    return pager;
  }
  QString screen() { return session->terminal().screenText(); }
  bool shows(const QString& text, std::chrono::milliseconds limit = 15s) {
    return waitUntil([&] { return screen().contains(text); }, limit);
  }
  // Types a line in the compose bar and sends it.
  void compose(PhonePager* pager, const QString& line) {
    pager->composeBar()->field()->setText(line);
    QTest::keyClick(pager->composeBar()->field(), Qt::Key_Return);
  }
  void tap(PhonePager* pager, const QString& keyId) {
    auto* cap = pager->keyBar()->findChild<KeyBarKeyCap*>("keybar-" + keyId);
    ASSERT_NE(cap, nullptr) << keyId.toStdString();
    QTest::mouseClick(cap, Qt::LeftButton);
  }
  // Reads `count` bytes on the host, raw and unechoed, and prints them with od -c.
  void readBytes(PhonePager* pager, int count, const QString& before = {}) {
    // The command line itself never shows READY: only its output does.
    compose(pager,
            QStringLiteral("clear; %1stty raw -echo; printf 'RE%sDY\\r\\n' A; head -c %2 | od -An -c | tr -d ' '; "
                           "stty sane")
                .arg(before)
                .arg(count));
    ASSERT_TRUE(shows(QStringLiteral("READY"))) << screen().toStdString();
  }

  AdaptiveShell* shell = nullptr;
  TerminalSessionPtr session;
};

TEST_F(PhoneEngineTest, KeyBarBytesReachTheHostAsTheProgramAskedForThem) {
  PhonePager* pager = openHost();
  ASSERT_NE(pager, nullptr);
  ASSERT_TRUE(shows(QStringLiteral("$"))) << screen().toStdString();
  // The user's bar: the defaults, then Paste and Ctrl+C.
  runTask(boot.container()
              ->read(deviceSettingsProvider)
              ->setKeyBarKeys(KeyBarKeys::defaultIds() + QStringList{"paste", "ctrl_c"}));

  readBytes(pager, 3);
  tap(pager, "up");
  EXPECT_TRUE(shows(QStringLiteral("033[A"))) << screen().toStdString();

  readBytes(pager, 3, QStringLiteral("printf '\\033[?1h'; "));
  ASSERT_TRUE(waitUntil([&] { return session->terminal().inputModes().applicationCursorKeys; }));
  tap(pager, "up");
  EXPECT_TRUE(shows(QStringLiteral("033OA"))) << screen().toStdString();

  readBytes(pager, 4, QStringLiteral("printf '\\033[?1l'; "));
  ASSERT_TRUE(waitUntil([&] { return !session->terminal().inputModes().applicationCursorKeys; }));
  tap(pager, "alt");
  tap(pager, "left");
  EXPECT_TRUE(shows(QStringLiteral("033033[D"))) << screen().toStdString();
  EXPECT_FALSE(pager->keyBar()->input().altArmed());

  // A two-line clipboard pasted at the bash prompt stays on its line: nothing runs.
  compose(pager, QStringLiteral("clear"));
  ASSERT_TRUE(waitUntil([&] { return session->terminal().inputModes().bracketedPaste; }, 15s))
      << "bash asks for bracketed paste at its prompt";
  QGuiApplication::clipboard()->setText(QStringLiteral("echo ran-$((6*7))\necho two"));
  tap(pager, "paste");
  ASSERT_TRUE(shows(QStringLiteral("echo ran-$((6*7))"))) << screen().toStdString();
  QTest::qWait(1000);
  EXPECT_FALSE(screen().contains(QStringLiteral("ran-42"))) << screen().toStdString();
  tap(pager, "ctrl_c");

  // What the paste sends, byte for byte: inside the markers, lines ended by Return, without
  // the ESC of the end marker in the text (od shows 16 bytes a line).
  readBytes(pager, 21, QStringLiteral("printf '\\033[?2004h'; "));
  QGuiApplication::clipboard()->setText(QStringLiteral("a\nb\x1b[201~c"));
  ASSERT_TRUE(waitUntil([&] { return session->terminal().inputModes().bracketedPaste; }));
  tap(pager, "paste");
  EXPECT_TRUE(shows(QStringLiteral("033[200~a\\rb[201~c033"))) << screen().toStdString();
}

TEST_F(PhoneEngineTest, TheComposeHistoryKeepsCommandsOnceAndNothingTypedAtAPasswordPrompt) {
  PhonePager* pager = openHost();
  ASSERT_NE(pager, nullptr);
  ASSERT_TRUE(shows(QStringLiteral("$"))) << screen().toStdString();
  auto history = boot.container()->read(composeHistoryProvider);
  compose(pager, QStringLiteral("ls"));
  compose(pager, QStringLiteral("ls"));
  compose(pager, QStringLiteral("read -s -p 'Password: ' secret; echo; echo got-${#secret}"));
  // The prompt is on the cursor's line (the command's own echo also holds the word).
  ASSERT_TRUE(waitUntil([&] { return composeInputIsSecret(*session); }, 15s)) << screen().toStdString();
  compose(pager, QStringLiteral("hunter2"));
  ASSERT_TRUE(shows(QStringLiteral("got-7"))) << screen().toStdString();
  EXPECT_EQ(history->value(), QStringList({"ls", "read -s -p 'Password: ' secret; echo; echo got-${#secret}"}));
}

}  // namespace
}  // namespace quorindal::test
