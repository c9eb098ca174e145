// Local terminals on real pseudo-terminals; the persistent ones in this computer's real tmux,
// on a private socket folder.
#include "ssh/local/local_terminal.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/vault_live_session_store.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include "support/fake_local_host_publisher.h"
#include "support/manual_clock.h"
#include "support/private_multiplexer.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;

// Signal 0 delivers nothing and only asks whether the process exists. An ended child counts as
// alive until its parent has reaped it, so a false here for a child means that it is gone
// completely.
bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// Long lines wrap: the screen is read as one text.
bool shows(TerminalSession& session, const QString& text) {
  // Output arrives asynchronously, so the screen is read again and again for up to 10 s.
  return waitUntil([&] { return session.terminal().screenText().remove('\n').contains(text); }, 10s);
}

// Swaps the login arguments for a script, which then is the whole program: when it ends, the
// terminal's shell has ended.
LocalShell command(const QString& home, const QString& script) {
  LocalShell shell = testUserShell(home);
  shell.args = {"-c", script};
  return shell;
}

// A spawner whose start fails with the error a test gives.
class ThrowingSpawner : public PtySpawner {
 public:
  explicit ThrowingSpawner(std::function<void()> raise) : raise_(std::move(raise)) {}
  // Claims support, so that the failure comes from spawn itself.
  bool supported() const override { return true; }
  LocalShell shell() override { return {"/bin/sh", {"-l"}, std::nullopt, {}}; }
  QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int, std::optional<LocalShell>, int) override {
    // The co_return below makes this function a coroutine, so the error travels in the task and
    // reaches whoever awaits it instead of leaving the call to spawn directly.
    raise_();
    co_return std::shared_ptr<PtyProcess>();
  }

 private:
  std::function<void()> raise_;
};

class LocalTerminalTest : public ::testing::Test {
 protected:
  // No multiplexer is passed, so these sessions are plain shells that end with their terminal,
  // even though closeKeepsSession answers true. The snippet lookup gives a null pointer for an
  // unknown id. It captures the fixture, so a session must not outlive the test.
  std::unique_ptr<LocalTerminalSessionImpl> open(PtySpawner& with, std::optional<QString> sessionId = std::nullopt) {
    return std::make_unique<LocalTerminalSessionImpl>(
        LocalTerminalSessionImpl::Options{.spawner = with,
                                          .defaultTitle = "This device",
                                          .sessionId = sessionId,
                                          .snippetById = [this](const QString& id) { return snippets.value(id); },
                                          .closeKeepsSession = [] { return true; }});
  }
  std::unique_ptr<LocalTerminalSessionImpl> open() { return open(spawner); }

  QTemporaryDir home;
  TestPtySpawner spawner{testUserShell(home.path())};
  QMap<QString, SnippetItemPtr> snippets;
};

TEST_F(LocalTerminalTest, RunsTheUsersShellWithTheTerminalVariables) {
  const auto session = open();
  // The session is already connecting when the spy is attached, yet start announces that state
  // again, which makes two signals in all.
  QSignalSpy links(session.get(), &TerminalSession::linkChanged);
  EXPECT_EQ(session->state(), LinkState::connecting);
  runTask(session->start());

  EXPECT_EQ(session->state(), LinkState::connected);
  EXPECT_EQ(session->link().attempt, 0);
  EXPECT_EQ(links.size(), 2);  // connecting, connected
  EXPECT_TRUE(RP::isValidSessionId(session->sessionId()));
  EXPECT_EQ(session->id(), "local-" + session->sessionId());
  EXPECT_EQ(session->title(), "This device");
  EXPECT_EQ(session->shell(), "/bin/sh");
  EXPECT_EQ(session->endpoint(), "/bin/sh");
  EXPECT_EQ(session->hostId(), std::nullopt);
  EXPECT_FALSE(session->shareable());
  EXPECT_EQ(session->persistence(), ActivePersistence::unknown);
  EXPECT_FALSE(session->isPersistent());

  // The test sends no cd, so pwd shows that the shell was started in the user's home folder.
  session->sendText("echo \"[$TERM|$TERM_PROGRAM|$(pwd)]\"\n");
  EXPECT_TRUE(shows(*session, "[xterm-256color|Quorindal|" + home.path() + "]"))
      << session->terminal().screenText().toStdString();

  // What the user types into the terminal reaches the shell.
  session->terminal().paste("echo typed-$((40+2))\r");
  EXPECT_TRUE(shows(*session, "typed-42")) << session->terminal().screenText().toStdString();
}

