/*
 * Turns the emulator's screen into pixels and user input into controller calls. A change report or
 * a new size asks scheduleFrame for a frame; runFrame then fits the grid if needed, takes the
 * controller's snapshot and redraws the damaged rows in the rows_ image. paintEvent copies that
 * image to the widget and lays the selection and the cursor on top, so those two can move without
 * a row being drawn again. Points hold absolute lines, which become rows by subtracting viewTop.
 * reportsPointer decides whether a mouse press goes to the program in the terminal or stays with
 * the view.
 */
#include "ui/screens/session/terminal/terminal_view.h"

#include "ssh/terminal/terminal_char_width.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ui/shell/shell_shortcuts.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace quorindal {

namespace {

constexpr qreal kDimmed = 0.55;
constexpr int kWheelLines = 3;

// Rounds a column boundary to a whole coordinate, so neighbouring cells share one edge with no gap
// or overlap. With cells 8.4 wide the edges fall at 0, 8, 17 and 25, which makes the cells 8, 9
// and 8 wide. Fills, glyphs and the cursor have to use this same rounding to line up.
int edge(int column, qreal width) { return int(std::lround(column * width)); }

}  // namespace

TerminalView::TerminalView(TerminalPaneController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("terminal"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Qt no longer clears the widget before painting, so paintEvent has to cover its whole region
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  // Moves must arrive with no button held too, for programs that ask for TerminalMouseMode::move.
  setMouseTracking(true);
  markAsTerminalInput(this);
  frameTimer_.setSingleShot(true);
  connect(&frameTimer_, &QTimer::timeout, this, [this] { runFrame(); });
  connect(&controller_.terminal(), &TerminalEmulator::changed, this, [this] { scheduleFrame(); });
  connect(&controller_, &TerminalPaneController::viewChanged, this, [this] { repaintAll(); });
  sinceFrame_.start();
  // The widget is still hidden here, so this just leaves hiddenChanges_ set and the first
  // showEvent starts the frame.
  scheduleFrame();
}

void TerminalView::setLook(const TerminalLook& look) {
  if (look == look_) return;
  look_ = look;
  // The drawn rows hold the old fonts and colours, and a new cell size also changes how many
  // columns and rows fit; hence both flags.
  stale_ = true;
  fitPending_ = true;
  scheduleFrame();
}

void TerminalView::setTextMargins(const QMargins& margins) {
  margins_ = margins;
  fitPending_ = true;
  scheduleFrame();
}

// Fades from the opacity of the moment, so a call that interrupts a running fade carries on
// without a jump. With no duration, or while hidden, the target is set at once. The running fade
// is stopped first, or its next step would overwrite that value.
void TerminalView::setDimmed(bool dimmed, int durationMs) {
  const qreal target = dimmed ? kDimmed : 1.0;
  if (fade_) fade_->stop();
  if (durationMs <= 0 || !isVisible()) {
    opacity_ = target;
    update();
    return;
  }
  if (!fade_) {
    fade_ = new QVariantAnimation(this);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      opacity_ = value.toReal();
      update();
    });
  }
  fade_->setDuration(durationMs);
  fade_->setStartValue(opacity_);
  fade_->setEndValue(target);
  fade_->start();
}

QSize TerminalView::sizeHint() const {
  const QSizeF cell = look_.cell();
  return {int(80 * cell.width()) + margins_.left() + margins_.right(),
          int(24 * cell.height()) + margins_.top() + margins_.bottom()};
}

void TerminalView::scheduleFrame() {
  // A hidden terminal (another session is shown) takes its frame when it shows again: the
  // snapshot then holds every change since.
  if (!isVisible()) {
    hiddenChanges_ = true;
    return;
  }
  if (frameTimer_.isActive()) return;
  // Waits out the rest of the interval: 5 ms after the last frame the timer gets 11 ms, and after
  // 40 ms it gets 0, which fires on the next pass of the event loop. Changes reported meanwhile
  // join the frame already waiting.
  frameTimer_.start(int(std::max<qint64>(0, kFrameMs - sinceFrame_.elapsed())));
}

