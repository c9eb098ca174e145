// Closing and terminating sessions on the sshd fixture, the operations run over a live
// session, the remote shell's own end, and what the terminal pane sends.
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "core/invalid_argument_error.h"
#include "ssh/editor/git_clone.h"
#include "ssh/files/sftp_browser.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/terminal/terminal_model.h"
#include "support/fault_proxy.h"
#include "vault/live_session_item.h"

#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;

// Another terminal attached to the session from the host itself, until its session goes.
void attachAnotherClient(const TestSshServer& sshd, const QString& attachCommand) {
  // The whole pipeline runs in the background with its outer streams on /dev/null, so the command
  // can return while the client stays attached. script gives the client the pseudo-terminal it
  // needs, and sleep holds script's input pipe open, since an immediate end of input could end the
  // client early. The attach command is quoted because -c takes it as one word.
  const SshRunResult started =
      sshd.runAsUser("TERM=xterm-256color; export TERM; (sleep 60 | setsid script -qec " +
                     GitClone::quote(attachCommand) + " /dev/null) </dev/null >/dev/null 2>&1 &");
  // This covers only the launch of the background job, not the attach itself, so a caller has to
  // wait for the client count to rise. A failed assertion here leaves this helper but does not
  // stop the calling test.
  ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
}

// Counts the non-blank lines of the client listing. Output "a\nb\n" splits into "a", "b" and an
// empty tail, which gives 2; a command that prints nothing gives 0.
int tmuxClients(const TestSshServer& sshd, const QString& id) {
  const SshRunResult listed = sshd.runAsUser(RP::tmuxListClients(id));
  int count = 0;
  for (const QByteArray& line : listed.out.split('\n')) count += line.trimmed().isEmpty() ? 0 : 1;
  return count;
}

SnippetItemPtr snippet(const QString& id, const QString& script) {
  return std::make_shared<const SnippetItem>(id, Timestamp::now(), SnippetItem::Fields{.label = id, .script = script});
}

using SessionClose = ResilientSessionTest;

// The first session closes with keepsSession set, which leaves the tmux session on the host and a
// record in the vault. The second takes that record over, shows it is in the same shell, and
// terminates it. Both log to the same log, so the second half looks at the last entry.
TEST_F(SessionClose, CloseKeepsTheTmuxSessionAndATakeOverThatTerminatesAloneEndsIt) {
  TestSshServer sshd;
  keepsSession = true;
  ResilientSession& first = open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd));
  ASSERT_TRUE(reaches(first, LinkState::connected));
  // The shell has to work out $((40+2)), so the echoed input line does not contain "mark=kept42"
  // and a match proves the command ran. QDMARK stays in the remote shell's memory, which the
  // take-over uses later to recognise it.
  ASSERT_TRUE(typeAndSee(first, "QDMARK=kept$((40+2)); echo \"mark=$QDMARK\"", "mark=kept42"));
  const QString id = first.id();
  settle();
  EXPECT_TRUE(vault->allOf<LiveSessionItem>().isEmpty());  // no account: nothing is published

  runTask(first.close());
  EXPECT_EQ(first.state(), LinkState::closed);
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: kept"});
  EXPECT_EQ(revokeCalls, 1);
  // tmux answers 0 when the session exists and 1 when it does not.
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id)), 0);
  settle();
  const auto kept = vault->allOf<LiveSessionItem>();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0]->sessionId(), id);
  EXPECT_EQ(kept[0]->deviceId(), "local");
  EXPECT_EQ(kept[0]->persistence(), SessionPersistence::tmux);
  EXPECT_TRUE(kept[0]->detachedAt().has_value());
  runTask(first.close());  // once closed, closing again does nothing
  EXPECT_EQ(logged("disconnected").size(), 1);

  // Opening a second session leaves the reference first valid: the fixture's list holds pointers,
  // so growing it does not move the sessions themselves.
  ResilientSession& again = open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd),
                                 {.handoff = true, .liveItemId = kept[0]->id(), .sessionId = id});
  ASSERT_TRUE(reaches(again, LinkState::connected));
  EXPECT_TRUE(eventually([&] { return shows(again, "mark=kept42"); }));  // the scrollback, prefilled
  EXPECT_TRUE(typeAndSee(again, "echo \"again=$QDMARK\"", "again=kept42"));
  // keepsSession is still true here, yet the tmux session must end: the setting decides what close
  // does, not terminate.
  runTask(again.terminate());
  EXPECT_EQ(logged("disconnected").last(), "disconnected: closed_by_user");
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id)), 1);
  settle();
  EXPECT_TRUE(vault->allOf<LiveSessionItem>().isEmpty());
}

