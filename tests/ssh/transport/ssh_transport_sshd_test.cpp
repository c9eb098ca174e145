// The transport over a real connection: commands, shells, processes, pings and the ways a
// connection ends.
#include "ssh/transport/ssh_connect_helpers.h"

#include "core/timeout_exception.h"
#include "ssh/files/sftp_browser.h"
#include "ssh/transport/ssh_channel_exception.h"
#include "ssh/transport/ssh_channel_sink.h"
#include "ssh/transport/ssh_transport.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;
using test::waitUntil;

// Drives the transport's public calls against one sshd shared by the suite, with a new login for
// each test, so a test may close, destroy or kill its connection without touching the next one's.
// Tasks are run to their end with runTask, which hands back the result or the exception; output
// arriving by signal is gathered in byte arrays that waitUntil or the checks after done() read.
// The locale test stands apart with servers of its own, because what it varies is the server's
// configuration.
class SshTransportOnSshd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sshd_ = new TestSshServer(); }
  static void TearDownTestSuite() {
    delete sshd_;
    sshd_ = nullptr;
  }
  void SetUp() override { transport_ = test::connectTo(*sshd_, test::passwordOf(*sshd_)); }

  SshExecResult exec(const QString& command, std::optional<QString> input = std::nullopt,
                     std::chrono::milliseconds limit = 10s) {
    // Two limits: `limit` is the transport's own for the command, the 30 s is for the wait around
    // it.
    return runTask(transport_->exec(command, std::move(input), limit), 30s);
  }

  static TestSshServer* sshd_;
  std::unique_ptr<SshTransport> transport_;
};

TestSshServer* SshTransportOnSshd::sshd_ = nullptr;

