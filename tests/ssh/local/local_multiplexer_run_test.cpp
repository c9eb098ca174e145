// The local multiplexer on this computer's real tmux and screen, in a private socket folder.
#include "ssh/local/local_multiplexer.h"
#include "ssh/local/local_multiplexer_commands.h"
#include "ssh/local/system_local_programs.h"
#include "ssh/session/remote_persistence.h"

#include "support/private_multiplexer.h"
#include "support/pty_client.h"
#include "support/run_task.h"
#include "support/test_pty_spawner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;
using test::PrivateMultiplexer;
using test::PtyClient;
using test::runTask;
using test::waitUntil;

// Members are built from top to bottom, so home must stay above user, which takes its path, and
// user above spawner, which is built from it. privateSockets comes first and is therefore
// destroyed after all the others.
class LocalMultiplexerOnThisComputer : public ::testing::Test {
 protected:
  // Takes a fresh listing on each call. -1 means the session is not listed at all, which keeps it
  // apart from 0, a session that runs with no client attached.
  int clientsOf(const LocalMultiplexer& multiplexer, const QString& id) {
    for (const RemoteSessionInfo& session : runTask(multiplexer.list(programs, user))) {
      if (session.sessionId == id) return session.attachedClients;
    }
    return -1;
  }
  // Attaching and detaching happen in other processes, so a listing taken right after the call may
  // still show the old state; polling for up to 10 s absorbs that.
  bool eventually(const std::function<bool()>& condition) { return waitUntil(condition, 10s); }

  PrivateMultiplexer privateSockets;
  QTemporaryDir home;
  LocalShell user = test::testUserShell(home.path());
  test::TestPtySpawner spawner{user};
  SystemLocalPrograms programs;
  // Each test gets a new fixture and so an id of its own; within a test, clients meet in one
  // session because they attach with this same id.
  const QString id = RP::newSessionId();
};

// Where the locale is not UTF-8 (a host's default "C"), the attached tmux client still writes
// non-ASCII text as UTF-8 rather than as "_".
TEST_F(LocalMultiplexerOnThisComputer, TmuxWritesUnicodeWhereTheLocaleIsNotUtf8) {
  const std::optional<LocalMultiplexer> found = runTask(LocalMultiplexer::resolve(programs));
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->kind(), ActivePersistence::tmux);
  LocalShell plain = user;
  // LC_ALL outranks LC_CTYPE and LANG, so C applies whatever the computer's own locale is.
  plain.environment.erase(QStringLiteral("LC_CTYPE"));
  plain.environment[QStringLiteral("LC_ALL")] = QStringLiteral("C");
  plain.environment[QStringLiteral("LANG")] = QStringLiteral("C");
  PtyClient client(spawner, found->attachCommand(id, 80, 24, plain));
  // The shell receives the escapes \303\251, which its printf turns into the bytes C3 A9, é in
  // UTF-8. The %s keeps the echoed command line from containing the awaited text, so a match can
  // come only from printf's output.
  client.process->write("printf 'caf\\303\\251-%s\\n' done\n");
  EXPECT_TRUE(client.waitFor("caf\xc3\xa9-done")) << client.seen.toStdString();
  EXPECT_FALSE(client.seen.contains("caf_-done"));
}

