#pragma once

// A desktop for the real program: an X server with a window manager (openbox), a fresh home, the
// program started in it, and the user's hands (xdotool) and eyes (xwininfo, xclip, screenshots).
// Every wait polls a real outcome within a limit.

#include <QMap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal::test {

using namespace std::chrono_literals;

// The tools the run needs; the missing ones by name.
QStringList missingDesktopTools();

// A process of the desktop's own, ended (TERM, then KILL) when it goes.
class OwnedProcess {
 public:
  OwnedProcess() = default;
  OwnedProcess(const OwnedProcess&) = delete;
  OwnedProcess& operator=(const OwnedProcess&) = delete;
  ~OwnedProcess() { stop(); }
  QProcess& process() { return process_; }
  const QProcess& process() const { return process_; }
  void stop();

 private:
  QProcess process_;
};

class E2eDesktop {
 public:
  // `display`: ":N" to use that number (QUORINDAL_E2E_DISPLAY), else the X server picks a free one.
  E2eDesktop(const QString& home, const QString& display, QSize screen);
  ~E2eDesktop();

  bool ready() const { return !display_.isEmpty(); }
  const QString& display() const { return display_; }
  const QString& home() const { return home_; }

  // The program, started in the fresh home on this display; its output goes to `log`.
  void startProgram(const QString& program, const QString& log);
  // A variable of the program's environment from its next start on (the tools' stay as they are).
  void setProgramVariable(const QString& name, const QString& value) { programVariables_.insert(name, value); }
  QProcess& program() { return *program_; }
  bool programRunning() const { return program_ && program_->state() == QProcess::Running; }
  // For a failure's message: "running", or how the program ended.
  QString programState() const;
  // For a failure where no window came: the program's state, the window manager's, the windows
  // named "Quorindal" mapped or not, and a running program's threads as gdb sees them.
  QString whyNoWindow() const;
  // The program's exit status once it ended within `limit`, else none.
  std::optional<int> waitForExit(std::chrono::milliseconds limit);

  // A tool run on this display: its standard output, trimmed (empty when it failed).
  QString run(const QString& tool, const QStringList& arguments, std::chrono::milliseconds limit = 10s) const;
  int status(const QString& tool, const QStringList& arguments, std::chrono::milliseconds limit = 10s) const;

  // The main window's X id, or empty.
  QString windowId() const;
  // "WxH+X+Y" of the main window as the window manager placed it (xwininfo), or empty.
  QString windowFrame() const;
  bool waitForWindow(std::chrono::milliseconds limit);

  // Where the program's window shows a named widget or a list's row (its widget map), once a
  // name matching `name` shows within `limit`; window coordinates.
  std::optional<QRect> placeOf(const QRegularExpression& name, std::chrono::milliseconds limit = 10s) const;
  // Clicks the middle of it; false when nothing of that name showed.
  bool clickOn(const QRegularExpression& name, std::chrono::milliseconds limit = 10s) const;

  // The keyboard and the mouse, on the main window.
  void key(const QString& keys) const;  // xdotool names: "ctrl+q", "Return", "Tab"
  void type(const QString& text) const;
  void click(int x, int y, int button = 1) const;  // window coordinates
  void wheel(int x, int y, int button, int times) const;
  void drag(QPoint from, QPoint to) const;
  void focusWindow() const;

  QString clipboard() const;
  void setClipboard(const QString& text) const;

  // The whole screen as a PNG into `file`.
  bool screenshot(const QString& file) const;

 private:
  QProcessEnvironment environment() const;

  QString home_;
  QString display_;
  OwnedProcess xvfb_;
  OwnedProcess windowManager_;
  std::unique_ptr<QProcess> program_;
  QMap<QString, QString> programVariables_;
};

}  // namespace quorindal::test
