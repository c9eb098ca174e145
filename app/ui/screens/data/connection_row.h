#pragma once

// The pieces that show one saved connection: the engine's badge, the session's status dot and
// the connection's row in the connections pane.

#include "db/db_session.h"
#include "ui/widgets/vo_interactive.h"

class QVariantAnimation;

namespace quorindal {

class VoIconButton;
struct Vo;

QString engineLabel(DbEngine engine);
QColor engineColor(DbEngine engine, const Vo& vo);
// The square badge with "My", "Ma" or "Pg" in the engine's colour.
void paintEngineGlyph(QPainter& painter, const QRectF& box, DbEngine engine, const Vo& vo);

class EngineGlyph : public QWidget {
  Q_OBJECT

 public:
  EngineGlyph(DbEngine engine, int size, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DbEngine engine_;
  int size_;
};

// A dot in the state's colour; it pulses while connecting.
class StatusDot : public QWidget {
  Q_OBJECT

 public:
  explicit StatusDot(DbSessionState state, QWidget* parent = nullptr);
  DbSessionState state() const { return state_; }
  QColor color() const;
  bool pulsing() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DbSessionState state_;
  QVariantAnimation* pulse_ = nullptr;
};

class ConnectionRowView : public VoInteractive {
  Q_OBJECT

 public:
  ConnectionRowView(const DbConnectionItem& connection, DbSessionState state, bool selected,
                    std::function<void()> onToggle, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  StatusDot* dot() const { return dot_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  DbEngine engine_;
  QString label_;
  QString detail_;
  bool selected_;
  VoIconButton* toggle_;
  StatusDot* dot_;
};

}  // namespace quorindal