TEST_F(LocalMultiplexerOnThisComputer, TmuxAttachCreatesSharesListsAndKills) {
  const std::optional<LocalMultiplexer> found = runTask(LocalMultiplexer::resolve(programs));
  ASSERT_TRUE(found.has_value());
  ASSERT_EQ(found->kind(), ActivePersistence::tmux);
  const LocalMultiplexer& tmux = *found;

  // No server yet: the listing is empty and the client question is a tmux error, not a yes.
  EXPECT_TRUE(runTask(tmux.list(programs, user)).isEmpty());
  EXPECT_FALSE(runTask(tmux.hasOtherClients(programs, id, user)));

  // The size goes both to the attach command and to the pseudo-terminal; the window size checked
  // below has to agree with it.
  PtyClient first(spawner, tmux.attachCommand(id, 100, 30, user), 100, 30);
  ASSERT_TRUE(eventually([&] { return clientsOf(tmux, id) == 1; }));
  // A bare cd goes to HOME, so pwd shows that the session got the user's environment. The typed
  // line holds $((6*7)) and not 42, so its echo cannot satisfy the wait.
  first.process->write("cd; echo \"in-$(pwd)-$((6*7))\"\n");
  EXPECT_TRUE(first.waitFor("in-" + home.path().toUtf8() + "-42")) << first.seen.toStdString();
  // Asks tmux itself, on the same socket. The base command is one string, so it needs an explicit
  // sh -c to split it into words. With -a every session's windows are listed, so the single line
  // also proves there is one window, and its full 30 rows that no status line takes one.
  const LocalRunResult size = runTask(programs.run(
      "/bin/sh", {"-c", RP::tmuxBaseFor(RP::socket()) + " list-windows -a -F '#{window_width}x#{window_height}'"}, {}));
  EXPECT_EQ(size.standardOutput, "100x30\n");
  EXPECT_FALSE(runTask(tmux.hasOtherClients(programs, id, user)));  // itself only

  // A second terminal on the same session joins it; the first one stays attached.
  PtyClient second(spawner, tmux.attachCommand(id, 80, 24, user));
  ASSERT_TRUE(eventually([&] { return clientsOf(tmux, id) == 2; }));
  // This text was printed before the second client attached, so it can only come from tmux
  // redrawing the shared screen.
  EXPECT_TRUE(second.waitFor("in-" + home.path().toUtf8() + "-42")) << "not the same session";
  EXPECT_TRUE(runTask(tmux.hasOtherClients(programs, id, user)));
  // Two clients, yet one entry: the listing counts sessions.
  EXPECT_EQ(runTask(tmux.list(programs, user)).size(), 1);

  // Ending the session ends both attached programs too, which the two waits below confirm.
  EXPECT_TRUE(runTask(tmux.kill(programs, id, user)));
  EXPECT_TRUE(first.waitForExit());
  EXPECT_TRUE(second.waitForExit());
  EXPECT_TRUE(runTask(tmux.list(programs, user)).isEmpty());
  EXPECT_FALSE(runTask(tmux.kill(programs, id, user)));  // gone already
}

TEST_F(LocalMultiplexerOnThisComputer, ScreenAttachCreatesListsAndKills) {
  // Built directly, since resolve prefers tmux where both are installed. The test therefore needs
  // screen at exactly this path.
  const LocalMultiplexer screen(ActivePersistence::screen, "/usr/bin/screen");
  EXPECT_TRUE(runTask(screen.list(programs, user)).isEmpty());

  PtyClient client(spawner, screen.attachCommand(id, 80, 24, user));
  ASSERT_TRUE(eventually([&] { return clientsOf(screen, id) == 1; }));
  client.process->write("echo \"in-screen-$((6*7))\"\n");
  EXPECT_TRUE(client.waitFor("in-screen-42")) << client.seen.toStdString();
  EXPECT_FALSE(runTask(screen.hasOtherClients(programs, id, user)));

  // Detached (the terminal went away), the session goes on and a new attach finds it.
  client.process->kill(SIGHUP);
  ASSERT_TRUE(client.waitForExit());
  // 0 and not -1: the session must still be listed, just without a client.
  ASSERT_TRUE(eventually([&] { return clientsOf(screen, id) == 0; }));
  PtyClient again(spawner, screen.attachCommand(id, 80, 24, user));
  ASSERT_TRUE(eventually([&] { return clientsOf(screen, id) == 1; }));
  // screen itself accepts two sessions of the same name, so the count shows that the second attach
  // joined the old one.
  EXPECT_EQ(runTask(screen.list(programs, user)).size(), 1);

  EXPECT_TRUE(runTask(screen.kill(programs, id, user)));
  EXPECT_TRUE(again.waitForExit());
  // Polled, unlike in the tmux test: the listing need not be empty the moment kill returns.
  EXPECT_TRUE(eventually([&] { return runTask(screen.list(programs, user)).isEmpty(); }));
  EXPECT_FALSE(runTask(screen.kill(programs, id, user)));
}

