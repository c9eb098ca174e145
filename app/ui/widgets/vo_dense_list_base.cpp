#include "ui/widgets/vo_dense_list_base.h"

#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_dense_list_accessible.h"
#include "ui/widgets/vo_focus_highlight.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace quorindal {

namespace {

constexpr int kLeading = 32;
constexpr int kTrailingSpace = 24;
constexpr int kDoubleTapMs = 300;
constexpr int kLongPressMs = 500;

VoTextStyle cellStyle(const Vo& vo, const VoCellText& cell) {
  const QColor muted = vo.colors.inkMuted;
  if (cell.mono) return vo.type.mono(vo.type.sizeSm(), cell.muted ? std::optional<QColor>(muted) : std::nullopt);
  return cell.muted ? vo.type.bodyMuted() : vo.type.ui(vo.type.sizeBase());
}

// A sortable column title in the header row.
class HeaderCell : public VoInteractive {
 public:
  HeaderCell(QWidget* parent, VoDenseListBase::ColumnInfo info, bool sorted, bool ascending)
      : VoInteractive(parent), info_(std::move(info)), sorted_(sorted), ascending_(ascending) {
    setFocusRingRadius(4);
    setSemanticLabel(info_.title);
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo v = vo();
    const QColor color = sorted_ || state.hovered ? v.colors.ink : v.colors.inkMuted;
    const VoTextStyle style = v.type.label().withColor(color);
    const qreal arrow = sorted_ ? 2 + 11 : 0;
    const qreal available = std::max<qreal>(0, width() - VoDenseListBase::kCellGap - arrow);
    const qreal textWidth = std::min(available, voTextWidth(info_.title, style));
    qreal x = info_.alignEnd ? width() - VoDenseListBase::kCellGap - arrow - textWidth : 0;
    voDrawLine(painter, QRectF(x, 0, textWidth + 1, height()), info_.title, style);
    if (sorted_) {
      voDrawGlyph(painter, ascending_ ? VoGlyph::arrowUp : VoGlyph::arrowDown,
                  QRectF(x + textWidth + 2, (height() - 11) / 2.0, 11, 11), v.colors.ink);
    }
  }

 private:
  VoDenseListBase::ColumnInfo info_;
  bool sorted_;
  bool ascending_;
};

// The header row above the body: draws its bottom line; the cells are children.
class HeaderRow : public QWidget {
 public:
  explicit HeaderRow(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Vo::of(this).colors.line);
  }
};

}  // namespace

VoDenseListBase::VoDenseListBase(QWidget* parent) : QAbstractScrollArea(parent) {
  installVoDenseListAccessible();
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  header_ = new HeaderRow(this);
  longPress_ = new QTimer(this);
  longPress_->setSingleShot(true);
  longPress_->setInterval(kLongPressMs);
  connect(longPress_, &QTimer::timeout, this, [this] {
    const auto& list = entries();
    if (pressIndex_ < 0 || pressIndex_ >= int(list.size()) || list[std::size_t(pressIndex_)].isGroup) return;
    longPressFired_ = true;
    const VoListEntry entry = list[std::size_t(pressIndex_)];
    if (hasLongPress()) {
      if (!selected_.contains(entry.id))
        report(voListSelect(cursor_, list, entry.id, selected_, multiSelect_, false, false));
      longPressEntry(entry, pressGlobal_);
    } else if (multiSelect_ && Vo::of(this).touch()) {
      report(voListSelect(cursor_, list, entry.id, selected_, true, false, true));
    }
  });
  voWatch(this, [this] { relayout(); });
}

VoDenseListBase::~VoDenseListBase() = default;

void VoDenseListBase::setSelected(const QSet<QString>& selected) {
  selected_ = selected;
  viewport()->update();
}

void VoDenseListBase::setOnSelectionChanged(std::function<void(const QSet<QString>&)> onSelectionChanged) {
  onSelectionChanged_ = std::move(onSelectionChanged);
}

