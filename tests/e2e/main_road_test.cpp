// The real program on its main road, as a new user takes it: under Xvfb with a window manager, a
// fresh home, driven by keyboard (and the mouse where a user points), with every outcome checked
// outside the window: the vault file, the host's files and tmux, the files here, the clipboard,
// the window's frame and the program's exit. A screenshot of each step goes to the folder named
// by QUORINDAL_E2E_SHOTS. The screen is 1400 × 900; labelled buttons and list rows are found by
// name in the program's widget map, never at a fixed place.
//
// A step that meets a known fault fails by that fault's name (see `blocked`), then goes on the
// way a user would get round it, so that the later steps still run.

#include "e2e_road.h"
#include "support/run_task.h"
#include "support/scripted_agent.h"
#include "support/test_ssh_server.h"
#include "support/test_web_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace quorindal::test {
namespace {

constexpr QSize kScreen = kRoadScreen;
const QString& kMasterPassword = kRoadMasterPassword;

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

class MainRoad : public E2eRoad, public ::testing::WithParamInterface<const char*> {
 protected:
  MainRoad() : E2eRoad(QString()) { setRoad(theme()); }
  void TearDown() override {
    if (!blocked_.isEmpty()) {
      std::printf("steps blocked by known faults:\n");
      for (const QString& line : blocked_) std::printf("  %s\n", qPrintable(line));
    }
    E2eRoad::TearDown();
  }

  QString theme() const { return QString::fromLatin1(GetParam()); }

  // A step that a known fault stops: a failure named by the fault.
  void blocked(const QString& step, const QString& fault) {
    blocked_ << step + ": " + fault;
    ADD_FAILURE() << "BLOCKED " << step.toStdString() << ": " << fault.toStdString();
  }

  // tmux on the host, on the program's own socket.
  QString hostTmux(const QString& arguments) const {
    return QString::fromUtf8(sshd_.runAsUser("tmux -L quorindal " + arguments).out).trimmed();
  }
  QStringList hostSessions() const { return E2eRoad::hostSessions(sshd_); }
  QString paneText() const {
    const QStringList sessions = hostSessions();
    return sessions.isEmpty() ? QString() : hostTmux("capture-pane -p -t " + sessions.first());
  }

  // Types the master password where the screen's field should take it, and checks that it did:
  // `landed` tells. Without the keystrokes (the focus fault), Tab reaches the field first.
  void typeMasterPassword(const QString& step, const std::function<bool()>& landed) {
    desk_->type(kMasterPassword);
    desk_->key("Return");
    if (waitUntil(landed, 20s)) return;
    blocked(step,
            "the master password field takes no keystrokes until it is clicked or tabbed to (focus given "
            "before the window exists)");
    desk_->key("Tab");
    desk_->type(kMasterPassword);
    desk_->key("Return");
    ASSERT_TRUE(waitUntil(landed, 20s)) << step.toStdString();
  }

  // 10b. The editor's main road: the same row's menu, "Open the file", a line typed at the end,
  //      Ctrl+S, the file changed on the host; Ctrl+W closes the saved tab, a second one leads
  //      back to the terminal.
  void editOnTheHost() {
    const QString before = shot("before-editor");
    ASSERT_TRUE(desk_->clickOn(shownAs("files-list/.*/typed\\.txt"))) << "typed.txt is not listed";
    desk_->key("Menu");
    settle();
    desk_->key("Down Return");  // "Open the file", the first item
    ASSERT_TRUE(screenChanges(before, 0.05)) << "the editor did not open";
    settle();
    shot("editor");
    desk_->click(kScreen.width() / 3, kScreen.height() / 2);  // below the text: the caret goes to its end
    desk_->key("ctrl+End");
    desk_->type("edited in the editor");
    desk_->key("ctrl+s");
    EXPECT_TRUE(waitUntil([&] { return sshd_.readHomeFile("typed.txt") == "e2e-42\nedited in the editor"; }, 20s))
        << "the editor's save did not reach the host";
    settle();
    const QString saved = shot("editor-saved");
    desk_->key("ctrl+w");
    settle();
    desk_->key("ctrl+w");
    ASSERT_TRUE(screenChanges(saved, 0.05)) << "the editor did not lead back to the terminal";
    settle();
  }

