#include "ssh/local/system_pty_spawner.h"
#include "ssh/local/system_pty_process.h"

#include "support/manual_clock.h"
#include "support/pty_client.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::kSanitizerSlowdown;
using test::ManualClock;
using test::PtyClient;
using test::runTask;
using test::waitUntil;

LocalShell spawnerShell(const QString& script) {
  return LocalShell{"/bin/sh", {"-c", script}, std::nullopt, {{"PATH", "/usr/bin:/bin"}}};
}

bool spawnedAlive(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST(SystemPtySpawner, LoginShellRunsWhatIsWrittenInItsHomeWithTheTerminalVariables) {
  QTemporaryDir home;
  SystemPtySpawner spawner;
  const LocalShell shell = LocalShell::resolve({{"SHELL", "/bin/sh"}, {"PATH", "/usr/bin:/bin"}}, home.path());
  PtyClient run(spawner, shell);

  run.process->write("echo \"sum-$((40+2))\" \"[$TERM|$TERM_PROGRAM|$COLORTERM]\" \"$(pwd)\"\n");
  ASSERT_TRUE(run.waitFor("sum-42")) << run.seen.toStdString();
  ASSERT_TRUE(run.waitFor(home.path().toUtf8())) << run.seen.toStdString();
  EXPECT_TRUE(run.seen.contains("[xterm-256color|Quorindal|truecolor]")) << run.seen.toStdString();

  run.process->write("exit 5\n");
  EXPECT_EQ(runTask(run.process->exitCode()), 5);
  EXPECT_TRUE(run.process->hasExited());
}

// The shell leads a session of its own on the pseudo-terminal: the terminal is its controlling
// terminal and its process group the foreground one, so `tty`, job control and Ctrl+C work.
TEST(SystemPtySpawner, ShellLeadsASessionWhoseControllingTerminalIsThePty) {
  SystemPtySpawner spawner;
  PtyClient run(spawner, spawnerShell("tty; echo \"stat[$(cat /proc/$$/stat)]\"; echo \"me[$$]\""));
  ASSERT_TRUE(run.waitFor("me[")) << run.seen.toStdString();
  ASSERT_TRUE(run.waitForExit());
  EXPECT_TRUE(run.seen.startsWith("/dev/pts/")) << run.seen.toStdString();
  const auto between = [&](const QByteArray& open, char close) {
    const qsizetype from = run.seen.indexOf(open) + open.size();
    return run.seen.mid(from, run.seen.indexOf(close, from) - from);
  };
  const QByteArray pid = between("me[", ']');
  // After the command's name: state, parent, process group, session, terminal, foreground group.
  const QByteArray stat = between("stat[", ']');
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  ASSERT_GE(fields.size(), 6) << stat.toStdString();
  EXPECT_EQ(fields[2], pid) << "its own process group";
  EXPECT_EQ(fields[3], pid) << "its own session";
  EXPECT_NE(fields[4], "0") << "a controlling terminal";
  EXPECT_EQ(fields[5], pid) << "the terminal's foreground group";
}

TEST(SystemPtySpawner, CtrlCInterruptsTheForegroundCommand) {
  SystemPtySpawner spawner;
  // Wherever the key finds the shell, in a sleep or between two, the interrupt ends the loop.
  PtyClient run(spawner, spawnerShell("trap 'echo caught-int; exit 0' INT; echo ready; while :; do sleep 1; done"));
  ASSERT_TRUE(run.waitFor("ready")) << run.seen.toStdString();
  run.process->write("\x03");
  EXPECT_TRUE(run.waitFor("caught-int", 5s)) << run.seen.toStdString();
  EXPECT_EQ(runTask(run.process->exitCode()), 0);
}

// Signals this process ignores or blocks are not handed down to the shell.
TEST(SystemPtySpawner, ShellStartsWithDefaultSignals) {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignore, &before);
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  SystemPtySpawner spawner;
  // The shell reads its own status with builtins: a child would read it while the shell may hold
  // every signal blocked around its own fork.
  PtyClient run(spawner, spawnerShell("while IFS= read -r line; do case $line in Sig[IB]*) echo \"$line\";; esac; "
                                      "done < /proc/$$/status; echo '<'"));
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::sigaction(SIGUSR1, &before, nullptr);
  ASSERT_TRUE(run.waitFor("<")) << run.seen.toStdString();
  const auto mask = [&](const QByteArray& name) {
    const qsizetype from = run.seen.indexOf(name + ":\t") + name.size() + 2;
    return run.seen.mid(from, 16).toULongLong(nullptr, 16);
  };
  const auto bit = [](int signal) { return 1ULL << (signal - 1); };
  EXPECT_EQ(mask("SigIgn") & (bit(SIGUSR1) | bit(SIGPIPE)), 0U) << run.seen.toStdString();
  EXPECT_EQ(mask("SigBlk") & bit(SIGUSR2), 0U) << run.seen.toStdString();
}