TEST_F(SshTransportOnSshd, ExecReturnsOutputStreamsAndExitCode) {
  // The tr case turns "héllo" into "HéLLO": tr leaves the bytes of é alone, so they must survive
  // UTF-8 both ways. Octal 377 is the byte 255, which no UTF-8 text contains, so it reads back as
  // one replacement character.
  const struct {
    const char* command;
    std::optional<QString> input;
    QString out;
    QString err;
    int exitCode;
  } cases[] = {
      {"printf out; printf err >&2; exit 3", std::nullopt, "out", "err", 3},
      {"tr a-z A-Z", QStringLiteral("héllo\n"), "HéLLO\n", "", 0},
      // An empty input still ends the command's input.
      {"cat; echo done", QStringLiteral(""), "done\n", "", 0},
      {"printf '\\377ok'", std::nullopt, QString(QChar::ReplacementCharacter) + "ok", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const SshExecResult result = exec(c.command, c.input);
    EXPECT_EQ(result.stdout, c.out);
    EXPECT_EQ(result.stderr, c.err);
    EXPECT_EQ(result.exitCode, c.exitCode);
  }
}

TEST_F(SshTransportOnSshd, ExecPastItsLimitTimesOutAndEndsTheRemoteCommand) {
  const auto started = std::chrono::steady_clock::now();
  // The remote shell stores its own pid, then writes every 0.1 s, so that it soon notices a closed
  // channel.
  EXPECT_THROW(exec("echo $$ > .exec-pid; while sleep 0.1; do echo tick; done", QStringLiteral("x"), 700ms),
               TimeoutException);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  const QString pid = QString::fromUtf8(sshd_->readHomeFile(".exec-pid")).trimmed();
  // With no pid, the kill below would fail and the wait would pass without having shown anything.
  // kill -0 sends no signal and gives 0 while the process exists.
  ASSERT_FALSE(pid.isEmpty());
  // The channel is closed: the command's next write finds no reader.
  EXPECT_TRUE(waitUntil([&] { return exec("kill -0 " + pid + " 2>/dev/null; echo $?").stdout.trimmed() != "0"; }, 10s));
}

TEST_F(SshTransportOnSshd, AShellOnAPtyEchoesTypedTextAndReportsItsExit) {
  const auto shell = runTask(transport_->openShell(100, 30, std::nullopt), 30s);
  QByteArray screen;
  QObject::connect(shell.get(), &SshShell::output, [&screen](const QByteArray& block) { screen += block; });
  // The terminal echoes this line with its $(...) unexpanded, so the text awaited below can come
  // only from the command's output.
  shell->write("echo \"cols=$(tput cols) rows=$(tput lines) term=$TERM\"\n");
  EXPECT_TRUE(waitUntil([&] { return screen.contains("cols=100 rows=30 term=xterm-256color"); }, 10s))
      << screen.toStdString();

  shell->resize(120, 40);
  shell->write("stty size\n");
  // stty prints rows before columns, so resize(120, 40) shows as "40 120".
  EXPECT_TRUE(waitUntil([&] { return screen.contains("40 120"); }, 10s)) << screen.toStdString();

  // Watches before the exit is typed, so the one end of output cannot slip by.
  QSignalSpy ended(shell.get(), &SshShell::outputEnded);
  shell->write("exit 7\n");
  EXPECT_EQ(runTask(shell->done(), 10s), 7);
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(SshTransportOnSshd, AShellWithACommandRunsItOnThePtyAndMergesBothStreams) {
  const auto shell = runTask(transport_->openShell(80, 24, QStringLiteral("tty; echo to-err >&2")), 30s);
  QByteArray screen;
  QObject::connect(shell.get(), &SshShell::output, [&screen](const QByteArray& block) { screen += block; });
  EXPECT_EQ(runTask(shell->done(), 10s), 0);
  // Read without a further wait: the output has to be in before done() resolves. A pty has a
  // single output, which is why the stderr text turns up in it too.
  EXPECT_TRUE(screen.contains("/dev/pts/")) << screen.toStdString();
  EXPECT_TRUE(screen.contains("to-err")) << screen.toStdString();
}

TEST_F(SshTransportOnSshd, AProcessKeepsItsStreamsApartAndTakesInputUntilClosed) {
  const auto process = runTask(transport_->openProcess("cat; echo bye >&2; exit 4"), 30s);
  QByteArray out;
  QByteArray err;
  QObject::connect(process.get(), &SshProcess::stdoutData, [&out](const QByteArray& block) { out += block; });
  QObject::connect(process.get(), &SshProcess::stderrData, [&err](const QByteArray& block) { err += block; });
  QByteArray chunk(300 * 1024, 'z');  // more than one channel window
  process->write(chunk);
  chunk.fill('y');  // the transport copied what it was given
  // cat ends only at the end of its input, so without this the command never gets to "bye" or its
  // exit code.
  runTask(process->closeStdin(), 10s);
  EXPECT_EQ(runTask(process->exitCode(), 20s), 4);
  EXPECT_EQ(out, QByteArray(300 * 1024, 'z'));
  EXPECT_EQ(err, "bye\n");
}

TEST_F(SshTransportOnSshd, PingsAnswerAndManyChannelsRunAtOnce) {
  runTask(transport_->ping(5s), 10s);
  std::vector<QCoro::Task<SshExecResult>> running;
  for (int i = 0; i < 5; ++i)
    running.push_back(transport_->exec("sleep 0.3; echo " + QString::number(i), std::nullopt, 10s));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runTask(std::move(running[i]), 10s).stdout, QString::number(i) + "\n");
  // One after another, five sleeps of 0.3 s take at least 1.5 s, more than the bound; side by side
  // they take a little over 0.3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);  // together, not one after another
  runTask(transport_->ping(5s), 10s);
}

TEST_F(SshTransportOnSshd, CloseEndsChannelsAndResolvesDoneWithoutError) {
  const auto shell = runTask(transport_->openShell(80, 24, std::nullopt), 30s);
  runTask(transport_->close(), 10s);
  EXPECT_TRUE(transport_->isClosed());
  EXPECT_NO_THROW(runTask(transport_->done(), 5s));
  EXPECT_TRUE(waitUntil([&] { return shell->isDone(); }, 5s));
  // The limits play no part here: a closed transport fails with a channel error, not a timeout.
  EXPECT_THROW(runTask(transport_->exec("true", std::nullopt, 5s), 10s), SshChannelException);
  EXPECT_THROW(runTask(transport_->ping(1s), 5s), SshChannelException);
  transport_->destroy();  // after close: nothing happens, nothing is thrown
}

TEST_F(SshTransportOnSshd, DestroyCutsTheConnectionAtOnce) {
  const auto process = runTask(transport_->openProcess("sleep 30"), 30s);
  transport_->destroy();
  EXPECT_TRUE(transport_->isClosed());
  // The remote sleep lasts 30 s, so an end within 3 s comes from the cut, and the host never
  // reported an exit status.
  EXPECT_TRUE(waitUntil([&] { return process->isDone(); }, 3s));
  EXPECT_EQ(process->exitStatus(), std::nullopt);
}

TEST_F(SshTransportOnSshd, AWaitForTheEndEndsWhenTheTransportIsLetGo) {
  QCoro::Task<void> ending = transport_->done();
  // The task is already out and outlives the transport: it has to fail rather than wait for ever
  // or touch the deleted object.
  transport_.reset();
  EXPECT_THROW(runTask(std::move(ending), 5s), SshChannelException);
}

TEST_F(SshTransportOnSshd, AConnectionTheServerDropsEndsWithAnError) {
  QSignalSpy ended(transport_.get(), &SshTransport::ended);
  // Ends this connection's sshd process (the session's parent), not the listener. The command
  // it cut off has no answer to give: its exec fails with the connection.
  EXPECT_THROW(exec("kill -9 $PPID", std::nullopt, 2s), SshChannelException);
  ASSERT_TRUE(waitUntil([&] { return transport_->isClosed(); }, 10s));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_THROW(runTask(transport_->done(), 5s), SshChannelException);
}

TEST_F(SshTransportOnSshd, OutputFasterThanItsReaderWaitsOnTheServerAndArrivesWhole) {
  constexpr qint64 kBytes = 24 << 20;
  const SshExecResult made =
      exec(QStringLiteral("head -c %1 /dev/urandom > flood && sha256sum flood").arg(kBytes), std::nullopt, 30s);
  // sha256sum prints the hash, then the name; the hash is 64 hex digits. The length check stops a
  // failed command from leaving an empty value to compare with.
  const QByteArray expected = made.stdout.section(' ', 0, 0).toLatin1();
  ASSERT_EQ(expected.size(), 64) << made.stderr.toStdString();

  const auto process = runTask(transport_->openProcess("cat flood"), 30s);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 received = 0;
  qsizetype largest = 0;
  QObject::connect(process.get(), &SshProcess::stdoutData, [&](const QByteArray& block) {
    hash.addData(block);
    received += block.size();
    largest = std::max(largest, block.size());
    // 32 bytes a microsecond: a 65,536-byte block sleeps 2,048 µs, the whole flood about 0.79 s.
    QThread::usleep(block.size() / 32);  // a reader of about 32 MB/s, slower than the link
  });
  runTask(process->exitCode(), 120s);
  EXPECT_EQ(received, kBytes);
  EXPECT_EQ(hash.result().toHex(), expected);
  // What waited for the reader never grew past the sink's limit.
  EXPECT_LE(largest, qsizetype(ChannelSink::kPendingLimit));
  // The server outlives this test, so its 24 MB file is removed.
  exec("rm -f flood");
}

// Wraps the call in a coroutine, so an error thrown by home() itself and one from awaiting it both
// come out of runTask. The browser is held by reference: the caller's pointer must live until the
// task ends.
QCoro::Task<QString> homeThrough(const std::shared_ptr<SftpBrowser>& browser) {
  QCoro::Task<QString> asking = browser->home();
  co_return co_await std::move(asking);
}

TEST_F(SshTransportOnSshd, SftpBrowsersCloseOnRequestAndWithTheirConnection) {
  const auto first = runTask(transport_->openSftp(), 30s);
  EXPECT_FALSE(first->isClosed());
  EXPECT_EQ(runTask(homeThrough(first), 10s), sshd_->home());

  runTask(first->close(), 10s);
  EXPECT_TRUE(first->isClosed());
  runTask(first->close(), 10s);  // twice: nothing more happens
  EXPECT_THROW(runTask(homeThrough(first), 10s), SshChannelException);

  // A new one after the first closed; the transport went on meanwhile.
  const auto second = runTask(transport_->openSftp(), 30s);
  EXPECT_EQ(runTask(homeThrough(second), 10s), sshd_->home());
  {
    const auto dropped = runTask(transport_->openSftp(), 30s);  // let go without close()
  }
  EXPECT_EQ(exec("echo up").stdout, "up\n");

  EXPECT_THROW(exec("kill -9 $PPID", std::nullopt, 2s), SshChannelException);  // the connection's sshd process
  ASSERT_TRUE(waitUntil([&] { return transport_->isClosed(); }, 10s));
  EXPECT_TRUE(second->isClosed());
  EXPECT_THROW(runTask(homeThrough(second), 10s), SshChannelException);
  EXPECT_THROW(runTask(transport_->openSftp(), 10s), SshChannelException);
}

// A session lets go of a lost connection (destroy, then delete) while a forward or a file
// browser it asked for is still opening on the I/O thread; the opening ends on its own.
TEST_F(SshTransportOnSshd, OpeningsThatOutliveTheirTransportEndWithoutIt) {
  // How far the openings get before the destroy varies, so several rounds are tried and both
  // outcomes below are accepted.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<SshTransport> transport = test::connectTo(*sshd_, test::passwordOf(*sshd_));
    QCoro::Task<std::shared_ptr<ForwardHandle>> forwarding =
        transport->openLocalForward(QStringLiteral("127.0.0.1"), 0, QStringLiteral("127.0.0.1"), 22);
    QCoro::Task<std::shared_ptr<SftpBrowser>> browsing = transport->openSftp();
    transport->destroy();
    transport.reset();
    try {
      const std::shared_ptr<ForwardHandle> forward = runTask(std::move(forwarding), 10s);
      runTask(forward->close(), 5s);
    } catch (const SshChannelException&) {
    }
    try {
      const std::shared_ptr<SftpBrowser> browser = runTask(std::move(browsing), 10s);
      // A browser that did open belongs to a destroyed transport, so using it has to fail; opening
      // it is no error.
      EXPECT_THROW(runTask(homeThrough(browser), 5s), SshChannelException);
    } catch (const SshChannelException&) {
    }
  }
}

