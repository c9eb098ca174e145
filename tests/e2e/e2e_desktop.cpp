/*
 * Runs an X server, a window manager and the program under test as child processes, and works them
 * through command-line tools. The constructor starts the X server first and openbox second;
 * display_ stays empty when the server does not come up, and ready() reports just that. The window
 * manager, the tools and the program all take their variables from environment(), which ties them
 * to that display and to the given home. Mouse actions look the window up afresh by its title,
 * while placeOf() reads widget positions from the map file the program writes. startProgram() has
 * to come before program(), which dereferences the pointer it fills.
 */
#include "e2e_desktop.h"

#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>

namespace quorindal::test {

QStringList missingDesktopTools() {
  QStringList missing;
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xclip", "xwininfo", "import", "tmux"}) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
  }
  return missing;
}

// Bounded at about five seconds: three for TERM, two more for KILL. A process already ended
// returns at once, so the destructor of OwnedProcess can call this again after ~E2eDesktop has.
void OwnedProcess::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(2000);
  }
}

// Each early return leaves display_ empty and openbox unstarted, so a caller has to check ready()
// before using the desktop.
E2eDesktop::E2eDesktop(const QString& home, const QString& display, QSize screen) : home_(home) {
  // These are the directories the XDG variables in environment() point to. The runtime one is then
  // closed to other users, as XDG_RUNTIME_DIR is expected to have mode 0700.
  for (const char* sub : {"data", "config", "runtime", "cache"}) QDir().mkpath(home + "/" + sub);
  ::chmod(QFile::encodeName(home + "/runtime").constData(), 0700);
  const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
  // Without -noreset the server would reset whenever its last client leaves, and the short-lived
  // tools that probe it connect and leave before openbox is there.
  QStringList arguments{"-noreset", "-screen", "0", size, "-nolisten", "tcp"};
  QProcess& x = xvfb_.process();
  if (display.isEmpty()) {
    // The server picks a free display and writes its number back.
    x.start("Xvfb", QStringList{"-displayfd", "1"} + arguments);
    if (!x.waitForStarted(5000)) return;
    // The number may arrive in pieces and is complete only with its newline: "1" and then "03\n"
    // must give 103, not 1.
    QByteArray written;
    const bool named = waitUntil(
        [&] {
          written += x.readAllStandardOutput();
          return written.contains('\n');
        },
        10s);
    bool ok = false;
    const int number = written.trimmed().toInt(&ok);
    if (!named || !ok) return;
    display_ = QStringLiteral(":%1").arg(number);
  } else {
    x.start("Xvfb", QStringList{display} + arguments);
    if (!x.waitForStarted(5000)) return;
    // Set before the server is known to answer, because status() passes display_ on as DISPLAY;
    // cleared again when no probe gets through.
    display_ = display;
    // Ready once a client can talk to it.
    if (!waitUntil([&] { return status("xdpyinfo", {}, 2s) == 0 || status("xwininfo", {"-root"}, 2s) == 0; }, 10s)) {
      display_.clear();
      return;
    }
  }
  QProcess& wm = windowManager_.process();
  wm.setProcessEnvironment(environment());
  wm.setProcessChannelMode(QProcess::MergedChannels);
  wm.setStandardOutputFile(QProcess::nullDevice());
  wm.start("openbox", {"--sm-disable"});
  wm.waitForStarted(5000);
  // openbox owns the screen once it has set its supporting window.
  waitUntil([&] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 10s);
}

// The program goes first, then the window manager, then the X server, so that none of them loses
// its display while still running. The program is killed outright, with no chance to save or ask
// anything.
E2eDesktop::~E2eDesktop() {
  if (programRunning()) {
    program_->kill();
    program_->waitForFinished(5000);
  }
  windowManager_.stop();
  xvfb_.stop();
}

// Built on the caller's own environment, so PATH still finds the tools. The removed variables
// could lead the program to another platform plugin, a Wayland display or the session bus of the
// desktop the tests are run from.
QProcessEnvironment E2eDesktop::environment() const {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const char* gone : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                           "XDG_SESSION_TYPE", "SESSION_MANAGER"}) {
    e.remove(gone);
  }
  e.insert("DISPLAY", display_);
  e.insert("HOME", home_);
  e.insert("XDG_DATA_HOME", home_ + "/data");
  e.insert("XDG_CONFIG_HOME", home_ + "/config");
  e.insert("XDG_CACHE_HOME", home_ + "/cache");
  e.insert("XDG_RUNTIME_DIR", home_ + "/runtime");
  e.insert("LANG", "C.UTF-8");
  e.insert("LANGUAGE", "en");
  // The program says on its standard error when its first frame is painted.
  e.insert("QUORINDAL_TRACE_START", "1");
  // and keeps where its window shows what: the run clicks by name.
  e.insert("QUORINDAL_WIDGET_MAP", home_ + "/widget-map.tsv");
  return e;
}

