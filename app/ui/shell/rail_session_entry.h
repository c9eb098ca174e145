#pragma once

// An open session in the session rail. It draws itself from the tokens; texts from outside
// (titles, endpoints, device names) are drawn as plain text.

#include "core/group_color.h"
#include "ssh/manager/session_manager.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <optional>

namespace quorindal {

class SignalLine;
class VoIconButton;

// An open terminal session: title, endpoint or path in use, link status and signal line;
// collapsed, a tile with its initials.
class RailSessionEntry : public VoInteractive {
  Q_OBJECT

 public:
  RailSessionEntry(TerminalSessionPtr session, bool collapsed, QWidget* parent = nullptr);

  void setSelectedSession(bool selected) { setSelected(selected); }
  void setSplitPartner(bool partner);
  void setGroupColor(std::optional<GroupColor> color);
  void setOnOpen(std::function<void()> onOpen);
  void setOnClose(std::function<void()> onClose);

  const TerminalSessionPtr& session() const { return session_; }
  bool collapsed() const { return collapsed_; }
  bool mirrored() const;
  bool splitPartner() const { return splitPartner_; }
  // What the entry shows now (for tests and accessibility).
  QString title() const;
  QString detailText() const;
  QString statusText() const;
  VoIconButton* closeButton() const { return close_; }
  // The background and border colours for the current state (border invalid when none).
  QColor backgroundColor() const;
  QColor borderColor() const;

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  void place();
  QRectF mirroredIconRect() const;

  TerminalSessionPtr session_;
  bool collapsed_;
  bool splitPartner_ = false;
  std::optional<GroupColor> groupColor_;
  std::function<void()> onClose_;
  VoIconButton* close_ = nullptr;
  SignalLine* signal_ = nullptr;
};

}  // namespace quorindal