void TerminalView::runFrame() {
  frameTimer_.stop();
  sinceFrame_.restart();
  // Before the snapshot is taken and the image measured, so that both follow the new grid.
  if (fitPending_ && isVisible()) fitToSize();
  TerminalScreenCache& screen = controller_.screen();
  const TerminalFrame frame = controller_.takeFrame();
  const QSizeF cell = look_.cell();
  const qreal ratio = devicePixelRatioF();
  // The image is kept in device pixels and rounded up so the last column is not cut: 81 columns of
  // 8.3 at ratio 1 give 672.3, hence 673 pixels. A new image has undefined content, which is why
  // stale_ forces a full drawing below.
  const QSize pixels(int(std::ceil(screen.columns() * cell.width() * ratio)),
                     int(std::ceil(screen.rows() * cell.height() * ratio)));
  if (rows_.size() != pixels || rows_.devicePixelRatio() != ratio) {
    rows_ = QImage(pixels, QImage::Format_RGB32);
    rows_.setDevicePixelRatio(ratio);
    stale_ = true;
  }
  if (stale_ || frame.all) {
    repaintAll();
    return;
  }
  if (frame.isEmpty()) return;
  QRegion dirty;
  if (frame.shift > 0) {
    // The content moved up: move the drawn rows with it, the new ones come damaged.
    const int shift = int(frame.shift * cell.height() * ratio);
    // Scanlines are moved in device pixels: a shift of 2 rows of 18 at ratio 2 moves the image up
    // by 72 lines. Source and destination overlap, which memmove allows and memcpy does not.
    const qsizetype stride = rows_.bytesPerLine();
    uchar* bits = rows_.bits();
    std::memmove(bits, bits + shift * stride, size_t((rows_.height() - shift) * stride));
    // Keeps the texts in step with the moved pixels. The list is short afterwards, and paintRow
    // grows it back to the screen's row count.
    paintedRows_.remove(0, std::min<qsizetype>(frame.shift, paintedRows_.size()));
    // A shift changes the place of all rows on the widget, not just the damaged ones.
    dirty = rect();
  }
  if (!frame.rows.isEmpty()) {
    QPainter painter(&rows_);
    for (const int row : frame.rows) {
      paintRow(painter, row);
      dirty += QRect(0, margins_.top() + int(row * cell.height()), width(), int(std::ceil(cell.height())));
    }
  }
  // Where the cursor was and where it is.
  const QRect cursor = cellRect(screen.cursor().line, screen.cursor().column).toAlignedRect().adjusted(-1, -1, 1, 1);
  // The cursor is never drawn into rows_, so painting its old place again from the image is enough
  // to erase it.
  dirty += cursor;
  dirty += cursorRect_;
  cursorRect_ = cursor;
  update(dirty);
}

// Draws all rows in sight again and clears stale_. It also runs straight from viewChanged, which
// can come before the first frame has made an image; there is then nothing to draw on, and
// runFrame draws everything when it creates one.
void TerminalView::repaintAll() {
  stale_ = false;
  if (rows_.isNull()) return;
  {
    QPainter painter(&rows_);
    for (int row = 0; row < controller_.screen().rows(); ++row) paintRow(painter, row);
  }
  update();
}

void TerminalView::paintRow(QPainter& painter, int row) {
  TerminalScreenCache& screen = controller_.screen();
  const qreal top = row * look_.cell().height();
  const QColor background = look_.defaultBackground(screen.reverseVideo());
  // Wipes what the row showed before. paintRun relies on this fill and skips the background of
  // runs that have the default one.
  painter.fillRect(QRectF(0, top, rows_.width(), look_.cell().height()), background);
  const TerminalRowRuns& runs = screen.line(screen.viewTop() + row);
  for (const TerminalRun& run : runs.runs) paintRun(painter, run, top);
  if (paintedRows_.size() != screen.rows()) paintedRows_.resize(screen.rows());
  QString& text = paintedRows_[row];
  text.clear();
  // Rebuilds the row as plain text, padded so that each run starts at its column where it can.
  // After a wide character at column 0 the text is 1 long, so a run at column 2 gets one blank
  // before it.
  for (const TerminalRun& run : runs.runs) {
    // A run's text holds a wide character once: cells and characters part there.
    if (text.size() < run.column) text += QString(run.column - text.size(), QLatin1Char(' '));
    text += run.text;
  }
  while (text.endsWith(QLatin1Char(' '))) text.chop(1);
}