  // 15d. The assistant beside the session: the user has Claude Code's adapter installed on the
  //      host (here the scripted agent under that name, found through the login shell's PATH).
  //      The session's assistant button starts it on the host; a request typed in the pane gets
  //      a permission question, "Allow" answers it, and the agent then writes its file in the
  //      host's home.
  void askTheAssistant() {
    ScriptedAgent agent(
        Json{{"name", "E2E Agent"},
             {"on",
              {{"session/prompt",
                Json::array(
                    {Json{{"chunk", "I will write agent.txt in your home."}},
                     Json{{"ask",
                           {{"toolCall", {{"toolCallId", "t1"}, {"title", "Write agent.txt"}}},
                            {"options",
                             Json::array({Json{{"optionId", "once"}, {"name", "Allow"}, {"kind", "allow_once"}},
                                          Json{{"optionId", "no"}, {"name", "Reject"}, {"kind", "reject_once"}}})}}}},
                     Json{{"run", "printf 'written by the agent\\n' > agent.txt"}, {"when", "once"}},
                     Json{{"chunk", "Done."}}})}}}});
    sshd_.writeHomeFile(".profile", "PATH=\"$HOME/bin:$PATH\"\n");
    sshd_.writeHomeFile("bin/claude-agent-acp", "#!/bin/sh\n" + agent.launch().toUtf8() + "\n", 0755);

    ASSERT_TRUE(desk_->clickOn(shownAs("rail-session-(?!close-).*"))) << "the session is not in the rail";
    settle();
    ASSERT_TRUE(desk_->clickOn(shownAs("session-assistant"))) << "the session has no assistant button";
    ASSERT_TRUE(waitUntil([&] { return !agent.receivedOf("session/new").isEmpty(); }, 30s))
        << "the agent did not start on the host";
    ASSERT_TRUE(shows("ai-input")) << "the assistant pane has no input";
    settle();
    shot("assistant-ready");

    ASSERT_TRUE(desk_->clickOn(shownAs("ai-input")));
    desk_->type("please write agent.txt");
    desk_->key("Return");
    ASSERT_TRUE(waitUntil(
        [&] {
          const QList<Json> prompts = agent.receivedOf("session/prompt");
          return !prompts.isEmpty() && prompts.first().dump().find("please write agent.txt") != std::string::npos;
        },
        10s))
        << "the typed request did not reach the agent";
    ASSERT_TRUE(shows("ai-permission-once", 20s)) << "no permission question in the pane";
    settle();
    shot("assistant-asks");
    EXPECT_TRUE(sshd_.readHomeFile("agent.txt").isEmpty()) << "the agent ran before it was allowed";

    ASSERT_TRUE(desk_->clickOn(shownAs("ai-permission-once")));
    EXPECT_TRUE(waitUntil([&] { return sshd_.readHomeFile("agent.txt") == "written by the agent\n"; }, 15s))
        << "the allowed command did not run on the host";
    const auto answeredOnce = [&] {
      for (const QString& line : agent.received()) {
        const Json message = Json::parse(line.toStdString(), nullptr, false);
        if (!message.is_object() || message.contains("method") || !message.contains("result")) continue;
        const Json& result = message["result"];
        if (result.is_object() && result.contains("outcome") && result["outcome"].is_object() &&
            result["outcome"].value("optionId", "") == "once" && result["outcome"].value("outcome", "") == "selected")
          return true;
      }
      return false;
    };
    EXPECT_TRUE(answeredOnce()) << "the agent was not answered with the chosen option: "
                                << agent.received().join('\n').toStdString();
    settle();
    shot("assistant-done");
  }

