// The quorindal program itself under Xvfb: where its window opens, what a second launch and
// SIGTERM do.

#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// An X server of the test's own on a free display. The server picks the display itself and
// writes its number back (-displayfd): test programs running side by side never share one. It
// does not reset when its last client goes (-noreset), which would refuse a launch meanwhile.
class Xvfb {
 public:
  explicit Xvfb(const QString& screen) {
    process_.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten", "tcp"});
    if (!process_.waitForStarted(5000)) return;
    QByteArray written;
    const bool named = waitUntil(
        [&] {
          written += process_.readAllStandardOutput();
          return written.contains('\n');
        },
        10s);
    bool ok = false;
    const int number = written.trimmed().toInt(&ok);
    if (named && ok) display_ = QString(":%1").arg(number);
  }
  ~Xvfb() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(2000);
  }
  const QString& display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

// One user's folders, so that launches see the same or different preferences and instances.
struct Home {
  explicit Home(const QString& root) : path(root) {
    for (const char* sub : {"data", "config", "runtime"}) QDir().mkpath(root + "/" + sub);
    ::chmod(QFile::encodeName(root + "/runtime").constData(), 0700);
  }
  QProcessEnvironment environment(const QString& display) const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("QT_QPA_PLATFORM");
    e.remove("WAYLAND_DISPLAY");
    e.insert("DISPLAY", display);
    e.insert("HOME", path);
    e.insert("XDG_DATA_HOME", path + "/data");
    e.insert("XDG_CONFIG_HOME", path + "/config");
    e.insert("XDG_RUNTIME_DIR", path + "/runtime");
    for (const auto& [name, value] : variables) e.insert(name, value);
    return e;
  }
  QString path;
  // More of the program's environment, for one test.
  std::vector<std::pair<QString, QString>> variables;
};

QString xwininfo(const QString& display, const QStringList& arguments) {
  QProcess info;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  info.setProcessEnvironment(e);
  info.start("xwininfo", arguments);
  if (!info.waitForFinished(5000)) return {};
  return QString::fromUtf8(info.readAllStandardOutput());
}

// The main window's line of the X server's tree: its id, and its frame as WxH+X+Y.
std::optional<QRegularExpressionMatch> mainWindowOf(const QString& display) {
  static const QRegularExpression line(
      R"((0x[0-9a-f]+) "Quorindal": \("quorindal" "quorindal"\)\s+(\d+x\d+\+-?\d+\+-?\d+))");
  const QRegularExpressionMatch match = line.match(xwininfo(display, {"-root", "-tree"}));
  if (!match.hasMatch()) return std::nullopt;
  return match;
}

int mainWindowCount(const QString& display) {
  static const QRegularExpression line(R"(0x[0-9a-f]+ "Quorindal": \("quorindal" "quorindal"\))");
  int count = 0;
  for (auto it = line.globalMatch(xwininfo(display, {"-root", "-tree"})); it.hasNext(); it.next()) ++count;
  return count;
}

std::optional<QString> frameOf(const QString& display) {
  const auto window = mainWindowOf(display);
  return window ? std::optional<QString>(window->captured(2)) : std::nullopt;
}

// "IsViewable" for a shown window, "IsUnMapped" for a hidden one.
QString mapStateOf(const QString& display, const QString& window) {
  static const QRegularExpression state(R"(Map State: (\w+))");
  return state.match(xwininfo(display, {"-id", window})).captured(1);
}

// What a window manager sends when the user clicks the window's close button.
bool askToClose(const QString& display, const QString& window) {
  xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const auto atom = [connection](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window.toUInt(nullptr, 0);
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // Checked: the answer tells the server has handled it before this connection closes (a
  // server that reads the close first drops what it had not handled yet).
  xcb_generic_error_t* error =
      xcb_request_check(connection, xcb_send_event_checked(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                           reinterpret_cast<const char*>(&message)));
  const bool sent = error == nullptr;
  std::free(error);
  xcb_disconnect(connection);
  return sent;
}

// The X server's whole screen into `file`, by a child process that talks to that display.
void grabScreen(const QString& display, const QString& file) {
  QProcess child;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "xcb");
  e.insert("DISPLAY", display);
  e.insert("QUORINDAL_SHOT_FILE", file);
  child.setProcessEnvironment(e);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ProgramShot.DISABLED_GrabScreen", "--gtest_also_run_disabled_tests"});
  child.waitForFinished(30000);
}