void TerminalView::paintRun(QPainter& painter, const TerminalRun& run, qreal top) {
  const bool reverseScreen = controller_.screen().reverseVideo();
  const qreal width = look_.cell().width();
  const int height = int(look_.cell().height());
  const int left = edge(run.column, width);
  // Taken from the run's end column rather than by adding up cell widths, so the next run starts
  // exactly where this one stops.
  const int right = edge(run.column + run.cells, width);
  const QColor background = look_.background(run.style, reverseScreen);
  if (background != look_.defaultBackground(reverseScreen))
    painter.fillRect(left, int(top), right - left, height, background);
  const QColor ink = look_.foreground(run.style, reverseScreen);
  painter.setPen(ink);
  painter.setFont(look_.font(run.style.bold, run.style.italic));
  const qreal baseline = top + look_.ascent();
  if (run.text.size() == run.cells) {
    // One character per cell: the font's glyphs of ASCII text, placed cell by cell; anything
    // else (or a glyph the font lacks) through the text engine and its fallback fonts.
    if (!paintAscii(painter, run, baseline)) {
      // Blank runs need no text drawing, and their background is already filled.
      bool blank = true;
      for (const QChar c : run.text) blank = blank && c == QLatin1Char(' ');
      if (!blank) painter.drawText(QPointF(left, baseline), run.text);
    }
  } else {
    // Wide characters and combining marks: each character at its own cell.
    int column = run.column;
    QString cluster;
    int clusterColumn = column;
    // Draws the character collected so far together with its marks, at the column where it began,
    // and empties the cluster for the next one.
    const auto flush = [&] {
      if (!cluster.trimmed().isEmpty()) painter.drawText(QPointF(edge(clusterColumn, width), baseline), cluster);
      cluster.clear();
    };
    // Whole code points, so a surrogate pair is measured as one character. For "e" followed by
    // U+0301 the widths are 1 and 0: the mark joins the cluster and both are drawn in one cell.
    for (const char32_t codepoint : run.text.toUcs4()) {
      const int cells = terminalCharWidth(codepoint);
      if (cells == 0 && !cluster.isEmpty()) {
        cluster += QString::fromUcs4(&codepoint, 1);
        continue;
      }
      flush();
      clusterColumn = column;
      cluster = QString::fromUcs4(&codepoint, 1);
      // A zero-width code point that opens the run has nothing to join, so it takes a column of
      // its own.
      column += std::max(cells, 1);
    }
    flush();
  }
  if (run.style.underline || run.style.strike || run.style.overline) {
    // The lines grow with the font: 1 thick up to size 14, 2 at size 28.
    painter.setPen(QPen(ink, std::max(1.0, look_.size() / 14)));
    if (run.style.underline) painter.drawLine(QPointF(left, top + height - 1.5), QPointF(right, top + height - 1.5));
    if (run.style.strike) painter.drawLine(QPointF(left, top + height / 2.0), QPointF(right, top + height / 2.0));
    if (run.style.overline) painter.drawLine(QPointF(left, top + 0.5), QPointF(right, top + 0.5));
  }
}

// Draws a run of printable ASCII directly from glyph indexes, without text layout. It returns
// false before anything has been drawn, so the caller can hand the whole run to the text engine
// instead. The glyph and position lists are members so their storage can be reused from run to
// run.
bool TerminalView::paintAscii(QPainter& painter, const TerminalRun& run, qreal baseline) {
  const bool bold = run.style.bold;
  const bool italic = run.style.italic;
  const QRawFont& font = look_.rawFont(bold, italic);
  if (!font.isValid()) return false;
  glyphs_.clear();
  positions_.clear();
  const qreal width = look_.cell().width();
  for (qsizetype i = 0; i < run.text.size(); ++i) {
    const char16_t c = run.text.at(i).unicode();
    if (c < 0x20 || c > 0x7E) return false;
    // Blanks add no glyph, but the position comes from the index i, so later characters keep their
    // columns.
    if (c == u' ') continue;
    const quint32 glyph = look_.asciiGlyph(bold, italic, c);
    if (glyph == 0) return false;
    glyphs_.append(glyph);
    positions_.append(QPointF(edge(run.column + int(i), width), baseline));
  }
  // All blanks: reported as done, so the caller does not try the text engine.
  if (glyphs_.isEmpty()) return true;
  QGlyphRun glyphs;
  glyphs.setRawFont(font);
  glyphs.setGlyphIndexes(glyphs_);
  glyphs.setPositions(positions_);
  painter.drawGlyphRun(QPointF(0, 0), glyphs);
  return true;
}

