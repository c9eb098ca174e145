/*
 * Draws the labels of a path bar, which also take dropped files, and a small chevron. A drag
 * passes the same test twice: dragEnterEvent asks accepts before it shows the highlight, and
 * dropEvent asks again before it hands the paths to onMove. dropHover_ carries the highlight from
 * the drag events to paintContent.
 */
#include "ui/screens/files/files_crumbs.h"

#include "ui/screens/files/files_list.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon.h"

#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>

namespace quorindal {

FilesCrumb::FilesCrumb(const QString& path, const QString& label, bool current, QWidget* parent)
    : VoInteractive(parent), path_(path), label_(label), current_(current) {
  setObjectName("crumb-" + path);
  setProperty("current", current);
  setAcceptDrops(true);
  setSemanticLabel(label);
}

QSize FilesCrumb::sizeHint() const {
  const QFontMetrics metrics(style(Vo::of(this)).font());
  // Measured in the style that paintContent draws with. The 12 extra pixels leave 6 on each side
  // of the centred label, so a text 40 wide gives 52.
  return {metrics.horizontalAdvance(label_) + 12, 24};
}

VoTextStyle FilesCrumb::style(const Vo& vo) const {
  return current_ ? vo.type.mono(13, vo.colors.ink, 500) : vo.type.mono(13, vo.colors.inkMuted);
}

void FilesCrumb::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = Vo::of(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (state.hovered && !current_) painter.fillRect(rect(), vo.colors.hover());
  if (dropHover_) {
    painter.setPen(QPen(vo.colors.ink, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
  const VoTextStyle text = style(vo);
  painter.setFont(text.font());
  painter.setPen(text.color);
  painter.drawText(rect(), Qt::AlignCenter, label_);
}

void FilesCrumb::dragEnterEvent(QDragEnterEvent* event) {
  const std::optional<QStringList> payload = filePathsOf(event->mimeData(), dragOrigin);
  // Without an accepts function the crumb refuses every drag.
  if (payload && accepts && accepts(*payload)) {
    dropHover_ = true;
    update();
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FilesCrumb::dragLeaveEvent(QDragLeaveEvent* event) {
  dropHover_ = false;
  update();
  event->accept();
}

void FilesCrumb::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight is cleared here, before a refusal can
  // return.
  dropHover_ = false;
  update();
  const std::optional<QStringList> payload = filePathsOf(event->mimeData(), dragOrigin);
  if (!payload || !accepts || !accepts(*payload)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (onMove) onMove(*payload);
}

FilesCrumbChevron::FilesCrumbChevron(QWidget* parent) : QWidget(parent) { setFixedSize(12, 24); }

void FilesCrumbChevron::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Centres the 10-pixel glyph in the fixed 12 by 24 widget, with 1 pixel left at the sides and 7
  // above and below.
  voDrawGlyph(painter, VoGlyph::chevronRight, QRectF(1, 7, 10, 10), Vo::of(this).colors.inkMuted);
}

}  // namespace quorindal