// Runs only as the child of grabScreen.
TEST(ProgramShot, DISABLED_GrabScreen) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->grabWindow(0).save(qEnvironmentVariable("QUORINDAL_SHOT_FILE")));
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xwininfo").isEmpty()) {
      GTEST_SKIP() << "Xvfb and xwininfo are needed";
    }
  }
  // `traced`: the program says when its first frame is painted, on its standard error.
  std::unique_ptr<QProcess> launch(const Home& home, const QString& display, QStringList arguments = {},
                                   bool traced = false, const std::function<void(QProcess&)>& prepare = {}) {
    auto program = std::make_unique<QProcess>();
    if (prepare) prepare(*program);
    QProcessEnvironment environment = home.environment(display);
    if (traced) environment.insert("QUORINDAL_TRACE_START", "1");
#ifdef QUORINDAL_PROGRAM_LIBRARY_DIR
    // Sanitized: the launcher's dlopen does not see its own $ORIGIN. The program's leaks at exit
    // are printed without changing its exit status; a memory error still ends it at once.
    const QString libraries = environment.value("LD_LIBRARY_PATH");
    environment.insert("LD_LIBRARY_PATH", QStringLiteral(QUORINDAL_PROGRAM_LIBRARY_DIR) +
                                              (libraries.isEmpty() ? QString() : ":" + libraries));
    const QString leaks = environment.value("LSAN_OPTIONS");
    environment.insert("LSAN_OPTIONS", (leaks.isEmpty() ? QString() : leaks + ":") + "exitcode=0");
#endif
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(traced ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(QUORINDAL_PROGRAM), arguments);
    EXPECT_TRUE(program->waitForStarted(10000));
    return program;
  }
  // Reads a traced program's standard error into `said` until it tells its first frame (false:
  // not within 30 seconds).
  bool saidUntilFirstFrame(QProcess& program, QByteArray& said) {
    return waitUntil(
        [&] {
          said += program.readAllStandardError();
          return said.contains("quorindal: first frame");
        },
        30s);
  }
  // SIGTERM; the exit status and how long it took.
  std::pair<int, qint64> terminate(QProcess& program) {
    QElapsedTimer clock;
    clock.start();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1, clock.elapsed()};
  }
  bool frameBecomes(const QString& display, const QString& frame) {
    return waitUntil([&] { return frameOf(display) == frame; }, 30s);
  }

  TempSupportDir dir;
};