// A second call replaces the QProcess, whose destructor kills a program still running. The log is
// appended to, so it holds the output of every start that uses the same file; a reader who wants
// one start must remember where it began.
void E2eDesktop::startProgram(const QString& program, const QString& log) {
  program_ = std::make_unique<QProcess>();
  QProcessEnvironment variables = environment();
  // Inserted last, so a variable set through setProgramVariable() wins over the one of the same
  // name from environment().
  for (auto it = programVariables_.cbegin(); it != programVariables_.cend(); ++it)
    variables.insert(it.key(), it.value());
  program_->setProcessEnvironment(variables);
  program_->setProcessChannelMode(QProcess::MergedChannels);
  program_->setStandardOutputFile(log, QIODevice::Append);
  program_->start(program, {});
  program_->waitForStarted(10000);
}

QString E2eDesktop::programState() const {
  if (!program_) return QStringLiteral("not started");
  if (program_->state() != QProcess::NotRunning) return QStringLiteral("running");
  // After a crash QProcess on Unix keeps the signal's number as the exit code: a segmentation
  // fault reads "ended by signal 11".
  return program_->exitStatus() == QProcess::NormalExit
             ? QStringLiteral("ended with status %1").arg(program_->exitCode())
             : QStringLiteral("ended by signal %1").arg(program_->exitCode());
}

QString E2eDesktop::whyNoWindow() const {
  QString why = QStringLiteral("the program is ") + programState();
  const QProcess& wm = windowManager_.process();
  why += QStringLiteral("; the window manager is ") + (wm.state() != QProcess::NotRunning
                                                           ? QStringLiteral("running")
                                                           : QStringLiteral("ended (status %1)").arg(wm.exitCode()));
  QStringList windows;
  // Searched without --onlyvisible, unlike windowId(), so a window that exists but was never
  // mapped is listed too, with its map state beside its id.
  for (const QString& id : run("xdotool", {"search", "--name", "^Quorindal$"}).split('\n', Qt::SkipEmptyParts)) {
    static const QRegularExpression mapState(R"(Map State: (\w+))");
    windows << id + " " + mapState.match(run("xwininfo", {"-id", id})).captured(1);
  }
  why +=
      QStringLiteral("; windows named Quorindal: ") + (windows.isEmpty() ? QStringLiteral("none") : windows.join(", "));
  // gdb is optional and attaches only to a live process. It gets a minute, as loading symbols can
  // be slow, and only the last 20000 characters are kept.
  if (programRunning() && !QStandardPaths::findExecutable("gdb").isEmpty()) {
    const QString pid = QString::number(program_->processId());
    why += QStringLiteral("; its threads:\n") +
           run("gdb", {"-p", pid, "-batch", "-nx", "-ex", "thread apply all bt 30"}, 60s).right(20000);
  }
  return why;
}

// None means never started or still running at the limit; -1 stands for a program ended by a
// signal.
std::optional<int> E2eDesktop::waitForExit(std::chrono::milliseconds limit) {
  if (!program_) return std::nullopt;
  if (!waitUntil([&] { return program_->state() == QProcess::NotRunning; }, limit)) return std::nullopt;
  return program_->exitStatus() == QProcess::NormalExit ? program_->exitCode() : -1;
}

