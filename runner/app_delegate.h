#pragma once

// What the program does when the system asks it something: a quit (log-out, a signal, the
// library's own "quit"), a second launch (the Linux counterpart of clicking the dock icon), the
// last window closing. A quit waits for the library's answer once the library is ready, so that
// it can ask before unsaved files or sessions without tmux or screen are lost.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quorindal {

class DesktopChannel;

enum class TerminateReply { now, later };

// now without a channel, before the library's first "setDockMenu" and once the quit is confirmed;
// later (after "quitRequested") otherwise.
TerminateReply shouldTerminate(const DesktopChannel* channel);

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // How long a quit that cannot wait (a signal) gives the library to go offline.
  static constexpr std::chrono::milliseconds kForcedQuitLimit{2300};

  // `terminate` ends the program with status 0.
  AppDelegate(QWidget* window, std::function<void()> terminate, QObject* parent = nullptr);

  void setChannel(DesktopChannel* channel) { channel_ = channel; }
  // How a quit that cannot wait is confirmed in the library at once (its offline announcement,
  // then "replyQuit"); none ends the program at once.
  void setConfirmWithoutAsking(std::function<void()> confirm) { confirmWithoutAsking_ = std::move(confirm); }

  // The system asks to quit.
  void applicationShouldTerminate();
  // The library's answer to the pending quit; ignored when none is pending.
  void replyToApplicationShouldTerminate(bool quit);
  bool terminationPending() const { return pending_; }

  // A quit that cannot wait for the user (SIGTERM, SIGINT, SIGHUP, a log-out without
  // interaction): confirmed at once, the program ends within kForcedQuitLimit.
  void terminateWithoutAsking();

  // A second launch: a hidden or minimised window is shown, raised and activated and the library
  // gets "reopen"; a visible one is only raised. True when "reopen" was sent.
  bool applicationShouldHandleReopen();

  // The window to the front (a chosen dock entry).
  void mainWindowFront();

 private:
  void terminateNow();

  QPointer<QWidget> window_;
  std::function<void()> terminate_;
  std::function<void()> confirmWithoutAsking_;
  DesktopChannel* channel_ = nullptr;
  bool pending_ = false;
  bool terminated_ = false;
};

}  // namespace quorindal