TEST_F(ProgramTest, FirstSizeKeptFrameSecondLaunchAndSigterm) {
  Xvfb large("1920x1080x24");
  Xvfb small("1280x800x24");
  ASSERT_FALSE(large.display().isEmpty());
  ASSERT_FALSE(small.display().isEmpty());

  // A first launch on a large screen: 1440 × 900, centred.
  const Home first(dir.root() + "/first");
  std::unique_ptr<QProcess> program = launch(first, large.display());
  EXPECT_TRUE(frameBecomes(large.display(), "1440x900+240+90"))
      << frameOf(large.display()).value_or("none").toStdString();
  if (const QString shots = qEnvironmentVariable("QUORINDAL_SHOTS"); !shots.isEmpty()) {
    QThread::msleep(2000);  // the engine starts and the first screen is drawn
    grabScreen(large.display(), shots + "/program-window.png");
  }
  const auto [status, took] = terminate(*program);
  EXPECT_EQ(status, 0);
  // About 0.3 s alone; a busy machine has been seen to take 2.5–3 s to start and end it.
  EXPECT_LT(took, 6000) << "SIGTERM asks nothing and ends without waiting for an answer";

  // A first launch on a small screen takes all of it; the next launch, on the large screen,
  // keeps that frame.
  const Home second(dir.root() + "/second");
  program = launch(second, small.display());
  EXPECT_TRUE(frameBecomes(small.display(), "1280x800+0+0")) << frameOf(small.display()).value_or("none").toStdString();
  QThread::msleep(500);  // the frame is written a moment after it settles
  EXPECT_EQ(terminate(*program).first, 0);
  program = launch(second, large.display());
  EXPECT_TRUE(frameBecomes(large.display(), "1280x800+0+0")) << frameOf(large.display()).value_or("none").toStdString();

  // A second launch hands over to the running one and ends at once.
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProcess> again = launch(second, large.display());
  ASSERT_TRUE(again->waitForFinished(10000));
  EXPECT_EQ(again->exitCode(), 0);
  std::printf("second launch ended after %lld ms\n", static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(program->state(), QProcess::Running);
  EXPECT_EQ(terminate(*program).first, 0);
}

// Without a tray a hidden window could only come back through another launch: the close button
// quits instead, and a second launch hands over to the running one.
TEST_F(ProgramTest, WithoutATrayASecondLaunchHandsOverAndClosingQuits) {
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  const Home home(dir.root() + "/reopen");
  std::unique_ptr<QProcess> program = launch(home, screen.display(), {}, true);
  // Once the first screen is painted, the library decides what closing the window does.
  QByteArray said;
  ASSERT_TRUE(saidUntilFirstFrame(*program, said)) << said.toStdString();
  std::optional<QRegularExpressionMatch> window;
  ASSERT_TRUE(waitUntil([&] { return (window = mainWindowOf(screen.display())).has_value(); }, 30s));
  const QString id = window->captured(1);
  ASSERT_TRUE(waitUntil([&] { return mapStateOf(screen.display(), id) == "IsViewable"; }, 30s));

  // A second launch without files, as the menu entry starts it, and one with a file (through
  // the whole program): each hands over and ends; the window stays.
  for (const QStringList& arguments : {QStringList(), QStringList{dir.root() + "/backup.qd"}}) {
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> again = launch(home, screen.display(), arguments);
    ASSERT_TRUE(again->waitForFinished(10000));
    EXPECT_EQ(again->exitCode(), 0);
    std::printf("second launch with %lld arguments ended after %lld ms\n", static_cast<long long>(arguments.size()),
                static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(mapStateOf(screen.display(), id), "IsViewable") << arguments.join(' ').toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
  }

  // The close button quits: no session would be cut, so nothing is asked.
  ASSERT_TRUE(askToClose(screen.display(), id));
  ASSERT_TRUE(program->waitForFinished(10000)) << "closing the window without a tray did not quit";
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program->exitCode(), 0);
}

// The start's trace, for profiling and the start benchmark: each step once, in the order the start
// takes them, each at a time from the launcher's start that does not go back.
TEST_F(ProgramTest, TheStartTraceGivesEachStepInOrderFromTheLaunchersStart) {
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  const Home home(dir.root() + "/trace");
  std::unique_ptr<QProcess> program = launch(home, screen.display(), {}, true);
  QByteArray said;
  ASSERT_TRUE(saidUntilFirstFrame(*program, said)) << said.toStdString();
  static const QRegularExpression line(QStringLiteral("^quorindal: (.+) after ([0-9.]+) ms$"),
                                       QRegularExpression::MultilineOption);
  QStringList steps;
  double last = 0;
  for (auto match = line.globalMatch(QString::fromUtf8(said)); match.hasNext();) {
    const QRegularExpressionMatch step = match.next();
    steps << step.captured(1);
    EXPECT_GE(step.captured(2).toDouble(), last) << step.captured(0).toStdString();
    last = step.captured(2).toDouble();
  }
  EXPECT_EQ(steps, QStringList({"program entered", "application made", "window shown", "engine made",
                                "first screen built", "first frame"}))
      << said.toStdString();
  EXPECT_EQ(terminate(*program).first, 0);
}

// The browser's engine (Chromium, with Quick, QML and NSS), the database clients, the code
// editor (QScintilla, with QtPrintSupport), libssh, libcrypto, libsodium, libargon2, libqrencode
// and PAM are loaded when first needed, never for the first screen: what the process maps once
// that screen is painted and idle.
TEST_F(ProgramTest, LibrariesLoadedOnFirstUseAreNotLoadedForTheFirstScreen) {
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  const Home home(dir.root() + "/engine");
  std::unique_ptr<QProcess> program = launch(home, screen.display(), {}, true);
  QByteArray said;
  ASSERT_TRUE(saidUntilFirstFrame(*program, said)) << said.toStdString();
  QThread::msleep(1000);  // what runs after the first frame, too
  QFile maps(QStringLiteral("/proc/%1/maps").arg(program->processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  ASSERT_TRUE(mapped.contains("libquorindal-app.so"));
  for (const char* library :
       {"libQt6WebEngineCore", "libquorindal-web.so", "libpq.so", "libmariadb.so", "libquorindal-db.so",
        "libqscintilla2", "libQt6PrintSupport", "libquorindal-editor.so", "libssh.so", "libcrypto.so", "libsodium.so",
        "libargon2.so", "libqrencode.so", "libpam.so"}) {
    EXPECT_FALSE(mapped.contains(library)) << library << " is loaded for the first screen";
  }
  EXPECT_EQ(terminate(*program).first, 0);
}

// The C library's getenv reads the environment without a lock, and a setenv that adds a variable
// may free the array a getenv beside it still reads: the program changes its environment only
// while no other thread runs. The launcher's fontconfig set-up, on a thread of its own, reads it
// as the program starts. The witness preloaded here writes down each change made beside another
// thread, and holds that first thread back, so that a change made after it started is caught
// every time.
TEST_F(ProgramTest, TheEnvironmentChangesOnlyWhileNoOtherThreadRunsUpToTheFirstFrame) {
#ifdef QUORINDAL_PROGRAM_LIBRARY_DIR
  GTEST_SKIP() << "a sanitized program needs its sanitizer's runtime preloaded first";
#endif
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  Home home(dir.root() + "/environment");
  const QString changes = dir.root() + "/environment-changes";
  home.variables = {{"LD_PRELOAD", QStringLiteral(QUORINDAL_TEST_ENV_CHANGE_WITNESS)},
                    {"QUORINDAL_TEST_ENV_CHANGES", changes}};
  std::unique_ptr<QProcess> program = launch(home, screen.display(), {}, true);
  QByteArray said;
  ASSERT_TRUE(saidUntilFirstFrame(*program, said)) << said.toStdString();
  QFile written(changes);
  EXPECT_FALSE(written.exists()) << (written.open(QIODevice::ReadOnly) ? written.readAll().toStdString() : "");
  EXPECT_EQ(terminate(*program).first, 0);
}

// A first instance that does not answer (stopped, or busy) keeps the vault to itself: a second
// launch on the same folders never opens it beside the first, says why it waits, and hands over
// as soon as the first answers again.
TEST_F(ProgramTest, ASecondLaunchNeverOpensTheVaultOfAnInstanceThatDoesNotAnswer) {
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  const Home home(dir.root() + "/held");
  std::unique_ptr<QProcess> first = launch(home, screen.display());
  ASSERT_TRUE(waitUntil([&] { return mainWindowCount(screen.display()) == 1; }, 30s));
  ASSERT_TRUE(QFile::exists(home.path + "/data/quorindal/vault.lock"));

  ::kill(pid_t(first->processId()), SIGSTOP);
  std::unique_ptr<QProcess> second = launch(home, screen.display(), {}, true);
  QByteArray said;
  EXPECT_TRUE(waitUntil(
      [&] {
        said += second->readAllStandardError();
        return said.contains("already running");
      },
      15s))
      << said.toStdString();
  // Longer than the handover's own wait (3 s): the second never opens a window of its own.
  QThread::msleep(2000);
  EXPECT_EQ(mainWindowCount(screen.display()), 1);
  EXPECT_EQ(second->state(), QProcess::Running);

  ::kill(pid_t(first->processId()), SIGCONT);
  ASSERT_TRUE(second->waitForFinished(15000)) << "the second launch did not hand over";
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_EQ(mainWindowCount(screen.display()), 1);
  EXPECT_EQ(terminate(*first).first, 0);
}

// The unlocked vault is in the program's memory: a crash leaves no core file behind.
TEST_F(ProgramTest, ACrashLeavesNoCoreDump) {
  Xvfb screen("1280x800x24");
  ASSERT_FALSE(screen.display().isEmpty());
  const Home home(dir.root() + "/crash");
  const QString folder = dir.root() + "/crash-cwd";
  ASSERT_TRUE(QDir().mkpath(folder));
  std::unique_ptr<QProcess> program = launch(home, screen.display(), {}, false, [&](QProcess& process) {
    process.setWorkingDirectory(folder);
    // Enough for the kernel to write a (cut) core, small enough for the disk.
    process.setChildProcessModifier([] {
      const rlimit limit{4 << 20, 4 << 20};
      ::setrlimit(RLIMIT_CORE, &limit);
    });
  });
  ASSERT_TRUE(waitUntil([&] { return mainWindowCount(screen.display()) == 1; }, 30s));
  ::kill(pid_t(program->processId()), SIGQUIT);
  ASSERT_TRUE(program->waitForFinished(30000));
  EXPECT_EQ(program->exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(QDir(folder).entryList({"core*"}, QDir::Files), QStringList());
}

}  // namespace
}  // namespace quorindal::test