TEST_F(LocalTerminalTest, SizeReachesTheProgramFromTheSessionAndFromTheTerminalView) {
  // The script answers each line it reads with the current size, so a newline works as a question.
  // stty prints rows first: 100 columns by 30 rows read as 30 100. Echo is off to keep the input
  // from the screen.
  spawner.setShell(command(home.path(), "stty -echo; while read line; do echo \"size $(stty size)\"; done"));
  const auto session = open();
  session->resize(100, 30);  // before start: the shell starts with it
  runTask(session->start());

  struct Step {
    std::function<void()> change;
    QString expected;
  };
  // The steps build on each other. A size with a zero or negative side must change nothing, so
  // those two steps expect the 40 120 of the step before them.
  const Step steps[] = {
      {[] {}, "size 30 100"},
      {[&] { session->resize(120, 40); }, "size 40 120"},
      {[&] { session->resize(0, 50); }, "size 40 120"},  // ignored
      {[&] { session->resize(90, -1); }, "size 40 120"},
      {[&] { session->terminal().resize(132, 43); }, "size 43 132"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected.toStdString());
    step.change();
    // Goes to the emulator alone, not to the shell. Without it the two ignored sizes would pass on
    // the answer still showing from the previous step.
    session->terminal().addText("\x1b[2J\x1b[H");  // forget what the screen showed
    session->sendText("\n");
    EXPECT_TRUE(shows(*session, step.expected)) << session->terminal().screenText().toStdString();
  }
}

// The model's lines, read as the link turns closed.
QStringList linesAtClose(TerminalSession& session) {
  QStringList lines;
  // The model is read inside the signal, at the moment of closing; reading after the wait would
  // hide output that came late. A repeated signal does not replace lines already taken.
  QObject::connect(&session, &TerminalSession::linkChanged, [&session, &lines] {
    if (session.state() != LinkState::closed || !lines.isEmpty()) return;
    lines = session.terminal().read([](const TerminalModel& model) {
      QStringList all;
      // Line numbers run from firstLine, which the loop does not assume to be 0.
      for (qint64 line = model.firstLine(); line < model.firstLine() + model.lineCount(); ++line) {
        all.append(model.lineText(line));
      }
      return all;
    });
  });
  // A long limit, since the whole flood has to pass through the parser first.
  EXPECT_TRUE(waitUntil([&] { return session.state() == LinkState::closed; }, 60s));
  return lines;
}

// Counts backwards from the marker: for 400000 and 10000, the line before flood-end must be
// 400000, the one before it 399999, and so on down to 390001. Checking only the tail leaves room
// for a model that no longer holds the oldest lines.
void expectCountedLinesUpTo(const QStringList& lines, int last, int count) {
  const qsizetype end = lines.indexOf("flood-end");
  // indexOf gives -1 for a missing marker, so this also catches output that was cut off. The fatal
  // checks leave this helper, not the test that called it.
  ASSERT_GT(end, count) << lines.mid(0, 30).join('|').toStdString();
  for (int i = 0; i < count; ++i) ASSERT_EQ(lines[end - 1 - i], QString::number(last - i));
}

// About 2.7 MB, several times what the emulator lets wait unparsed: the reading pauses and
// resumes, and every line arrives in order, all of it in the model when the link says closed.
TEST_F(LocalTerminalTest, AFloodArrivesWholeAndInOrder) {
  spawner.setShell(command(home.path(), "seq 1 400000; echo flood-end"));
  const auto session = open();
  runTask(session->start());
  expectCountedLinesUpTo(linesAtClose(*session), 400000, 10000);
}

