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

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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
    return e;
  }
  QString path;
};

// The main window's frame as the X server has it, once it is WxH+X+Y.
std::optional<QString> frameOf(const QString& display) {
  QProcess info;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  info.setProcessEnvironment(e);
  info.start("xwininfo", {"-root", "-tree"});
  if (!info.waitForFinished(5000)) return std::nullopt;
  static const QRegularExpression line(R"("Quorindal": \("quorindal" "quorindal"\)\s+(\d+x\d+\+-?\d+\+-?\d+))");
  const QRegularExpressionMatch match = line.match(QString::fromUtf8(info.readAllStandardOutput()));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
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
  std::unique_ptr<QProcess> launch(const Home& home, const QString& display, QStringList arguments = {}) {
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(home.environment(display));
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(QUORINDAL_PROGRAM), arguments);
    EXPECT_TRUE(program->waitForStarted(10000));
    return program;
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
  EXPECT_LT(took, 2500) << "SIGTERM asks nothing and ends at once";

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

}  // namespace
}  // namespace quorindal::test