void VoDenseListBase::setMultiSelect(bool on) { multiSelect_ = on; }

void VoDenseListBase::setSort(std::optional<QString> column, bool ascending) {
  sortColumn_ = std::move(column);
  sortAscending_ = ascending;
  invalidate();
}

void VoDenseListBase::setOnSort(std::function<void(const QString&, bool)> onSort) {
  onSort_ = std::move(onSort);
  rebuildHeader();
}

void VoDenseListBase::setCollapsed(const QSet<QString>& collapsed) {
  collapsed_ = collapsed;
  invalidate();
}

void VoDenseListBase::setOnToggleGroup(std::function<void(const QString&)> onToggleGroup) {
  onToggleGroup_ = std::move(onToggleGroup);
}

void VoDenseListBase::setRowPadding(QMargins padding) {
  rowPadding_ = padding;
  relayout();
}

void VoDenseListBase::invalidate() {
  dirty_ = true;
  shape_.reset();
  relayout();
}

const VoListShape& VoDenseListBase::shape() const {
  if (!shape_) shape_ = buildShape();
  return *shape_;
}

void VoDenseListBase::ensureEntries() const {
  if (!dirty_) return;
  entries_ = buildEntries();
  dirty_ = false;
}

QString VoDenseListBase::accessibleNameOf(int index) const {
  const std::vector<VoListEntry>& list = entries();
  if (index < 0 || index >= int(list.size())) return {};
  const VoListEntry& entry = list[std::size_t(index)];
  if (entry.isGroup) return groupTitle(entry.group);
  if (std::optional<QString> own = rowAccessibleName(entry)) return *own;
  QStringList texts;
  const int columns = int(columnInfos().size());
  for (int column = 0; column < columns; ++column) {
    const QString text = cellText(entry, column).text.trimmed();
    if (!text.isEmpty()) texts << text;
  }
  return texts.join(QStringLiteral(", "));
}

const std::vector<VoListEntry>& VoDenseListBase::entries() const {
  ensureEntries();
  return entries_;
}

int VoDenseListBase::itemHeight() const { return Vo::of(this).touch() ? 52 : 36; }

int VoDenseListBase::headerHeight() const { return Vo::of(this).touch() ? 36 : 28; }

std::vector<int> VoDenseListBase::visibleColumns() const {
  std::vector<int> visible;
  const auto infos = columnInfos();
  const int available = viewport()->width();
  for (std::size_t i = 0; i < infos.size(); ++i) {
    if (!infos[i].minWidth || *infos[i].minWidth <= available) visible.push_back(int(i));
  }
  return visible;
}

std::vector<int> VoDenseListBase::columnWidths() const {
  const auto infos = columnInfos();
  const std::vector<int> visible = visibleColumns();
  int free = viewport()->width() - rowPadding_.left() - rowPadding_.right() - (hasLeading() ? kLeading : 0);
  int flexTotal = 0;
  for (int c : visible) {
    if (infos[std::size_t(c)].width) {
      free -= *infos[std::size_t(c)].width;
    } else {
      flexTotal += std::max(1, infos[std::size_t(c)].flex);
    }
  }
  free = std::max(0, free);
  std::vector<int> widths;
  int given = 0, flexSeen = 0;
  for (int c : visible) {
    const auto& info = infos[std::size_t(c)];
    if (info.width) {
      widths.push_back(*info.width);
    } else {
      // Cumulative rounding so the flex columns fill the width exactly.
      flexSeen += std::max(1, info.flex);
      const int until = free * flexSeen / std::max(1, flexTotal);
      widths.push_back(until - given);
      given = until;
    }
  }
  return widths;
}

QRect VoDenseListBase::entryRect(int index) const {
  const int h = itemHeight();
  return {0, index * h - scrollOffset(), viewport()->width(), h};
}