// The shell ends while its last 290 kB still wait to be parsed (the parser is held here, as on a
// busy machine): the link closes only once they are in the model, or the last screen is cut short.
TEST_F(LocalTerminalTest, TheLinkClosesOnlyOnceTheShellsLastOutputIsInTheModel) {
  spawner.setShell(command(home.path(), "seq 1 50000; echo flood-end"));
  const auto session = open();
  // Started before the shell, so that the model is already being held when the output comes in.
  std::thread holder([&terminal = session->terminal()] {
    terminal.read([](const TerminalModel&) {
      std::this_thread::sleep_for(1500ms);
      return 0;
    });
  });
  runTask(session->start());
  const QStringList lines = linesAtClose(*session);
  // The thread must be joined before it goes out of scope: destroying a std::thread that is still
  // joinable ends the whole test program.
  holder.join();
  expectCountedLinesUpTo(lines, 50000, 10000);
}

TEST_F(LocalTerminalTest, ShellExitClosesTheSessionForGood) {
  const auto session = open();
  runTask(session->start());
  // The exit code 3 makes no difference: a shell that ended by itself leaves the session closed,
  // not failed.
  session->sendText("echo bye-$((1+1)); exit 3\n");
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::closed; }, 10s));
  EXPECT_TRUE(session->terminal().screenText().contains("bye-2")) << "the last output comes before the close";

  // Created after the close, so it counts only what the three calls below cause. None of them may
  // revive the session or announce anything, not even the reconnect.
  QSignalSpy links(session.get(), &TerminalSession::linkChanged);
  runTask(session->reconnectNow());
  runTask(session->close());
  runTask(session->terminate());
  EXPECT_EQ(session->state(), LinkState::closed);
  EXPECT_EQ(links.size(), 0);
}

TEST_F(LocalTerminalTest, CloseHangsUpThenKillsAShellThatIgnoresItAfterTwoSeconds) {
  // The grace period runs on this clock, which moves only when the test advances it, so the exact
  // limit can be checked without waiting two seconds.
  ManualClock grace;
  // An ignored signal stays ignored in the programs a shell starts, so the hangup ends neither the
  // loop nor its sleep. The script prints its own process number for the checks below.
  TestPtySpawner stubborn(command(home.path(), "trap '' HUP; echo \"pid=$$\"; while :; do sleep 1; done"), grace);
  const auto session = open(stubborn);
  runTask(session->start());
  ASSERT_TRUE(shows(*session, "pid=")) << session->terminal().screenText().toStdString();
  const QString screen = session->terminal().screenText();
  // Takes the text after pid= up to the end of that screen row.
  const pid_t pid = screen.mid(screen.indexOf("pid=") + 4).section('\n', 0, 0).toInt();
  // toInt gives 0 for unreadable text, and kill with 0 addresses the caller's own process group,
  // which would always look alive.
  ASSERT_GT(pid, 0);

  // Close runs up to its first wait before it returns the task, which is why the state can be
  // checked on the next line. The task is kept so that the test can wait for its end after moving
  // the clock.
  auto closing = std::make_shared<QCoro::Task<void>>(session->close());
  EXPECT_EQ(session->state(), LinkState::closed);  // at once, while the shell still ends
  // This wait is in real time: it gives the hangup a chance to work and shows that the script
  // survived it.
  EXPECT_FALSE(waitUntil([&] { return !alive(pid); }, 300ms)) << "ended on SIGHUP";
  // 1999 ms must not be enough, and the 1 ms added below completes the 2000 ms after which the
  // shell is killed.
  grace.advance(1999ms);
  EXPECT_FALSE(waitUntil([&] { return !alive(pid); }, 200ms)) << "killed before the grace passed";
  grace.advance(1ms);
  EXPECT_TRUE(waitUntil([&] { return !alive(pid); }, 5s));
  runTask(std::move(*closing));
}

