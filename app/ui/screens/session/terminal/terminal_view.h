#pragma once

// The drawn terminal: paints the emulator's per-frame snapshots into an image of the rows in
// sight (only the damaged rows are drawn again, a scroll moves the image) and passes keys,
// input-method text, the pointer and the wheel to its controller. Repaints coalesce: at most
// one frame per 16 ms, however often the emulator reports a change.

#include "ui/screens/session/terminal/terminal_look.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace quorindal {

class TerminalView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrameMs = 16;

  explicit TerminalView(TerminalPaneController& controller, QWidget* parent = nullptr);

  TerminalPaneController& controller() { return controller_; }
  void setLook(const TerminalLook& look);
  const TerminalLook& look() const { return look_; }
  void setTextMargins(const QMargins& margins);
  // 0.55 while the link is down, 1 otherwise; animated unless `animate` is false.
  void setDimmed(bool dimmed, int durationMs);
  qreal opacity() const { return opacity_; }
  // Secondary-button presses: the pane's context menu.
  void setContextMenuHandler(std::function<void(QPoint globalPos)> handler) { onContextMenu_ = std::move(handler); }
  // Takes the pending frame now (tests and benchmarks).
  void takeFrameNow() { runFrame(); }
  // The text drawn on each row of the image, trailing blanks trimmed: what the user sees,
  // for tests that hold it against the host's own idea of the screen.
  const QStringList& paintedRows() const { return paintedRows_; }
  // The cell under a point of the widget, on absolute lines.
  TerminalPoint pointAt(QPointF position) const;

  QSize sizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 Q_SIGNALS:
  // A frame went to the screen (after paintEvent).
  void framePainted();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void scheduleFrame();
  void runFrame();
  void repaintAll();
  void paintRow(QPainter& painter, int row);
  void paintRun(QPainter& painter, const TerminalRun& run, qreal top);
  bool paintAscii(QPainter& painter, const TerminalRun& run, qreal baseline);
  void paintCursor(QPainter& painter);
  void paintSelection(QPainter& painter);
  QRectF cellRect(qint64 line, int column, int cells = 1) const;
  void fitToSize();
  bool reportsPointer(const QMouseEvent* event) const;
  int screenRowAt(QPointF position) const;

  TerminalPaneController& controller_;
  TerminalLook look_;
  QMargins margins_{12, 8, 8, 8};
  QImage rows_;              // the rows in sight, drawn
  QStringList paintedRows_;  // their text
  QList<quint32> glyphs_;    // scratch for one run
  QList<QPointF> positions_;
  bool stale_ = true;
  bool fitPending_ = true;
  bool hiddenChanges_ = true;  // changes came while hidden  // the size changed: tell the emulator at the next frame
  QTimer frameTimer_;
  QElapsedTimer sinceFrame_;
  qreal opacity_ = 1;
  QVariantAnimation* fade_ = nullptr;
  QRect cursorRect_;  // where the cursor was drawn last
  bool selecting_ = false;
  int pressedButton_ = 0;
  std::function<void(QPoint)> onContextMenu_;
};

}  // namespace quorindal