// Maps absolute cells to widget coordinates. A line scrolled out of sight gives a rectangle above
// or below the rows, so callers have to clip or test it. The width is the difference of two
// rounded edges, which matches what paintRun fills.
QRectF TerminalView::cellRect(qint64 line, int column, int cells) const {
  const QSizeF cell = look_.cell();
  const qint64 row = line - controller_.screen().viewTop();
  const int left = edge(column, cell.width());
  return {qreal(margins_.left() + left), margins_.top() + row * cell.height(),
          qreal(edge(column + cells, cell.width()) - left), cell.height()};
}

void TerminalView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QColor background = look_.defaultBackground(controller_.screen().reverseVideo());
  // Whole pixels only: a partly covered one is filled under the image.
  const QSizeF drawn = rows_.deviceIndependentSize();
  const QRect image(margins_.left(), margins_.top(), int(drawn.width()), int(drawn.height()));
  // A dimmed image is translucent, so the background has to lie under it as well.
  if (opacity_ < 1 || image.isEmpty()) {
    painter.fillRect(event->rect(), background);
  } else {
    // The opaque image covers its part: only the margins around it.
    for (const QRect& part : QRegion(event->rect()).subtracted(image)) painter.fillRect(part, background);
  }
  // Stays set for the selection and the cursor, which dim along with the text.
  painter.setOpacity(opacity_);
  if (!rows_.isNull()) painter.drawImage(QPointF(margins_.left(), margins_.top()), rows_);
  paintSelection(painter);
  paintCursor(painter);
  Q_EMIT framePainted();
}

void TerminalView::paintSelection(QPainter& painter) {
  const std::optional<TerminalSelection> selection = controller_.selection();
  if (!selection || selection->isEmpty()) return;
  TerminalScreenCache& screen = controller_.screen();
  const TerminalPoint from = selection->from();
  const TerminalPoint to = selection->to();
  const qint64 top = screen.viewTop();
  for (qint64 line = std::max(from.line, top); line <= std::min(to.line, top + screen.rows() - 1); ++line) {
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : screen.columns();
    if (end > start) painter.fillRect(cellRect(line, start, end - start), look_.colors().selection);
  }
}

void TerminalView::paintCursor(QPainter& painter) {
  TerminalScreenCache& screen = controller_.screen();
  const TerminalCursor& cursor = screen.cursor();
  if (!cursor.visible || controller_.isReadOnly()) return;
  const QRectF cell = cellRect(cursor.line, cursor.column);
  if (!cell.intersects(QRectF(rect()))) return;
  const QColor color = look_.colors().cursor;
  if (!hasFocus()) {
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a unit inward, so the 1-wide outline stays inside the cell.
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    return;
  }
  switch (cursor.shape) {
    case TerminalCursorShape::block: {
      painter.fillRect(cell, color);
      // The character under the block, in the background colour.
      const TerminalRowRuns& runs = screen.line(cursor.line);
      for (const TerminalRun& run : runs.runs) {
        // Finds the run that covers the cursor's column. The column can index its text only if
        // each cell has one character; with wide characters or marks the two counts differ and the
        // loop ends.
        if (cursor.column < run.column || cursor.column >= run.column + run.cells) continue;
        if (run.text.size() != run.cells) break;
        const QString character = run.text.mid(cursor.column - run.column, 1);
        painter.setPen(look_.colors().background);
        painter.setFont(look_.font(run.style.bold, run.style.italic));
        painter.drawText(QPointF(cell.left(), cell.top() + look_.ascent()), character);
        break;
      }
      break;
    }
    case TerminalCursorShape::underline:
      painter.fillRect(QRectF(cell.left(), cell.bottom() - 2, cell.width(), 2), color);
      break;
    case TerminalCursorShape::bar:
      painter.fillRect(QRectF(cell.left(), cell.top(), 2, cell.height()), color);
      break;
  }
}