TEST(SystemPtySpawner, TerminalSizeFollowsSpawnAndResize) {
  SystemPtySpawner spawner;
  PtyClient run(spawner, spawnerShell("while read line; do stty size; done"), 100, 30);

  struct Step {
    int columns, rows;
    QByteArray expected;
  };
  const Step steps[] = {
      {0, 0, "30 100"},     // no resize: the size given at spawn
      {120, 40, "40 120"},  //
      {0, 50, "40 120"},    // a zero or negative size is ignored
      {90, -1, "40 120"},  {132, 43, "43 132"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.expected.toStdString());
    if (step.columns || step.rows) run.process->resize(step.columns, step.rows);
    run.seen.clear();
    run.process->write("\n");
    ASSERT_TRUE(run.waitFor(step.expected + "\r\n")) << run.seen.toStdString();
  }
}

TEST(SystemPtySpawner, ReportsTheExitCodeAndTheLastOutput) {
  SystemPtySpawner spawner;
  struct Case {
    const char* script;
    std::optional<int> code;
    QByteArray lastOutput;
  };
  const Case cases[] = {
      {"printf last-words; exit 3", 3, "last-words"},
      {"head -c 300000 /dev/zero | tr '\\0' x; echo END", 0, "xEND"},
      {"kill -TERM $$", 128 + SIGTERM, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    PtyClient run(spawner, spawnerShell(c.script));
    EXPECT_EQ(runTask(run.process->exitCode()), c.code);
    EXPECT_TRUE(run.seen.contains(c.lastOutput)) << run.seen.right(200).toStdString();
    // After the end, writes and resizes are quietly dropped.
    run.process->write("ignored\n");
    run.process->resize(10, 10);
  }
}

// A flood goes to the sink on the reader's own thread, whole and in order; a sink that is behind
// pauses the reading until it resumes, and the last output still comes before the end.
TEST(SystemPtySpawner, OutputSinkTakesTheOutputOffTheOwnersThreadAndPausesWhenBehind) {
  SystemPtySpawner spawner;
  PtyClient run(spawner, spawnerShell("read go; seq 1 100000; echo done"));
  std::mutex mutex;
  QByteArray got;
  int blocks = 0;
  int onOwnersThread = 0;
  const auto blockCount = [&] {
    std::lock_guard lock(mutex);
    return blocks;
  };
  run.process->setOutputSink([&](QByteArrayView block) {
    std::lock_guard lock(mutex);
    got += block;
    if (QThread::currentThread() == qApp->thread()) ++onOwnersThread;
    return ++blocks != 1;  // the first block finds the receiver behind
  });
  run.process->write("go\n");
  ASSERT_TRUE(waitUntil([&] { return blockCount() == 1; }, 10s));
  EXPECT_FALSE(waitUntil([&] { return blockCount() > 1; }, 200ms)) << "reading paused";
  run.process->setReading(true);
  EXPECT_EQ(runTask(run.process->exitCode()), 0);

  QByteArray expected = "go\r\n";
  for (int i = 1; i <= 100000; ++i) expected += QByteArray::number(i) + "\r\n";
  expected += "done\r\n";
  std::lock_guard lock(mutex);
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
  EXPECT_GT(blocks, 1);
  EXPECT_LE(onOwnersThread, 1) << "only what is read as the process ends";
  EXPECT_TRUE(run.seen.isEmpty()) << "nothing went to the signal";
}

// The receiver lets a paused reader go on from its own thread, without the owner's loop; a
// resumer kept after the process went does nothing.
TEST(SystemPtySpawner, AResumerEndsThePauseFromAnyThreadAndOutlivesTheProcess) {
  SystemPtySpawner spawner;
  std::function<void()> resume;
  {
    PtyClient run(spawner, spawnerShell("read go; seq 1 20000; echo done"));
    std::mutex mutex;
    QByteArray got;
    int blocks = 0;
    run.process->setOutputSink([&](QByteArrayView block) {
      std::lock_guard lock(mutex);
      got += block;
      return ++blocks != 1;
    });
    resume = run.process->outputResumer();
    ASSERT_TRUE(resume);
    run.process->write("go\n");
    const auto seen = [&](const QByteArray& text) {
      std::lock_guard lock(mutex);
      return got.contains(text);
    };
    ASSERT_TRUE(waitUntil([&] { return seen("go"); }, 10s));
    EXPECT_FALSE(waitUntil([&] { return seen("done"); }, 200ms)) << "reading paused";
    std::thread(resume).join();
    // Not a single turn of this loop: the reader goes on by itself.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!seen("done") && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(seen("done"));
    EXPECT_EQ(runTask(run.process->exitCode()), 0);
  }
  resume();  // the process and its reader are gone
}

TEST(SystemPtySpawner, StartFailuresRaisePtyException) {
  SystemPtySpawner spawner;
  QTemporaryDir dir;
  struct Case {
    const char* name;
    LocalShell shell;
    QString inMessage;
  };
  const Case cases[] = {
      {"missing executable", {dir.filePath("nope"), {}, std::nullopt, {}}, dir.filePath("nope")},
      {"missing working directory", {"/bin/sh", {}, dir.filePath("gone"), {}}, dir.filePath("gone")},
      {"no executable at all", {}, "no shell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      runTask(spawner.spawn(80, c.shell, 24));
      ADD_FAILURE() << "spawn succeeded";
    } catch (const PtyException& error) {
      EXPECT_TRUE(error.message().contains(c.inMessage)) << error.message().toStdString();
    }
  }
}

// Holds every thread of the shared worker pool until it goes: work handed to the pool waits.
class HeldWorkerPool {
 public:
  HeldWorkerPool() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    auto started = std::make_shared<QSemaphore>();
    const std::shared_future<void> gate = gate_.get_future().share();
    for (int i = 0; i < threads; ++i) {
      pool.start([started, gate] {
        started->release();
        gate.wait();
      });
    }
    started->acquire(threads);
  }
  ~HeldWorkerPool() { gate_.set_value(); }
  HeldWorkerPool(const HeldWorkerPool&) = delete;
  HeldWorkerPool& operator=(const HeldWorkerPool&) = delete;

 private:
  std::promise<void> gate_;
};