QRect VoDenseListBase::cellRect(int index, int column) const {
  const QRect row = entryRect(index);
  const auto visible = visibleColumns();
  const auto widths = columnWidths();
  int x = row.left() + rowPadding_.left() + (hasLeading() ? kLeading : 0);
  for (std::size_t i = 0; i < visible.size(); ++i) {
    if (visible[i] == column) return {x, row.top(), widths[i], row.height()};
    x += widths[i];
  }
  return {};
}

int VoDenseListBase::pressableColumnAt(int index, QPoint viewportPos) const {
  if (index < 0 || entries()[std::size_t(index)].isGroup) return -1;
  const auto infos = columnInfos();
  for (int c : visibleColumns()) {
    if (infos[std::size_t(c)].pressable && cellRect(index, c).contains(viewportPos)) return c;
  }
  return -1;
}

QRectF VoDenseListBase::paintedCellRect(int index, int column) const {
  const QRect cell = cellRect(index, column);
  if (cell.isEmpty()) return {};
  return QRectF(cell.left(), cell.top() + rowPadding_.top(), std::max(0, cell.width() - kCellGap),
                cell.height() - rowPadding_.top() - rowPadding_.bottom());
}

std::optional<VoCellSpot> VoDenseListBase::spotAt(int index, QPoint viewportPos) const {
  if (index < 0 || entries()[std::size_t(index)].isGroup) return std::nullopt;
  const auto infos = columnInfos();
  for (int c : visibleColumns()) {
    if (!infos[std::size_t(c)].spotted) continue;
    const QRectF cell = paintedCellRect(index, c);
    if (!cell.contains(viewportPos)) continue;
    for (const VoCellSpot& spot : cellSpots(entries()[std::size_t(index)], c, cell)) {
      if (spot.rect.contains(viewportPos)) return spot;
    }
  }
  return std::nullopt;
}

std::optional<QRect> VoDenseListBase::spotRect(const QString& id, const QString& key) const {
  const auto& list = entries();
  const auto infos = columnInfos();
  for (int i = 0; i < int(list.size()); ++i) {
    if (list[std::size_t(i)].isGroup || list[std::size_t(i)].id != id) continue;
    for (int c : visibleColumns()) {
      if (!infos[std::size_t(c)].spotted) continue;
      for (const VoCellSpot& spot : cellSpots(list[std::size_t(i)], c, paintedCellRect(i, c))) {
        if (spot.key == key) return spot.rect.toRect();
      }
    }
  }
  return std::nullopt;
}

int VoDenseListBase::scrollOffset() const { return verticalScrollBar()->value(); }

void VoDenseListBase::relayout() {
  const int h = itemHeight();
  setViewportMargins(0, headerHeight(), 0, 0);
  header_->setGeometry(0, 0, width(), headerHeight());
  // The length alone: the rows are sorted when they are first drawn or read.
  const int total = shape().count * h + kTrailingSpace;
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, total - viewport()->height()));
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(h);
  rebuildHeader();
  layoutTrailing();
  viewport()->update();
}

void VoDenseListBase::rebuildHeader() {
  // A cell may be rebuilt from inside its own click (a sort), so it goes later.
  for (VoInteractive* cell : headerCells_) {
    cell->hide();
    cell->setObjectName(QString());
    cell->deleteLater();
  }
  headerCells_.clear();
  const auto infos = columnInfos();
  const auto visible = visibleColumns();
  const auto widths = columnWidths();
  int x = rowPadding_.left() + (hasLeading() ? kLeading : 0);
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const auto& info = infos[std::size_t(visible[i])];
    const bool sorted = sortColumn_ && *sortColumn_ == info.id;
    auto* cell = new HeaderCell(header_, info, sorted, sortAscending_);
    cell->setObjectName("list-header-" + info.id);
    if (info.sortable && onSort_) {
      const QString id = info.id;
      cell->setOnTap([this, id, sorted] { onSort_(id, sorted ? !sortAscending_ : true); });
    }
    cell->setGeometry(x, 0, widths[i], headerHeight() - 1);
    cell->show();
    headerCells_.push_back(cell);
    x += widths[i];
  }
}