void TerminalView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The widget already counts as visible here, so scheduleFrame starts the timer instead of noting
  // the change again.
  if (hiddenChanges_) {
    hiddenChanges_ = false;
    scheduleFrame();
  }
}

void TerminalView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At the next frame: a layout passes through passing sizes, and a terminal made narrower
  // for a moment cuts its lines for good.
  fitPending_ = true;
  scheduleFrame();
}

void TerminalView::fitToSize() {
  fitPending_ = false;
  const QSizeF cell = look_.cell();
  // A look without a measured cell would divide by zero below.
  if (cell.width() <= 0 || cell.height() <= 0) return;
  // Whole cells only: a width of 825 with margins 12 and 8 leaves 805, and cells 8 wide give 100
  // columns. A tiny widget still gets a grid of at least 1 by 1.
  const int columns = int((width() - margins_.left() - margins_.right()) / cell.width());
  const int rows = int((height() - margins_.top() - margins_.bottom()) / cell.height());
  controller_.resize(std::max(columns, 1), std::max(rows, 1));
}

bool TerminalView::event(QEvent* event) {
  // Tab and Backtab belong to the shell, not to the focus chain.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
  if (controller_.keyPress(event->key(), event->modifiers(), event->text())) {
    event->accept();
    return;
  }
  // A key the controller declines goes to the base class, which ignores it so that a parent widget
  // can handle it.
  QWidget::keyPressEvent(event);
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event) {
  // Takes the committed text alone; text still being composed is not sent.
  controller_.typeText(event->commitString());
  event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImCursorRectangle) {
    // Lets the input method place its candidate window beside the cursor.
    const TerminalCursor& cursor = const_cast<TerminalView*>(this)->controller_.screen().cursor();
    return cellRect(cursor.line, cursor.column).toRect();
  }
  if (query == Qt::ImFont) return look_.font(false, false);
  return QWidget::inputMethodQuery(query);
}

// Clamps to the rows in sight, so points outside the widget give the nearest one. The column may
// equal columns(), one past the last cell, so that a selection can include that cell; code that
// needs a real cell has to cap it. With cells 8 wide, 11 past the margin gives column 1 and 13
// gives column 2.
TerminalPoint TerminalView::pointAt(QPointF position) const {
  const QSizeF cell = look_.cell();
  TerminalScreenCache& screen = const_cast<TerminalView*>(this)->controller_.screen();
  const int row =
      std::clamp(int(std::floor((position.y() - margins_.top()) / cell.height())), 0, std::max(screen.rows() - 1, 0));
  // The nearer edge of a cell: a press on a cell's right half selects from after it.
  const int column = std::clamp(int(std::lround((position.x() - margins_.left()) / cell.width())), 0, screen.columns());
  return {screen.viewTop() + row, column};
}

// Counts from screenTop, the top of the program's own screen, rather than from the top of a view
// that may be scrolled back.
int TerminalView::screenRowAt(QPointF position) const {
  const TerminalPoint point = pointAt(position);
  return int(point.line - const_cast<TerminalView*>(this)->controller_.screen().screenTop());
}

bool TerminalView::reportsPointer(const QMouseEvent* event) const {
  // Shift keeps the selection for the user in programs that read the pointer.
  return controller_.terminal().mouseMode() != TerminalMouseMode::none && !(event->modifiers() & Qt::ShiftModifier) &&
         const_cast<TerminalView*>(this)->controller_.screen().following() && !controller_.isReadOnly();
}