// The spawner (and the clock its processes end by) went while the shell started: nothing may
// hold on to it, and the shell does not live on.
TEST(SystemPtySpawner, AShellWhoseSpawnerWentWhileItStartedIsKilled) {
  QTemporaryDir dir;
  const QString pidFile = dir.filePath("pid");
  auto spawner = std::make_unique<SystemPtySpawner>();
  QCoro::Task<std::shared_ptr<PtyProcess>> spawning;
  {
    // The start cannot end before the spawner goes, however late this thread runs again.
    HeldWorkerPool held;
    spawning = spawner->spawn(80, spawnerShell(QStringLiteral("echo $$ > '%1'; exec sleep 600").arg(pidFile)), 24);
    spawner.reset();
  }
  // The start goes on only in this thread's event loop, which does not turn here: the shell has
  // written its whole id before the start learns that the spawner went.
  QByteArray written;
  const auto deadline = std::chrono::steady_clock::now() + 30s * kSanitizerSlowdown;
  QFile file(pidFile);
  while (!written.endsWith('\n') && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    if (file.open(QIODevice::ReadOnly)) {
      written = file.readAll();
      file.close();
    }
  }
  EXPECT_THROW(runTask(std::move(spawning)), PtyException);
  ASSERT_TRUE(written.endsWith('\n')) << "the shell did not run: " << written.toStdString();
  const pid_t pid = pid_t(written.trimmed().toInt());
  ASSERT_GT(pid, 0) << written.toStdString();
  EXPECT_FALSE(spawnedAlive(pid));
}