// Terminate must not take the shell away from somebody else. With a second client attached it only
// detaches its own, logs "detached" and leaves the tmux session running.
TEST_F(SessionClose, TerminateLeavesATmuxSessionThatAnotherClientUses) {
  TestSshServer sshd;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  attachAnotherClient(sshd, RP::tmuxAttach(session.id(), false));
  // The two clients are the session's own and the one just started in the background. Terminating
  // before both are listed would find the session alone and end it.
  ASSERT_TRUE(waitUntil([&] { return tmuxClients(sshd, session.id()) == 2; }, 15s));

  runTask(session.terminate(), 20s);
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: detached"});
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(session.id())), 0);
  // Going from two clients to one shows that this session's client left and the other one stayed.
  EXPECT_EQ(tmuxClients(sshd, session.id()), 1);
}

TEST_F(SessionClose, ScreenSessionsAreKeptOrEndedTheSameWay) {
  TestSshServer sshd;
  ResilientSession& alone = open(specFor(sshd, SessionPersistence::screen), passwordOf(sshd));
  ASSERT_TRUE(reaches(alone, LinkState::connected));
  EXPECT_EQ(alone.persistence(), ActivePersistence::screen);
  // The host is polled because the screen session may not be listed yet when the link reports
  // connected. Its disappearance after terminate is polled for the same reason.
  ASSERT_TRUE(waitUntil([&] { return hostStatus(sshd, RP::screenHasSession(alone.id())) == 0; }, 15s));
  runTask(alone.terminate());
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: closed_by_user"});
  EXPECT_TRUE(waitUntil([&] { return hostStatus(sshd, RP::screenHasSession(alone.id())) == 1; }, 15s));

  ResilientSession& shared = open(specFor(sshd, SessionPersistence::screen), passwordOf(sshd));
  ASSERT_TRUE(reaches(shared, LinkState::connected));
  ASSERT_TRUE(waitUntil([&] { return hostStatus(sshd, RP::screenHasSession(shared.id())) == 0; }, 15s));
  // No second client attaches in this test. Multiuser mode is enough for the other-clients check
  // to answer 0, and terminate then detaches instead of ending the session.
  ASSERT_EQ(hostStatus(sshd, "screen -S " + RP::sessionName(shared.id()) + " -X multiuser on"), 0);
  ASSERT_TRUE(waitUntil([&] { return hostStatus(sshd, RP::screenHasOtherClients(shared.id())) == 0; }, 15s));
  runTask(shared.terminate());
  EXPECT_EQ(logged("disconnected").last(), "disconnected: detached");
  EXPECT_EQ(hostStatus(sshd, RP::screenHasSession(shared.id())), 0);
}

TEST_F(SessionClose, ClosingWithoutALiveConnectionNeverContactsTheHost) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  keepsSession = true;

  // This session has not reached a host, so there is no remote session to keep and close logs
  // "closed_by_user" even with keepsSession set.
  ResilientSession& never = open(specFor("127.0.0.1", 1, "nobody", SessionPersistence::tmux), SshCredentials{});
  runTask(never.close());
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: closed_by_user"});

  ResilientSession& lost =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::tmux), passwordOf(sshd));
  ASSERT_TRUE(reaches(lost, LinkState::connected));
  // The proxy is a plain object here, so this is its own reset, which breaks the connection and
  // leaves the proxy in place. The sshd behind it is untouched and can still be asked directly.
  proxy.reset();
  ASSERT_TRUE(reaches(lost, LinkState::reconnecting));
  const int revokedBefore = revokeCalls;
  runTask(lost.close());
  EXPECT_EQ(logged("disconnected").last(), "disconnected: kept");
  EXPECT_EQ(revokeCalls, revokedBefore);  // links are revoked only over a live shell
  // Asked of sshd directly, past the broken proxy: the tmux session outlived the lost link, and
  // closing did not end it.
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(lost.id())), 0);
  EXPECT_EQ(lost.state(), LinkState::closed);
}