  TestSshServer sshd_;
  QStringList blocked_;
};

// About two minutes a theme on two cores: each wait polls its outcome within a limit.
TEST_P(MainRoad, FromANewVaultThroughAHostSessionToQuitAndBack) {
  QElapsedTimer road;
  road.start();
  const int W = kScreen.width();
  const int H = kScreen.height();

  // 1. The first window: the whole screen at most, on it.
  startProgram();
  ASSERT_TRUE(waitUntil([&] { return !desk_->windowFrame().isEmpty(); }, 10s));
  QString welcome = shot("welcome");
  const QString firstFrame = desk_->windowFrame();
  std::printf("first frame %s\n", qPrintable(firstFrame));

  // 2. A vault on this device only: the way in, which holds the focus from the start, then the
  // master password twice.
  const QString wayIn = welcome;
  desk_->key("Return");
  ASSERT_TRUE(screenChanges(wayIn, 0.02)) << "the welcome screen's way in did not open";
  shot("create-vault");
  desk_->type(kMasterPassword);
  desk_->key("Tab");
  typeMasterPassword("create vault", [&] { return QFileInfo::exists(vaultFile()); });
  if (HasFatalFailure()) return;
  EXPECT_EQ(QFileInfo(vaultFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
      << "the vault file is the owner's only";
  EXPECT_FALSE(readWholeFile(vaultFile()).contains(kMasterPassword));

  // 3. The recovery key: copied by its button (second stop of the focus chain), the box
  //    checked, then continue.
  QString recovery = scratch_.path() + "/recovery.png";
  waitUntil([&] { return desk_->screenshot(recovery) && changedShare(welcome, recovery) > 0.02; }, 10s);
  recovery = shot("recovery-key");
  desk_->setClipboard("nothing yet");
  desk_->key("Tab Tab Return");
  static const QRegularExpression keyShape(R"(^[0-9A-Z]{4}(-[0-9A-Z]{4}){7,}$)");
  QString key;
  ASSERT_TRUE(waitUntil([&] { return keyShape.match(key = desk_->clipboard()).hasMatch(); }, 5s))
      << "the recovery key did not reach the clipboard: " << key.toStdString();
  desk_->key("Tab space Tab Return");

  // 4. One group typed back: which one the screen asks is not known here, so each is tried until
  //    the shell replaces the screen.
  ASSERT_TRUE(screenChanges(recovery, 0.01));
  const QString confirm = shot("confirm-group");
  bool shellShown = false;
  for (const QString& group : key.split('-')) {
    desk_->key("ctrl+a");
    desk_->type(group);
    desk_->key("Return");
    if (screenChanges(confirm, 0.08, 3s)) {
      shellShown = true;
      break;
    }
  }
  ASSERT_TRUE(shellShown) << "no group of the recovery key was taken";
  const QString shell = shot("vault-open");

  // 5. This run's theme, through the command field.
  desk_->key("ctrl+k");
  desk_->type(theme() == "light" ? "Papier" : "Graphite");
  desk_->key("Return");
  if (theme() == "light") {
    EXPECT_TRUE(screenChanges(shell, 0.3)) << "the light theme did not come";
  }
  settle();
  shot("theme");

  // 6. A host on the fixture with its own credentials: "New host" pointed at, then the editor's
  //    fields in tab order from the name, which has the keyboard as the editor opens.
  const QString vaultBefore = readWholeFile(vaultFile());
  const QString library = shot("library");
  ASSERT_TRUE(desk_->clickOn(shownAs("new-host"))) << "no New host button";
  ASSERT_TRUE(screenChanges(library, 0.05)) << "the host editor did not open";
  settle();
  shot("new-host");
  desk_->type("fixture");
  desk_->key("Tab Tab");
  desk_->type(sshd_.host());
  desk_->key("Tab ctrl+a");
  desk_->type(QString::number(sshd_.port()));
  desk_->key("Tab Tab Tab Tab space Tab");  // to "Host specific credentials", then User
  desk_->type(sshd_.user());
  desk_->key("Tab Tab Tab");
  desk_->type(sshd_.password());
  shot("host-filled");
  ASSERT_TRUE(desk_->clickOn(shownAs("editor-save"))) << "no Save button";
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(vaultFile()) != vaultBefore; }, 10s)) << "the host was not saved";
  EXPECT_FALSE(readWholeFile(vaultFile()).contains(sshd_.password())) << "the password is sealed";
  settle();
  const QString saved = shot("host-saved");