TEST_F(LocalTerminalTest, StartFailureShowsWhyAndFailsUntilAReconnectSucceeds) {
  NoPty noPty;
  ThrowingSpawner bare([] { throw UnsupportedOperation(""); });
  ThrowingSpawner other([] { throw std::runtime_error("out of terminals"); });
  TestPtySpawner missing(command(home.path(), "true"));
  // The same shell with a path inside the empty home folder, so starting it fails because the file
  // does not exist.
  LocalShell gone = missing.shell();
  gone.path = home.filePath("no-such-shell");
  missing.setShell(gone);
  struct Case {
    const char* name;
    PtySpawner& spawner;
    QString message;
  };
  // The user sees the error's own message after the [Quorindal] mark. An unsupported operation
  // with an empty message shows the word unsupported, so the line is not left without a cause.
  const Case cases[] = {
      {"start error", missing, "start: No such file or directory (" + gone.path + ")"},
      {"no local terminals", noPty, "no local PTY on this platform"},
      {"unsupported without a message", bare, "unsupported"},
      {"any other error", other, "out of terminals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto session = open(c.spawner);
    runTask(session->start());
    EXPECT_EQ(session->state(), LinkState::failed);
    // The reason is the same for every kind of failure; the details appear only on the terminal's
    // screen.
    EXPECT_EQ(session->link().reason, "local_shell_failed");
    EXPECT_TRUE(shows(*session, "[Quorindal] " + c.message)) << session->terminal().screenText().toStdString();
  }

  // The shell is back: reconnecting starts it.
  const auto session = open(missing);
  runTask(session->start());
  ASSERT_EQ(session->state(), LinkState::failed);
  // The same session asks its spawner again when it reconnects, so the repaired shell is used
  // without opening a new terminal.
  missing.setShell(testUserShell(home.path()));
  runTask(session->reconnectNow());
  EXPECT_EQ(session->state(), LinkState::connected);
  // A successful start must also clear the reason left by the failure.
  EXPECT_EQ(session->link().reason, std::nullopt);
  runTask(session->terminate());
}

TEST_F(LocalTerminalTest, TextAndSnippetsReachTheShellOnlyWhileConnected) {
  // The brackets show exactly what each line held: IFS= keeps outer blanks and -r keeps
  // backslashes. With echo off, the screen holds the script's answers and not the typed text.
  spawner.setShell(command(home.path(), "stty -echo; while IFS= read -r line; do echo \"got[$line]\"; done"));
  const Timestamp at = Timestamp::fromDateTime(QDateTime::currentDateTimeUtc());
  auto snippet = [&](const QString& id, const QString& script) {
    snippets[id] = std::make_shared<const SnippetItem>(id, at, SnippetItem::Fields{.label = id, .script = script});
  };
  // A newline is added only where the script lacks one: both plain and ended must arrive as one
  // line each, with no empty line after the second.
  snippet("plain", "echo one");
  snippet("ended", "echo two\n");
  snippet("empty", "");
  const auto session = open();
  session->sendText("early\n");  // not connected yet: dropped
  runTask(session->start());

  runTask(session->runSnippet("plain"));
  EXPECT_TRUE(shows(*session, "got[echo one]"));
  runTask(session->runSnippet("ended"));
  EXPECT_TRUE(shows(*session, "got[echo two]"));
  // An unknown id sends nothing, while the empty script still sends its newline, which gives the
  // one got[] awaited below.
  runTask(session->runSnippet("unknown"));
  runTask(session->runSnippet("empty"));
  EXPECT_TRUE(shows(*session, "got[]"));
  // Also serves as an end mark: input is answered in order, so once got[late] shows, the screen
  // holds every earlier answer and the counts below are final.
  session->sendText("late\n");
  EXPECT_TRUE(shows(*session, "got[late]"));

  const QString screen = session->terminal().screenText();
  EXPECT_FALSE(screen.contains("early"));
  EXPECT_EQ(screen.count("got[]"), 1) << "one newline too many: " << screen.toStdString();
  runTask(session->terminate());
}

// Persistent local terminals: tmux on a private socket, the live records in a real vault.
class PersistentLocalTerminalTest : public SessionVaultTest {
 protected:
  // The members, and with them the private socket folder, exist before this body runs. The refresh
  // has to come before the first open, which reads the publisher's multiplexer.
  PersistentLocalTerminalTest() {
    runTask(publisher.refresh());
    publisher.setPublishedHostId(kLocalHost);
  }

  // The multiplexer is read once, when the session is opened, while keepOnClose and the published
  // host id are looked up on each call, so a test can change them under a running session. The
  // callbacks capture the fixture, so the session must not outlive it.
  std::unique_ptr<LocalTerminalSessionImpl> open(std::optional<QString> sessionId = std::nullopt) {
    auto session = std::make_unique<LocalTerminalSessionImpl>(LocalTerminalSessionImpl::Options{
        .spawner = spawner,
        .defaultTitle = "This device",
        .sessionId = sessionId,
        .closeKeepsSession = [this] { return keepOnClose; },
        .multiplexer = publisher.localMultiplexer(),
        .liveSessions = &liveSessions,
        .publishedHostId = [this] { return publisher.publishedHostId(); },
        .killLocalSession = [this](QString id) { return publisher.killLocalSession(std::move(id)); },
        .hasOtherLocalClients = [this](QString id) { return publisher.hasOtherLocalClients(std::move(id)); }});
    // The session is the context object of this connection, so Qt drops the connection when the
    // session is destroyed and the raw pointer is not used after that.
    QObject::connect(&publisher, &LocalHostPublisher::changed, session.get(),
                     [raw = session.get()] { raw->onShareChanged(); });
    return session;
  }

  // The clients tmux reports for a session; -1 when it does not run.
  int clientsOf(const QString& sessionId) {
    for (const RemoteSessionInfo& info : runTask(publisher.listLocalSessions())) {
      if (info.sessionId == sessionId) return info.attachedClients;
    }
    return -1;
  }
  bool eventually(const std::function<bool()>& condition) { return waitUntil(condition, 10s); }
  // Covers the whole vault, not one session, so an empty list means that no live record is left at
  // all.
  QList<LiveSessionItemPtr> records() const { return vault->allOf<LiveSessionItem>(); }

  const QString kLocalHost = "5d0c1a8e-0f5e-5b37-9d0a-3c1f8e2b7a64";
  PrivateMultiplexer privateSockets;
  QTemporaryDir home;
  TestPtySpawner spawner{testUserShell(home.path())};
  // The order of the members matters: publisher is built from spawner above it, and liveSessions
  // below from signedIn and deviceId.
  FakeLocalHostPublisher publisher{spawner};
  Notifier<bool> signedIn{false};
  // Read through a callback, so a value set during a test counts from then on.
  std::optional<QString> deviceId;
  VaultLiveSessionStore liveSessions{signedIn, [this] { return deviceId; }, "Laptop", *vault};
  bool keepOnClose = true;
};

TEST_F(PersistentLocalTerminalTest, ShellRunsInATmuxSessionThatCloseKeepsAndReopenFindsAgain) {
  ASSERT_TRUE(publisher.localMultiplexer().has_value());
  auto session = open();
  runTask(session->start());
  const QString id = session->sessionId();
  ASSERT_EQ(session->state(), LinkState::connected);
  EXPECT_TRUE(session->shareable());
  EXPECT_EQ(session->persistence(), ActivePersistence::tmux);
  EXPECT_EQ(session->hostId(), kLocalHost);
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == 1; }));

  // Inside tmux, on the engine's socket in the private folder.
  session->sendText("echo \"in:${TMUX%%,*}:$((6*7))\"\n");
  EXPECT_TRUE(shows(*session, "in:" + privateSockets.tmuxFolder())) << session->terminal().screenText().toStdString();
  EXPECT_TRUE(shows(*session, "/quorindal:42"));

  // Close keeps it: tmux goes on without a client, and a kept record says so (no account here).
  runTask(session->close());
  EXPECT_EQ(session->state(), LinkState::closed);
  // 0 and not -1: the client has gone, but the session still runs.
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == 0; }));
  settle();
  ASSERT_EQ(records().size(), 1);
  const LiveSessionItemPtr kept = records().first();
  EXPECT_EQ(kept->sessionId(), id);
  EXPECT_EQ(kept->hostId(), kLocalHost);
  // deviceId has no value in this test, so the record names the device with this fixed word.
  EXPECT_EQ(kept->deviceId(), "local");
  EXPECT_EQ(kept->persistence(), SessionPersistence::tmux);
  EXPECT_EQ(kept->title(), "This device");
  EXPECT_TRUE(kept->detachedAt().has_value());

  // Reopening the same id attaches to it again, with what the screen showed before.
  session = open(id);
  runTask(session->start());
  // The new session object starts with an empty terminal and nothing has been typed into it, so
  // this text must come from tmux redrawing the old screen.
  EXPECT_TRUE(shows(*session, "/quorindal:42")) << session->terminal().screenText().toStdString();
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == 1; }));

  // Terminate ends the tmux session and every record of it.
  runTask(session->terminate());
  // Now -1: the session itself is gone, unlike after the close above.
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == -1; }));
  settle();
  EXPECT_TRUE(records().isEmpty());
}

