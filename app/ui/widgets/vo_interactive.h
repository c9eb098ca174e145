#pragma once

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QTimer;

namespace quorindal {

struct VoInteractionState {
  bool hovered = false;
  bool focused = false;
  bool pressed = false;
  bool operator==(const VoInteractionState&) const = default;
};

// Answer of a control's own key handler, consulted before Enter/Space activation.
enum class VoKeyResult { ignored, handled, skipRemainingHandlers };

// The clickable surface under every control: hover, press and focus state, cursor, tooltip,
// accessibility name, focus ring and activation by click, Enter or Space (on release).
// It is "enabled" when it has at least one action; hover is tracked either way.
class VoInteractive : public QWidget {
  Q_OBJECT

 public:
  explicit VoInteractive(QWidget* parent = nullptr);

  void setOnTap(std::function<void()> onTap);
  void setOnSecondaryTap(std::function<void(QPoint globalPos)> onSecondaryTap);
  void setOnLongPress(std::function<void(QPoint globalPos)> onLongPress);
  void setOnKey(std::function<VoKeyResult(QKeyEvent*)> onKey) { onKey_ = std::move(onKey); }
  bool hasTap() const { return bool(onTap_); }

  void setAutofocus(bool on) { autofocus_ = on; }
  void setFocusable(bool on);
  // Off: reachable with Tab but a click leaves the focus where it was (field buttons).
  void setFocusOnClick(bool on);
  void setFocusRingRadius(qreal radius);
  void setShowFocusRing(bool on);
  void setSemanticLabel(const QString& label);
  void setIsButton(bool on) { isButton_ = on; }
  void setCursorShape(Qt::CursorShape shape);
  void setSelected(bool on);
  void setTooltip(const QString& text) { setToolTip(text); }

  bool isInteractive() const { return onTap_ || onSecondaryTap_ || onLongPress_; }
  bool isSelected() const { return selected_; }
  bool isButton() const { return isButton_; }
  QString semanticLabel() const { return accessibleName(); }
  const VoInteractionState& interactionState() const { return state_; }
  Vo vo() const { return Vo::of(this); }

  // Runs the primary action as a click would (used by composite controls).
  void activate();

 Q_SIGNALS:
  void interactionStateChanged();

 protected:
  // Draws the control; the focus ring is drawn over it afterwards.
  virtual void paintContent(QPainter& painter, const VoInteractionState& state);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void setState(VoInteractionState state);
  void updateFocusAndCursor();
  bool keepsPress(const QMouseEvent* event) const;

  std::function<void()> onTap_;
  std::function<void(QPoint)> onSecondaryTap_;
  std::function<void(QPoint)> onLongPress_;
  std::function<VoKeyResult(QKeyEvent*)> onKey_;
  VoInteractionState state_;
  QTimer* longPressTimer_ = nullptr;
  QPoint pressGlobal_;
  QPoint pressLocal_;
  bool longPressFired_ = false;
  bool autofocus_ = false;
  bool autofocusDone_ = false;
  bool focusable_ = true;
  bool focusOnClick_ = true;
  bool showFocusRing_ = true;
  bool isButton_ = true;
  bool selected_ = false;
  qreal focusRingRadius_ = VoRadius::control;
  Qt::CursorShape cursorShape_ = Qt::PointingHandCursor;
};

}  // namespace quorindal