// Blocks until the tool ends. A tool that cannot start or outlasts the limit gives an empty
// string; the exit status is not looked at, so callers that need it use status().
QString E2eDesktop::run(const QString& tool, const QStringList& arguments, std::chrono::milliseconds limit) const {
  QProcess child;
  child.setProcessEnvironment(environment());
  child.start(tool, arguments);
  if (!child.waitForFinished(int(limit.count()))) {
    child.kill();
    child.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

// Returns -1 for a tool that could not start, ran too long or crashed, so 0 is the one value that
// means success.
int E2eDesktop::status(const QString& tool, const QStringList& arguments, std::chrono::milliseconds limit) const {
  QProcess child;
  child.setProcessEnvironment(environment());
  child.setStandardOutputFile(QProcess::nullDevice());
  child.setStandardErrorFile(QProcess::nullDevice());
  child.start(tool, arguments);
  if (!child.waitForFinished(int(limit.count()))) {
    child.kill();
    child.waitForFinished(1000);
    return -1;
  }
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

QString E2eDesktop::windowId() const {
  // The program's top-level window titled "Quorindal", mapped.
  const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--name", "^Quorindal$"}).split('\n');
  // run() trims its output, so with no window the split yields a single empty string and the
  // result is empty. With several windows the last one listed is taken.
  return ids.isEmpty() ? QString() : ids.last().trimmed();
}

QString E2eDesktop::windowFrame() const {
  const QString id = windowId();
  if (id.isEmpty()) return {};
  const QString info = run("xwininfo", {"-id", id});
  // Either sign may lead an offset, and the offset may itself be negative, as in "1280x800+-5+20".
  static const QRegularExpression geometry(R"(-geometry (\d+x\d+[+-]-?\d+[+-]-?\d+))");
  const QRegularExpressionMatch match = geometry.match(info);
  return match.hasMatch() ? match.captured(1) : QString();
}

bool E2eDesktop::waitForWindow(std::chrono::milliseconds limit) {
  return waitUntil([&] { return !windowId().isEmpty(); }, limit);
}

void E2eDesktop::focusWindow() const {
  const QString id = windowId();
  if (id.isEmpty()) return;
  run("xdotool", {"windowactivate", "--sync", id}, 5s);
}

void E2eDesktop::key(const QString& keys) const {
  // A key at a time, as a hand presses them: a focus move is done before the next key arrives.
  run("xdotool", QStringList{"key", "--clearmodifiers", "--delay", "150"} + keys.split(' ', Qt::SkipEmptyParts));
}

// "--" keeps a text that starts with a dash from being read as an option. At 25 ms a character,
// the minute allows at most 2400 characters.
void E2eDesktop::type(const QString& text) const { run("xdotool", {"type", "--delay", "25", "--", text}, 60s); }

// The file is read again on each try, since the window may change meanwhile. The line "new-host",
// a tab, "10 20 100 30" gives a rectangle at 10,20 of 100 by 30. The first match with a non-empty
// place wins; the pattern is not anchored here, which is what shownAs() is for.
std::optional<QRect> E2eDesktop::placeOf(const QRegularExpression& name, std::chrono::milliseconds limit) const {
  std::optional<QRect> found;
  waitUntil(
      [&] {
        QFile map(home_ + "/widget-map.tsv");
        if (!map.open(QIODevice::ReadOnly)) return false;
        for (const QString& line : QString::fromUtf8(map.readAll()).split('\n', Qt::SkipEmptyParts)) {
          const QStringList parts = line.split('\t');
          if (parts.size() != 2 || !name.match(parts[0]).hasMatch()) continue;
          const QStringList numbers = parts[1].split(' ');
          if (numbers.size() != 4) continue;
          const QRect place(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
          // Also drops numbers that do not parse: toInt() turns them into 0, and a width or height
          // of 0 makes the place empty.
          if (place.isEmpty()) continue;
          found = place;
          return true;
        }
        return false;
      },
      limit);
  return found;
}

bool E2eDesktop::clickOn(const QRegularExpression& name, std::chrono::milliseconds limit) const {
  const std::optional<QRect> place = placeOf(name, limit);
  if (!place) return false;
  // For a place at 10,20 of 100 by 30 this clicks 59,34. True means the click was sent, not that
  // the widget acted on it.
  click(place->center().x(), place->center().y());
  return true;
}

void E2eDesktop::click(int x, int y, int button) const {
  const QString id = windowId();
  run("xdotool", {"mousemove", "--window", id, QString::number(x), QString::number(y)});
  run("xdotool", {"click", QString::number(button)});
}

// X reports the wheel as buttons: 4 turns it up, 5 down, one click for each notch.
void E2eDesktop::wheel(int x, int y, int button, int times) const {
  const QString id = windowId();
  run("xdotool", {"mousemove", "--window", id, QString::number(x), QString::number(y)});
  run("xdotool", {"click", "--repeat", QString::number(times), "--delay", "80", QString::number(button)});
}

void E2eDesktop::drag(QPoint from, QPoint to) const {
  const QString id = windowId();
  run("xdotool", {"mousemove", "--window", id, QString::number(from.x()), QString::number(from.y())});
  run("xdotool", {"mousedown", "1"});
  // Through a few points on the way, as a hand moves.
  for (int step = 1; step <= 5; ++step) {
    // Multiplied before it is divided, so the fifth step lands exactly on `to`: from 0,0 to 100,50
    // the points are 20,10, then 40,20, up to 100,50.
    const QPoint at = from + (to - from) * step / 5;
    run("xdotool", {"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(30);
  }
  run("xdotool", {"mouseup", "1"});
}

QString E2eDesktop::clipboard() const { return run("xclip", {"-o", "-selection", "clipboard"}, 3s); }

void E2eDesktop::setClipboard(const QString& text) const {
  // xclip goes to the background to serve the selection until another owner takes it.
  QProcess child;
  child.setProcessEnvironment(environment());
  child.start("xclip", {"-i", "-selection", "clipboard"});
  child.write(text.toUtf8());
  // xclip reads to the end of its input before it takes the selection; with the channel left open
  // it would wait for more.
  child.closeWriteChannel();
  child.waitForFinished(5000);
}

bool E2eDesktop::screenshot(const QString& file) const { return status("import", {"-window", "root", file}, 20s) == 0; }

}  // namespace quorindal::test