TEST(SystemPtySpawner, ShellDoesNotInheritThisProcessesFiles) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 3);
  SystemPtySpawner spawner;
  PtyClient run(spawner, spawnerShell("ls /proc/$$/fd | tr '\\n' ' '; echo '<'"));
  ASSERT_TRUE(run.waitFor("<")) << run.seen.toStdString();
  ::close(leaked);
  EXPECT_FALSE(run.seen.split(' ').contains(QByteArray::number(leaked))) << run.seen.toStdString();
}

TEST(SystemPtySpawner, TerminateEndsWithSighupWhenTheProcessHeedsIt) {
  ManualClock clock;
  SystemPtySpawner spawner(clock);
  PtyClient run(spawner, spawnerShell("echo ready; exec sleep 30"));
  ASSERT_TRUE(run.waitFor("ready"));
  runTask(run.process->terminate(2s));  // the clock never moves: SIGHUP alone ends it
  EXPECT_EQ(run.process->exitStatus(), 128 + SIGHUP);
}

TEST(SystemPtySpawner, TerminateKillsAProcessIgnoringSighupAfterTheGrace) {
  ManualClock clock;
  SystemPtySpawner spawner(clock);
  PtyClient run(spawner, spawnerShell("trap '' HUP; echo ready; while :; do sleep 1; done"));
  ASSERT_TRUE(run.waitFor("ready"));
  const pid_t pid = static_cast<SystemPtyProcess*>(run.process.get())->pid();

  auto ending = std::make_shared<QCoro::Task<void>>(run.process->terminate(2s));
  bool ended = false;
  QObject::connect(run.process.get(), &PtyProcess::finished, [&] { ended = true; });
  EXPECT_FALSE(waitUntil([&] { return ended; }, 300ms)) << "ended on SIGHUP";

  clock.advance(1999ms);
  EXPECT_FALSE(waitUntil([&] { return ended; }, 200ms)) << "killed before the grace passed";
  clock.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return ended; }, 5s));
  EXPECT_EQ(run.process->exitStatus(), 128 + SIGKILL);
  EXPECT_FALSE(spawnedAlive(pid));
  runTask(std::move(*ending));
}

TEST(SystemPtySpawner, TerminatingProcessOutlivesItsOwnerUntilTheGracePasses) {
  ManualClock clock;
  SystemPtySpawner spawner(clock);
  pid_t pid = 0;
  {
    PtyClient run(spawner, spawnerShell("trap '' HUP; echo ready; while :; do sleep 1; done"));
    ASSERT_TRUE(run.waitFor("ready"));
    pid = static_cast<SystemPtyProcess*>(run.process.get())->pid();
    auto ending = run.process->terminate(2s);  // dropped at once, like an owner that forgets the process
  }
  waitUntil([] { return false; }, 300ms);
  EXPECT_TRUE(spawnedAlive(pid)) << "killed before the grace passed";
  clock.advance(2s);
  EXPECT_TRUE(waitUntil([&] { return !spawnedAlive(pid); }, 5s));
}

TEST(SystemPtySpawner, DroppedProcessIsKilledAndReaped) {
  SystemPtySpawner spawner;
  pid_t pid = 0;
  {
    PtyClient run(spawner, spawnerShell("echo ready; exec sleep 30"));
    ASSERT_TRUE(run.waitFor("ready"));
    pid = static_cast<SystemPtyProcess*>(run.process.get())->pid();
  }
  EXPECT_FALSE(spawnedAlive(pid));  // neither running nor left as a zombie
}

}  // namespace
}  // namespace quorindal
