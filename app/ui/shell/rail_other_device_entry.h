#pragma once

// Sessions open on the user's other devices in the session rail and the phone list: a row for
// each, and a tile for each while the rail is collapsed.

#include "ui/shell/other_device_sessions.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>

namespace quorindal {

class VoIconButton;

// What the row's button does: remove a stale record, nothing for a session without a
// multiplexer, else resume it here.
enum class OtherDeviceAction { remove, notResumable, resume };
OtherDeviceAction otherDeviceActionOf(const OtherDeviceSession& session);

class OtherDeviceRow : public VoInteractive {
  Q_OBJECT

 public:
  OtherDeviceRow(OtherDeviceSession session, bool phone, QWidget* parent = nullptr);

  // Tapping the row, and the resume button, call `onResume`; only a resumable session takes it.
  void setOnResume(std::function<void()> onResume);
  void setOnRemove(std::function<void()> onRemove);
  const OtherDeviceSession& session() const { return session_; }
  QString secondLine() const;
  QString details() const;
  VoIconButton* actionButton() const { return action_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool buttonAlwaysShown() const;

  OtherDeviceSession session_;
  bool phone_;
  VoIconButton* action_;
  std::function<void()> onResume_;
  std::function<void()> onRemove_;
};

// Another device's session in the collapsed rail: the initials of its title on the remote tint.
class OtherDeviceTile : public VoInteractive {
  Q_OBJECT

 public:
  explicit OtherDeviceTile(OtherDeviceSession session, QWidget* parent = nullptr);
  const OtherDeviceSession& session() const { return session_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  OtherDeviceSession session_;
};

}  // namespace quorindal