  // 7. Connect from the command field by the host's name: the new host key is asked about once
  //    and trusted from the keyboard ("Refuse" holds the focus, the safe default: Tab to "Trust").
  desk_->key("ctrl+k");
  desk_->type("fixture");
  desk_->key("Return");
  // The prompt comes once the host answered: the screen changed, then rests.
  ASSERT_TRUE(screenChanges(saved, 0.05)) << "the command field did not connect";
  settle();
  settle();
  shot("host-key");
  desk_->key("Tab Return");
  ASSERT_TRUE(waitUntil([&] { return !hostSessions().isEmpty(); }, 30s)) << "no tmux session on the host";
  const QString session = hostSessions().first();
  ASSERT_TRUE(waitUntil([&] { return hostTmux("list-clients -t " + session).contains(session); }, 20s));
  settle();
  shot("connected");

  // 8. A command typed into the terminal runs on the host.
  desk_->type("echo e2e-$((6*7)) | tee ~/typed.txt");
  desk_->key("Return");
  if (!waitUntil([&] { return sshd_.readHomeFile("typed.txt") == "e2e-42\n"; }, 15s)) {
    blocked("type a command", "the terminal did not take the keystrokes after connecting");
    desk_->click(W / 2, H / 2);
    desk_->type("echo e2e-$((6*7)) | tee ~/typed.txt");
    desk_->key("Return");
    ASSERT_TRUE(waitUntil([&] { return sshd_.readHomeFile("typed.txt") == "e2e-42\n"; }, 15s));
  }
  EXPECT_TRUE(waitUntil([&] { return paneText().contains("e2e-42"); }, 5s)) << paneText().toStdString();
  shot("command");