TEST_F(PersistentLocalTerminalTest, TerminateLeavesTheSessionToAnotherClientAndCloseTerminatesWhenNotKeeping) {
  // Turns close into terminate for the session opened below.
  keepOnClose = false;
  const auto session = open();
  runTask(session->start());
  const QString id = session->sessionId();
  ASSERT_TRUE(eventually([&] { return clientsOf(id) == 1; }));

  // Another terminal of this computer on the same session.
  const std::shared_ptr<PtyProcess> other =
      runTask(spawner.spawn(80, publisher.localMultiplexer()->attachCommand(id, 80, 24, spawner.shell()), 24));
  // The attach must have completed first; otherwise the close below would find no other client and
  // end the tmux session.
  ASSERT_TRUE(eventually([&] { return clientsOf(id) == 2; }));

  runTask(session->close());  // not keeping: terminate, but the other client still uses it
  EXPECT_EQ(session->state(), LinkState::closed);
  // The client that remains is the other terminal's.
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == 1; }));
  settle();
  // The record goes even though the tmux session runs on for the other client.
  EXPECT_TRUE(records().isEmpty());

  // Alone, a terminal's terminate ends the tmux session, and with it the other client.
  const auto last = open(id);
  runTask(last->start());
  ASSERT_TRUE(eventually([&] { return clientsOf(id) == 2; }));
  // The other client is hung up first, and the count must fall to 1 before terminate runs. With
  // two clients still attached, terminate would again leave the tmux session running, as it did
  // above.
  other->kill(SIGHUP);
  ASSERT_TRUE(eventually([&] { return clientsOf(id) == 1; }));
  runTask(last->terminate());
  EXPECT_TRUE(eventually([&] { return clientsOf(id) == -1; }));
}