namespace {

int buttonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    case Qt::RightButton:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

void TerminalView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Before the pointer report, so the menu opens unless the program is reading the mouse.
  if (event->button() == Qt::RightButton && onContextMenu_ && !reportsPointer(event)) {
    onContextMenu_(event->globalPosition().toPoint());
    return;
  }
  if (reportsPointer(event)) {
    const int button = buttonNumber(event->button());
    if (button == 0) return;
    // Remembered so that moves and the release reach the program too, even if Shift goes down
    // during the drag.
    pressedButton_ = button;
    const TerminalPoint point = pointAt(event->position());
    // The position goes first, because mouseButton carries none.
    controller_.terminal().mouseMove(screenRowAt(event->position()),
                                     std::min(point.column, controller_.screen().columns() - 1), event->modifiers());
    controller_.terminal().mouseButton(button, true, event->modifiers());
    return;
  }
  if (event->button() == Qt::MiddleButton) {
    controller_.pastePrimarySelection();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const TerminalPoint point = pointAt(event->position());
  selecting_ = true;
  // Starts empty, which drops the previous selection; a release without a drag then clears it.
  controller_.setSelection(TerminalSelection{point, point});
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
  if (pressedButton_ || (reportsPointer(event) && controller_.terminal().mouseMode() == TerminalMouseMode::move)) {
    const TerminalPoint point = pointAt(event->position());
    controller_.terminal().mouseMove(screenRowAt(event->position()),
                                     std::min(point.column, controller_.screen().columns() - 1), event->modifiers());
    return;
  }
  if (!selecting_) return;
  std::optional<TerminalSelection> selection = controller_.selection();
  if (!selection) return;
  // Only the extent moves and the anchor stays. Both are absolute lines, so the scrolling below
  // does not shift them.
  selection->extent = pointAt(event->position());
  // Dragging past the top or bottom scrolls.
  if (event->position().y() < 0) controller_.scrollBy(-1);
  if (event->position().y() > height()) controller_.scrollBy(1);
  controller_.setSelection(selection);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedButton_) {
    controller_.terminal().mouseButton(pressedButton_, false, event->modifiers());
    pressedButton_ = 0;
    return;
  }
  // A release that ends no selection drag does nothing, such as the one after a double click.
  if (!std::exchange(selecting_, false)) return;
  const std::optional<TerminalSelection> selection = controller_.selection();
  if (selection && selection->isEmpty())
    controller_.setSelection(std::nullopt);
  else
    controller_.offerSelection();
}

void TerminalView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || reportsPointer(event)) return;
  const QSizeF cell = look_.cell();
  TerminalPoint point = pointAt(event->position());
  // Takes the cell under the pointer, not the nearer edge as pointAt does: with cells 8 wide, 13
  // past the margin is column 1 here, where pointAt gives 2.
  point.column = std::clamp(int((event->position().x() - margins_.left()) / cell.width()), 0,
                            std::max(controller_.screen().columns() - 1, 0));
  controller_.selectWord(point);
  controller_.offerSelection();
  selecting_ = false;
}

void TerminalView::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units, positive when turned away from the user; -240 gives -2.
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) return;
  const TerminalScreenCache& screen = controller_.screen();
  TerminalEmulator& terminal = controller_.terminal();
  if (terminal.mouseMode() != TerminalMouseMode::none && !controller_.isReadOnly()) {
    // The report names the cell under the pointer (tmux scrolls the pane there), which a
    // program that asked for clicks only has not been told yet.
    const TerminalPoint point = pointAt(event->position());
    terminal.mouseMove(screenRowAt(event->position()), std::min(point.column, screen.columns() - 1),
                       event->modifiers());
    for (int i = 0; i < std::abs(notches); ++i) {
      // Buttons 4 and 5 are the terminal convention for wheel up and wheel down, with one press
      // for each notch and no release.
      terminal.mouseButton(notches > 0 ? 4 : 5, true, event->modifiers());
    }
  } else if (screen.alternateScreen()) {
    // Full-screen programs scroll with the arrow keys.
    if (!controller_.isReadOnly()) {
      for (int i = 0; i < std::abs(notches) * kWheelLines; ++i)
        terminal.keyPress(notches > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier, QString());
    }
  } else {
    // Negative moves the view back into the history, so one notch up scrolls by -3.
    controller_.scrollBy(-notches * kWheelLines);
  }
  event->accept();
}

void TerminalView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!controller_.isReadOnly()) controller_.terminal().setFocused(true);
  // The cursor changes between its filled shape and the outline with the focus.
  update();
}

void TerminalView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (!controller_.isReadOnly()) controller_.terminal().setFocused(false);
  update();
}

}  // namespace quorindal