  // 9. Upload a file from here through the files panel's upload button and the stock file
  //    dialog, typing the path as a user does.
  const QString upload = home_ + "/upload-e2e.txt";
  writeFile(upload, "uploaded from the e2e run\n");
  const QString beforeFiles = shot("before-files");
  desk_->key("ctrl+shift+f");
  ASSERT_TRUE(screenChanges(beforeFiles, 0.05)) << "the files panel did not open";
  settle();
  const QString files = shot("files");
  ASSERT_TRUE(desk_->clickOn(shownAs("files-upload"))) << "no upload button in the files panel";
  ASSERT_TRUE(screenChanges(files, 0.05)) << "the upload dialog did not open";
  settle();
  shot("upload-dialog");
  desk_->key("ctrl+a");
  desk_->type(upload);
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return sshd_.readHomeFile("upload-e2e.txt") == "uploaded from the e2e run\n"; }, 20s))
      << "the chosen file did not reach the host";
  settle();
  const QString uploaded = shot("uploaded");

  // 10. Download the file the command wrote on the host: its row (first by name), the menu key,
  //     "Download", the save dialog with the path typed.
  const QString downloaded = home_ + "/downloaded-e2e.txt";
  ASSERT_TRUE(desk_->clickOn(shownAs("files-list/.*/typed\\.txt"))) << "typed.txt is not listed";
  desk_->key("Menu");
  ASSERT_TRUE(screenChanges(uploaded, 0.002)) << "the row's menu did not open";
  settle();
  shot("file-menu");
  desk_->key("Down Down Down Return");  // "Download", after the editor's two items
  settle();
  shot("download-dialog");
  desk_->key("ctrl+a");
  desk_->type(downloaded);
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return readWholeFile(downloaded) == "e2e-42\n"; }, 20s)) << "nothing was downloaded here";
  settle();
  shot("downloaded");
  editOnTheHost();

  // 11. Scroll back: tmux's copy mode follows the wheel, and the view shows the rows it scrolled
  //     to, not the last ones it had.
  desk_->click(W / 3, H / 2);
  desk_->type("clear; seq -f 'row %g' 1 3000");
  desk_->key("Return");
  ASSERT_TRUE(waitUntil([&] { return paneText().contains("row 3000"); }, 15s));
  settle();
  const QString bottom = shot("seq");
  desk_->wheel(W / 3, H / 2, 4, 6);
  EXPECT_TRUE(waitUntil([&] { return hostTmux("display -p -t " + session + " '#{pane_in_mode}'") == "1"; }, 10s))
      << "the wheel did not scroll tmux back";
  const QRect terminalRows(240, 90, 300, H - 100);
  EXPECT_TRUE(waitUntil(
      [&] {
        desk_->screenshot(scratch_.path() + "/now.png");
        return changedShare(bottom, scratch_.path() + "/now.png", terminalRows) > 0.01;
      },
      10s))
      << "the view still shows the rows before the scroll";
  settle();
  shot("scrolled-back");

  // 12. Copy: a drag over a row's text in tmux selects it; tmux sends it (OSC 52) and it reaches
  //     this computer's clipboard; the drag's end leaves copy mode.
  desk_->setClipboard("nothing yet");
  desk_->drag({246, 200}, {700, 200});
  static const QRegularExpression copiedRow(R"(^row \d+$)");
  EXPECT_TRUE(waitUntil([&] { return copiedRow.match(desk_->clipboard()).hasMatch(); }, 5s))
      << "the tmux selection did not reach the clipboard: " << desk_->clipboard().toStdString();
  if (!waitUntil([&] { return hostTmux("display -p -t " + session + " '#{pane_in_mode}'") == "0"; }, 5s)) {
    desk_->key("q");
  }
  EXPECT_TRUE(waitUntil([&] { return hostTmux("display -p -t " + session + " '#{pane_in_mode}'") == "0"; }, 10s));
  settle();

  // 13. Lock from the terminal (Ctrl+Shift+L there): the session runs on, the rail says the vault
  //     is locked, and the Library asks the master password; then back to the session.
  desk_->click(W / 3, H / 2);
  const QString beforeLock = shot("before-lock");
  const QRect railFooter(0, H - 100, 228, 100);
  desk_->key("ctrl+shift+l");
  EXPECT_TRUE(waitUntil(
      [&] {
        desk_->screenshot(scratch_.path() + "/now.png");
        return changedShare(beforeLock, scratch_.path() + "/now.png", railFooter) > 0.01;
      },
      10s))
      << "the vault did not lock";
  shot("locked");
  ASSERT_TRUE(desk_->clickOn(shownAs("rail-parc"))) << "no Library in the rail";
  settle();
  const QString unlockForm = shot("unlock-form");
  typeMasterPassword("unlock", [&] { return screenChanges(unlockForm, 0.03, 1s); });
  if (HasFatalFailure()) return;
  settle();
  shot("unlocked");
  ASSERT_TRUE(desk_->clickOn(shownAs("rail-session-(?!close-).*"))) << "the session is not in the rail";
  settle();
  EXPECT_EQ(hostSessions(), QStringList{session});
  desk_->click(W / 3, H / 2);
  desk_->type("echo after-unlock > ~/after.txt");
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return sshd_.readHomeFile("after.txt") == "after-unlock\n"; }, 10s))
      << "the terminal did not take keys after the unlock";

  // 14. Quit from the keyboard (Ctrl+Shift+Q in a terminal): a session tmux keeps needs no
  //     question; the program ends and the host keeps the session.
  const QString frameAtQuit = desk_->windowFrame();
  QElapsedTimer quitting;
  quitting.start();
  desk_->key("ctrl+shift+q");
  const std::optional<int> quitStatus = desk_->waitForExit(10s);
  ASSERT_TRUE(quitStatus.has_value()) << "Ctrl+Shift+Q did not end the program";
  EXPECT_EQ(*quitStatus, 0);
  std::printf("quit took %lld ms\n", static_cast<long long>(quitting.elapsed()));
  EXPECT_EQ(hostSessions(), QStringList{session}) << "the host keeps the session";

  // 15. Start again: the same frame, the master password, and the remembered session comes back
  //     from the rail: the same tmux session attached again, nothing new on the host.
  startProgram();
  ASSERT_TRUE(waitUntil([&] { return !desk_->windowFrame().isEmpty(); }, 10s));
  EXPECT_EQ(desk_->windowFrame(), frameAtQuit);
  const QString lockedAgain = shot("started-again");
  typeMasterPassword("unlock after restart", [&] { return screenChanges(lockedAgain, 0.03, 1s); });
  if (HasFatalFailure()) return;
  settle();
  shot("unlocked-again");
  ASSERT_TRUE(desk_->clickOn(shownAs("(remembered-open-|rail-session-(?!close-)).*")))
      << "the remembered session is not in the rail";
  EXPECT_TRUE(waitUntil([&] { return hostTmux("list-clients -t " + session).contains(session); }, 30s))
      << "the remembered session was not attached again";
  EXPECT_EQ(hostSessions(), QStringList{session}) << "no second session on the host";
  settle();
  shot("reattached");
  desk_->click(W / 3, H / 2);
  desk_->type("echo again > ~/again.txt");
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return sshd_.readHomeFile("again.txt") == "again\n"; }, 10s))
      << "the session attached again takes no keys";

  // 15b. The browser: a local address typed into the command field opens in a browser tab; the
  //      web server sees the page asked for.
  TestWebServer web;
  web.serve("/e2e.html", "<html><head><title>E2E page</title></head><body>browser</body></html>");
  desk_->key("ctrl+shift+k");  // from a focused terminal, Ctrl+K belongs to the program
  desk_->type(QStringLiteral("127.0.0.1:%1/e2e.html").arg(web.port()));
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return web.hits("/e2e.html") > 0; }, 30s)) << "the browser did not load the page";
  settle();
  shot("browser");

  // 15c. The developer tools: F12 opens them beside the page; a command typed in their console
  //      runs in the page, which then asks the web server for an address of its own.
  web.serve("/devtools-ping", "pong", "text/plain");
  ASSERT_TRUE(desk_->clickOn(shownAs("browser-pages"))) << "the browser shows no page";
  desk_->key("F12");
  ASSERT_TRUE(desk_->clickOn(shownAs("devtools-tab-console"))) << "F12 did not open the developer tools";
  ASSERT_TRUE(desk_->clickOn(shownAs("devtools-console-input"))) << "the console has no input line";
  desk_->type("fetch('/devtools-ping')");
  desk_->key("Return");
  EXPECT_TRUE(waitUntil([&] { return web.hits("/devtools-ping") > 0; }, 10s))
      << "the console's command did not run in the page";
  settle();
  shot("devtools");
  askTheAssistant();
  if (HasFatalFailure()) return;

  // 16. SIGTERM ends it within a second, with its session open.
  QElapsedTimer terminating;
  terminating.start();
  ::kill(pid_t(desk_->program().processId()), SIGTERM);
  const std::optional<int> termStatus = desk_->waitForExit(10s);
  const qint64 termMs = terminating.elapsed();
  ASSERT_TRUE(termStatus.has_value());
  EXPECT_EQ(*termStatus, 0);
  EXPECT_LT(termMs, 1000) << "SIGTERM took " << termMs << " ms";
  std::printf("SIGTERM took %lld ms; the whole road %lld ms\n", static_cast<long long>(termMs),
              static_cast<long long>(road.elapsed()));
  // The program's own account of the steps after the signal.
  for (const QString& line : readWholeFile(log_).split('\n')) {
    if (line.contains(" ms") && line.contains("after")) std::printf("  %s\n", qPrintable(line));
  }
  EXPECT_TRUE(readWholeFile(log_).contains("ssh threads ended after"))
      << "the SSH threads outlived their bound: the program waited for them in vain";
}

INSTANTIATE_TEST_SUITE_P(Themes, MainRoad, ::testing::Values("dark", "light"));

}  // namespace
}  // namespace quorindal::test