void VoDenseListBase::layoutTrailing() {
  const std::vector<int>& headers = shape().headers;
  const int h = itemHeight();
  const int first = scrollOffset() / std::max(1, h);
  const int last = (scrollOffset() + viewport()->height()) / std::max(1, h);
  for (std::size_t group = 0; group < headers.size(); ++group) {
    const int i = headers[group];
    if (i < 0) continue;
    QWidget* trailing = groupTrailing(int(group));
    if (!trailing) continue;
    if (i < first || i > last) {
      trailing->hide();
      continue;
    }
    const QSize size = trailing->sizeHint();
    const QRect row = entryRect(i);
    trailing->setGeometry(row.right() - rowPadding_.right() - size.width(), row.top() + (h - size.height()) / 2,
                          size.width(), size.height());
    trailing->show();
  }
}

void VoDenseListBase::ensureVisible(int index) {
  const int h = itemHeight();
  const int top = index * h;
  const int offset = scrollOffset();
  const int viewportHeight = viewport()->height();
  if (top < offset) {
    verticalScrollBar()->setValue(top);
  } else if (top + h > offset + viewportHeight) {
    verticalScrollBar()->setValue(top + h - viewportHeight);
  }
}

int VoDenseListBase::entryAt(QPoint pos) const {
  const int h = itemHeight();
  const int y = pos.y() + scrollOffset();
  if (y < 0) return -1;
  const int index = y / h;
  return index < int(entries().size()) ? index : -1;
}

void VoDenseListBase::report(const QSet<QString>& selection) {
  if (onSelectionChanged_) onSelectionChanged_(selection);
  viewport()->update();
}

void VoDenseListBase::handleTap(int index, Qt::KeyboardModifiers modifiers) {
  const auto& list = entries();
  const VoListEntry entry = list[std::size_t(index)];
  Clock& clock = clock_ ? *clock_ : Clock::system();
  const QDateTime now = clock.now();
  const std::optional<QDateTime> previous = lastTapId_ == entry.id ? lastTap_ : std::nullopt;
  lastTap_ = now;
  lastTapId_ = entry.id;
  setFocus(Qt::MouseFocusReason);
  const bool toggle = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
  const bool range = modifiers.testFlag(Qt::ShiftModifier);
  report(voListSelect(cursor_, list, entry.id, selected_, multiSelect_, range, toggle));
  if (canOpen() && previous && previous->msecsTo(now) < kDoubleTapMs) {
    lastTap_.reset();
    openEntry(entry);
  }
}

void VoDenseListBase::scrollContentsBy(int, int) {
  layoutTrailing();
  viewport()->update();
}

void VoDenseListBase::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

