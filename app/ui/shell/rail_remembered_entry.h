#pragma once

// A session remembered from an earlier run, in the session rail: its row, and its tile while the
// rail is collapsed.

#include "ui/app/remembered_session.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>
#include <optional>

namespace quorindal {

class VoIconButton;

// A session remembered from an earlier run: reopen it, or forget it.
class RememberedSessionRow : public VoInteractive {
  Q_OBJECT

 public:
  RememberedSessionRow(RememberedSession session, bool phone, QWidget* parent = nullptr);

  // The place under the name: "This device", the host's label or address, or nothing.
  void setPlace(const QString& place);
  void setOnReopen(std::function<void()> onReopen);
  void setOnForget(std::function<void()> onForget);

  const RememberedSession& session() const { return session_; }
  QString displayName() const;
  QString place() const { return place_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshLabels();

  RememberedSession session_;
  bool phone_;
  QString place_;
  VoIconButton* open_;
  VoIconButton* forget_;
};

// A previous session in the collapsed rail: its initials in a bordered tile.
class PreviousTile : public VoInteractive {
  Q_OBJECT

 public:
  PreviousTile(RememberedSession session, QWidget* parent = nullptr);
  QString displayName() const;
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  RememberedSession session_;
};

}  // namespace quorindal