TEST_F(LocalMultiplexerOnThisComputer, CommandsResolveOnceAndAnswerNothingWithoutAMultiplexer) {
  LocalMultiplexerCommands commands(programs, spawner);
  // Before resolve has run, the three questions below answer with an empty list or false instead
  // of failing.
  EXPECT_FALSE(commands.resolved());
  EXPECT_TRUE(runTask(commands.list()).isEmpty());
  EXPECT_FALSE(runTask(commands.kill(id)));
  EXPECT_FALSE(runTask(commands.hasOtherClients(id)));

  runTask(commands.resolve());
  EXPECT_TRUE(commands.resolved());
  // A fatal check, because the lines below dereference the optional.
  ASSERT_TRUE(commands.multiplexer().has_value());
  EXPECT_EQ(commands.multiplexer()->kind(), ActivePersistence::tmux);

  // Killed before its client attached, the attach would make the session anew: wait for the client.
  PtyClient client(spawner, commands.multiplexer()->attachCommand(id, 80, 24, user));
  ASSERT_TRUE(eventually([&] {
    const QList<RemoteSessionInfo> sessions = runTask(commands.list());
    return sessions.size() == 1 && sessions.front().attachedClients == 1;
  }));
  EXPECT_FALSE(runTask(commands.hasOtherClients(id)));
  EXPECT_TRUE(runTask(commands.kill(id)));
  EXPECT_TRUE(client.waitForExit());

  // Forgetting drops the multiplexer as well as the resolved mark, so the object is back in its
  // first state.
  commands.forget();
  EXPECT_FALSE(commands.resolved());
  EXPECT_FALSE(commands.multiplexer().has_value());
}

// Any run that does not end by a normal exit reports -1 and empty output, even if the program had
// already printed something, as the last two cases do.
TEST(SystemLocalPrograms, RunsShortCommandsWithinTheirLimit) {
  SystemLocalPrograms programs(500ms);
  struct Case {
    const char* name;
    QString program;
    QStringList args;
    std::map<QString, QString> environment;
    int exitCode;
    QString output;
  };
  // ${HOME:+home} prints home only if HOME is set, so that case shows the given variables being
  // added to the inherited ones, not replacing them. With /bin/echo, $HOME stays literal and "a b"
  // stays one argument.
  const Case cases[] = {
      {"exit code and output", "/bin/sh", {"-c", "echo out; echo err >&2; exit 3"}, {}, 3, "out\n"},
      {"environment laid over this one",
       "/bin/sh",
       {"-c", "echo \"$QD_GIVEN|${HOME:+home}\""},
       {{"QD_GIVEN", "given"}},
       0,
       "given|home\n"},
      {"no shell between", "/bin/echo", {"$HOME", "a b"}, {}, 0, "$HOME a b\n"},
      {"missing program", "/nonexistent/program", {}, {}, -1, ""},
      {"killed by a signal", "/bin/sh", {"-c", "echo partial; kill -KILL $$"}, {}, -1, ""},
      {"over the limit", "/bin/sh", {"-c", "echo early; sleep 5"}, {}, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These 3 s are shorter than the 5 s sleep of the last case, so that case passes only if run
    // itself gives up at its 500 ms limit.
    const LocalRunResult result = runTask(programs.run(c.program, c.args, c.environment), 3s);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.standardOutput, c.output);
  }
}

TEST(SystemLocalPrograms, FindsProgramsAndTheirVersionLine) {
  SystemLocalPrograms programs;
  const std::optional<QString> sh = runTask(programs.findExecutable("sh"));
  ASSERT_TRUE(sh.has_value());
  // sh may lie in any folder of PATH, so only the end of the path is fixed.
  EXPECT_TRUE(sh->endsWith("/sh") && QFileInfo(*sh).isFile()) << sh->toStdString();
  EXPECT_EQ(runTask(programs.findExecutable("quorindal-no-such-program")), std::nullopt);

  QTemporaryDir dir;
  // The file is closed before use so that its text is written out and no writer holds it when it
  // is executed. A new file has no execute permission, hence setPermissions.
  auto script = [&](const QString& name, const QByteArray& body) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file.fileName();
  };
  struct Case {
    const char* name;
    QByteArray body;
    std::optional<QString> expected;
  };
  // The first script prints only for -V, so a silent flag must lead to another try; of its two
  // lines the first is kept, trimmed. The second answers any flag, and v -v shows that -v is asked
  // first.
  const Case cases[] = {
      {"first flag that prints, on standard error", "[ \"$1\" = -V ] && { echo '  tool 1.2  ' >&2; echo more >&2; }\n",
       "tool 1.2"},
      {"a failing exit still counts", "echo \"v $1\"; exit 1\n", "v -v"},
      {"says nothing", "exit 0\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runTask(programs.versionLine(script(c.name, c.body))), c.expected);
  }
  EXPECT_EQ(runTask(programs.versionLine("/nonexistent/program")), std::nullopt);
  EXPECT_TRUE(runTask(programs.versionLine("/usr/bin/screen")).value_or("").startsWith("Screen version"));
}

}  // namespace
}  // namespace quorindal