// As OpenSSH's SendEnv LANG LC_*: a server that accepts them gives them to the shell, one that
// does not still opens it; nothing else of this computer's environment goes.
TEST(SshTransportLocale, AShellGetsThisComputersLanguageWhereTheServerAcceptsIt) {
  // The third name is no locale variable; the first case's server would accept it, so "unset"
  // there shows that the client did not send it.
  const std::map<QByteArray, QByteArray> ours{
      {"LANG", "C.UTF-8"}, {"LC_MEASUREMENT", "C.UTF-8"}, {"QUORINDAL_NOT_A_LOCALE", "x"}};
  // Null marks a variable that was not set, so the end of the test removes it instead of leaving
  // an empty one.
  std::map<QByteArray, std::optional<QByteArray>> before;
  for (const auto& [name, value] : ours) {
    before[name] =
        qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt;
    qputenv(name.constData(), value);
  }
  const struct {
    const char* acceptEnv;
    const char* expected;
  } cases[] = {
      {"AcceptEnv LANG LC_* QUORINDAL_*", "[C.UTF-8][C.UTF-8][unset]"},
      // The host's own LANG (from its login) may stand: only what it could not have.
      {"AcceptEnv QUORINDAL_*", "][unset][unset]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acceptEnv);
    TestSshServer::Options options;
    options.extraConfig << QString::fromLatin1(c.acceptEnv);
    TestSshServer sshd(options);
    const std::unique_ptr<SshTransport> transport = test::connectTo(sshd, test::passwordOf(sshd));
    // ${NAME-unset} gives "unset" only for a missing variable; an empty one would print as [].
    const QString script = "echo \"[${LANG-unset}][${LC_MEASUREMENT-unset}][${QUORINDAL_NOT_A_LOCALE-unset}]\"";
    const auto shell = runTask(transport->openShell(80, 24, script), 30s);
    QByteArray screen;
    QObject::connect(shell.get(), &SshShell::output, [&screen](const QByteArray& block) { screen += block; });
    EXPECT_EQ(runTask(shell->done(), 10s), 0);
    EXPECT_TRUE(screen.contains(c.expected)) << screen.toStdString();
  }
  // qputenv changed the whole test process, so later tests need the former values back.
  for (const auto& [name, value] : before) {
    if (value) {
      qputenv(name.constData(), *value);
    } else {
      qunsetenv(name.constData());
    }
  }
}

}  // namespace
}  // namespace quorindal