bool VoDenseListBase::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = entryAt(help->pos());
    const int column = pressableColumnAt(index, help->pos());
    QString tip = column >= 0 ? columnInfos()[std::size_t(column)].tip : QString();
    if (const std::optional<VoCellSpot> spot = spotAt(index, help->pos())) tip = spot->tip;
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  if (event->type() == QEvent::Leave) {
    hoverIndex_ = -1;
    longPress_->stop();
    viewport()->update();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void VoDenseListBase::mouseMoveEvent(QMouseEvent* event) {
  const int index = entryAt(event->position().toPoint());
  if (index != hoverIndex_) {
    hoverIndex_ = index;
    viewport()->update();
  }
  const std::optional<VoCellSpot> spot = spotAt(index, event->position().toPoint());
  if ((spot && spot->onPress) || pressableColumnAt(index, event->position().toPoint()) >= 0) {
    viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void VoDenseListBase::mousePressEvent(QMouseEvent* event) {
  const bool left = event->button() == Qt::LeftButton;
  pressIndex_ = entryAt(event->position().toPoint());
  pressSpot_.clear();
  if (const std::optional<VoCellSpot> spot = spotAt(pressIndex_, event->position().toPoint());
      left && spot && spot->onPress) {
    pressSpot_ = spot->key;
  }
  pressColumn_ = left && pressSpot_.isEmpty() ? pressableColumnAt(pressIndex_, event->position().toPoint()) : -1;
  pressGlobal_ = event->globalPosition().toPoint();
  longPressFired_ = false;
  if (left && pressIndex_ >= 0 && pressColumn_ < 0 && pressSpot_.isEmpty()) longPress_->start();
  event->accept();
}

void VoDenseListBase::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void VoDenseListBase::mouseReleaseEvent(QMouseEvent* event) {
  longPress_->stop();
  const int index = entryAt(event->position().toPoint());
  if (index < 0 || index != pressIndex_ || longPressFired_) return;
  const VoListEntry entry = entries()[std::size_t(index)];
  if (!pressSpot_.isEmpty()) {
    const QString pressed = std::exchange(pressSpot_, QString());
    const std::optional<VoCellSpot> spot = spotAt(index, event->position().toPoint());
    if (event->button() == Qt::LeftButton && spot && spot->key == pressed && spot->onPress) {
      spot->onPress(viewport()->mapToGlobal(spot->rect.bottomLeft().toPoint()));
    }
    return;
  }
  if (pressColumn_ >= 0) {
    if (event->button() == Qt::LeftButton && pressableColumnAt(index, event->position().toPoint()) == pressColumn_) {
      pressCell(entry, pressColumn_);
    }
    return;
  }
  if (event->button() == Qt::LeftButton) {
    if (entry.isGroup) {
      if (onToggleGroup_) onToggleGroup_(entry.id);
      return;
    }
    handleTap(index, event->modifiers());
  } else if (event->button() == Qt::RightButton && !entry.isGroup && hasContextMenu()) {
    if (!selected_.contains(entry.id)) {
      report(voListSelect(cursor_, entries(), entry.id, selected_, multiSelect_, false, false));
    }
    contextMenuEntry(entry, event->globalPosition().toPoint());
  }
}

void VoDenseListBase::keyPressEvent(QKeyEvent* event) {
  // The menu key, or Shift+F10 on keyboards without one.
  const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
  const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if ((menuKey || shiftF10) && openCursorMenu()) {
    event->accept();
    return;
  }
  const VoListKeyOutcome outcome =
      voListKey(cursor_, {entries(), selected_, multiSelect_, canOpen()}, event->key(), event->modifiers());
  if (!outcome.handled) {
    event->ignore();
    return;
  }
  event->accept();
  if (outcome.revealEntry) ensureVisible(*outcome.revealEntry);
  if (outcome.report) report(*outcome.report);
  if (outcome.openEntry) openEntry(entries()[std::size_t(*outcome.openEntry)]);
  viewport()->update();
}

void VoDenseListBase::contextMenuEvent(QContextMenuEvent* event) {
  // A right click is handled on press; a keyboard's request that came as this event (a
  // platform's own menu key) opens the cursor row's menu.
  if (event->reason() == QContextMenuEvent::Keyboard && openCursorMenu()) {
    event->accept();
    return;
  }
  event->ignore();
}

bool VoDenseListBase::openCursorMenu() {
  if (!hasContextMenu() || !cursor_.cursorId) return false;
  const auto& list = entries();
  const auto it = std::find_if(list.begin(), list.end(), [&](const VoListEntry& entry) {
    return !entry.isGroup && entry.id == *cursor_.cursorId;
  });
  if (it == list.end()) return false;
  const int index = int(it - list.begin());
  ensureVisible(index);
  const VoListEntry entry = *it;
  if (!selected_.contains(entry.id)) {
    report(voListSelect(cursor_, list, entry.id, selected_, multiSelect_, false, false));
  }
  const QRect row = entryRect(index);
  contextMenuEntry(entry, viewport()->mapToGlobal(QPoint(row.left() + rowPadding_.left(), row.bottom())));
  return true;
}

void VoDenseListBase::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void VoDenseListBase::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void VoDenseListBase::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const Vo vo = Vo::of(this);
  const auto& list = entries();
  const int h = itemHeight();
  const int first = scrollOffset() / h;
  const int last = std::min(int(list.size()) - 1, (scrollOffset() + viewport()->height()) / h);
  for (int i = std::max(0, first); i <= last; ++i) {
    const VoListEntry& entry = list[std::size_t(i)];
    const QRect r = entryRect(i);
    if (entry.isGroup) {
      paintGroup(painter, vo, entry, i, r);
    } else {
      paintRow(painter, vo, entry, i, r);
    }
  }
}

void VoDenseListBase::paintGroup(QPainter& painter, const Vo& vo, const VoListEntry& entry, int index,
                                 const QRect& rect) const {
  if (index == hoverIndex_) painter.fillRect(rect, vo.colors.hover());
  qreal x = rect.left() + rowPadding_.left();
  const qreal cy = rect.center().y() + 0.5;
  voDrawGlyph(painter, entry.collapsed ? VoGlyph::chevronRight : VoGlyph::chevronDown, QRectF(x, cy - 8, 16, 16),
              vo.colors.inkMuted);
  x += 16 + 6;
  if (const auto dot = groupDot(entry.group)) {
    voDrawGlyph(painter, VoGlyph::dot, QRectF(x, cy - 4, 8, 8), *dot);
    x += 8 + 8;
  }
  const VoTextStyle titleStyle = vo.type.bodyStrong().withWeight(600);
  const QString title = groupTitle(entry.group);
  const qreal titleWidth = std::min(voTextWidth(title, titleStyle), rect.right() - x - 60);
  voDrawLine(painter, QRectF(x, rect.top(), titleWidth + 1, rect.height()), title, titleStyle);
  x += titleWidth + 8;
  const QString count = QString::number(groupRowCount(entry.group));
  voDrawLine(painter, QRectF(x, rect.top(), 60, rect.height()), count,
             vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted));
}

void VoDenseListBase::paintRow(QPainter& painter, const Vo& vo, const VoListEntry& entry, int index,
                               const QRect& rect) const {
  if (selected_.contains(entry.id)) {
    painter.fillRect(rect, vo.colors.selection());
  } else if (index == hoverIndex_) {
    painter.fillRect(rect, vo.colors.hover());
  }
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), voWithAlpha(vo.colors.line, 0.6));
  qreal x = rect.left() + rowPadding_.left();
  const QRectF content = QRectF(rect).adjusted(0, rowPadding_.top(), 0, -rowPadding_.bottom());
  if (hasLeading()) {
    paintLeading(painter, QRectF(x, content.top(), kLeading, content.height()), entry);
    x += kLeading;
  }
  const auto infos = columnInfos();
  const auto visible = visibleColumns();
  const auto widths = columnWidths();
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const auto& info = infos[std::size_t(visible[i])];
    const QRectF cell(x, content.top(), std::max(0, widths[i] - kCellGap), content.height());
    if (info.painted) {
      painter.save();
      painter.setClipRect(cell);
      paintCell(painter, cell, entry, visible[i]);
      painter.restore();
    } else {
      const VoCellText text = cellText(entry, visible[i]);
      voDrawLine(painter, cell, text.text, cellStyle(vo, text), info.alignEnd ? Qt::AlignRight : Qt::AlignLeft);
    }
    x += widths[i];
  }
  if (hasFocus() && voFocusRingsShown() && cursor_.cursorId == entry.id)
    voDrawFocusRing(painter, QRectF(rect), 0, vo.colors.accent);
}

}  // namespace quorindal
