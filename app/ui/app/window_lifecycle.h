#pragma once

// Linux desktops report no "paused" state to applications, so the windows decide: while no
// window of ours is shown un-minimised, the application counts as paused (the vault's auto-lock
// and the app lock start counting); when one is shown again, it is resumed.

#include <QObject>

namespace quorindal {

class WindowLifecycle : public QObject {
  Q_OBJECT

 public:
  // Starts resumed and watches every window of the application from now on.
  explicit WindowLifecycle(QObject* parent = nullptr);
  ~WindowLifecycle() override;

  bool isPaused() const { return paused_; }
  // Whether any top-level window is visible and not minimised (tool tips and pop-ups aside).
  static bool anyWindowShown();

 Q_SIGNALS:
  void paused();
  void resumed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void scheduleCheck();
  void check();

  bool paused_ = false;
  bool checkScheduled_ = false;
};

}  // namespace quorindal