TEST_F(SessionClose, OperationsOverTheConnectionNeedALiveOne) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  QTemporaryDir keys;
  const SshKeyItemPtr key = makeVaultKey(keys, "installed");
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));

  EXPECT_EQ(runTask(session.exec("id -un")).stdout.trimmed(), sshd.user());
  // The second argument becomes the command's standard input, which cat sends back unchanged.
  EXPECT_EQ(runTask(session.exec("cat", QStringLiteral("piped"))).stdout, "piped");
  const std::shared_ptr<SshProcess> process = runTask(session.openProcess("echo started"));
  QByteArray out;
  QObject::connect(process.get(), &SshProcess::stdoutData, [&out](const QByteArray& block) { out += block; });
  EXPECT_TRUE(waitUntil([&] { return out == "started\n"; }));
  EXPECT_EQ(runTask(session.installPublicKey(key->publicKey())).outcome, InstallKeyOutcome::installed);
  EXPECT_TRUE(sshd.readHomeFile(".ssh/authorized_keys").contains(key->publicKey().toUtf8()));
  const std::shared_ptr<SftpBrowser> files = runTask(session.sftp());
  ASSERT_TRUE(files);
  EXPECT_EQ(runTask(session.sftp()), files);  // one browser per connection

  proxy.reset();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  EXPECT_FALSE(session.isConnected());
  // Caught by hand because EXPECT_THROW checks only the type, and the message matters here too.
  try {
    runTask(session.exec("true"));
    ADD_FAILURE() << "exec ran without a connection";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "session is not connected");
  }
  EXPECT_THROW(runTask(session.openProcess("true")), std::logic_error);
  EXPECT_THROW(runTask(session.sftp()), std::logic_error);
  EXPECT_TRUE(files->isClosed());  // it went with its connection
  // Unlike exec, openProcess and sftp, installing a key reports a missing connection in its result
  // instead of throwing.
  EXPECT_EQ(runTask(session.installPublicKey(key->publicKey())),
            (InstallKeyResult{InstallKeyOutcome::failed, QStringLiteral("not_connected")}));
  session.sendText("dropped while reconnecting\n");  // nothing to send it to

  proxy.pass();
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));
  const std::shared_ptr<SftpBrowser> reopened = runTask(session.sftp());
  // The test still holds the old browser, so its address cannot have been reused and different
  // pointers do mean a new object.
  EXPECT_NE(reopened, files);
  EXPECT_FALSE(reopened->isClosed());
}

TEST_F(SessionClose, AShellThatExitsClosesTheSessionForGood) {
  TestSshServer sshd;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  // The exit status 3 shows up in the log entry as "(3)", while the link's reason stays the plain
  // "shell_exited".
  session.sendText("exit 3\n");
  ASSERT_TRUE(reaches(session, LinkState::closed));
  EXPECT_EQ(session.link().reason, "shell_exited");
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: shell_exited (3)"});
  waitUntil([] { return false; }, 1500ms);  // longer than any backoff: it does not come back
  EXPECT_EQ(session.state(), LinkState::closed);
  EXPECT_TRUE(logged("reconnected").isEmpty());
  // The session is already closed, so terminating it must not log a second "disconnected".
  runTask(session.terminate());
  EXPECT_EQ(logged("disconnected").size(), 1);
}

TEST_F(SessionClose, SnippetsSizesAndNamesReachTheShell) {
  TestSshServer sshd;
  // The first script has no line break at its end and must still run. As above, the sum is left to
  // the shell, so "started=21" can only be output.
  snippets = {snippet("start", "echo \"started=$((20+1))\""), snippet("size", "stty size\n")};
  SessionSpec spec = specFor(sshd, SessionPersistence::tmux);
  spec.startupSnippetId = QStringLiteral("start");
  ResilientSession& session = open(spec, passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_TRUE(eventually([&] { return shows(session, "started=21"); }));

  session.resize(0, 24);               // ignored
  session.terminal().resize(100, 30);  // the pane's new size reaches the shell
  // tmux's client learns the size by a signal and may pass the typed line on first: the size is
  // asked again until the shell has the new one.
  EXPECT_TRUE(eventually([&] {
    // stty prints rows before columns, so 100 columns by 30 rows reads "30 100". Each try gets one
    // second before the snippet is sent again.
    runTask(session.runSnippet("size"));
    return eventually([&] { return shows(session, "30 100"); }, Ms(1000));
  }));
  try {
    runTask(session.runSnippet("missing"));
    ADD_FAILURE() << "an unknown snippet ran";
  } catch (const InvalidArgumentError& error) {
    EXPECT_EQ(error.name(), "snippetId");
    EXPECT_EQ(error.message(), "unknown snippet");
  }

  session.rename(" db ");
  EXPECT_EQ(session.title(), "db");
  // A name of blanks only clears the custom name, and the title falls back to "web", the label
  // that specFor gives every spec.
  session.rename("  ");
  EXPECT_EQ(session.customName(), std::nullopt);
  EXPECT_EQ(session.title(), "web");
}

}  // namespace
}  // namespace quorindal::test