TEST_F(PersistentLocalTerminalTest, PublishesWhileSignedInAndRemovesTheRecordsWhenTheShellExits) {
  // Both are set before the session opens, so its first record already carries the account's
  // device id and not the local one.
  signedIn.set(true);
  deviceId = "device-laptop";
  const auto session = open();
  runTask(session->start());
  settle();
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records().first()->deviceId(), "device-laptop");
  // No detach time: a client is attached, unlike in the record kept after a close.
  EXPECT_EQ(records().first()->detachedAt(), std::nullopt);

  // The blanks around the name are trimmed, and the trimmed name must reach the session and its
  // record alike.
  session->rename("  build  ");
  settle();
  EXPECT_EQ(session->title(), "build");
  EXPECT_EQ(records().first()->title(), "build");

  // No longer shared: the record goes; shared again: it is back.
  publisher.setPublishedHostId(std::nullopt);
  // The publisher's change signal has already told the session, so the host id is gone at once;
  // the records are checked after settling.
  EXPECT_EQ(session->hostId(), std::nullopt);
  settle();
  EXPECT_TRUE(records().isEmpty());
  // The tmux session ran on throughout, so sharing again restores one record for it without a new
  // start.
  publisher.setPublishedHostId(kLocalHost);
  settle();
  EXPECT_EQ(records().size(), 1);

  // The shell inside tmux ends: the tmux session ends, the terminal closes, the records go.
  session->sendText("exit\n");
  ASSERT_TRUE(eventually([&] { return session->state() == LinkState::closed; }));
  settle();
  EXPECT_TRUE(records().isEmpty());
  // -1 shows that the tmux session ended with its shell and was not merely detached.
  EXPECT_EQ(clientsOf(session->sessionId()), -1);
}

}  // namespace
}  // namespace quorindal::test
