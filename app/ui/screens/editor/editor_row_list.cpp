/*
 * Builds the sidebar's rows from specs and reuses their widgets between calls. setRows() looks up
 * each spec's widget by key, hands it the spec and puts it at its place in a column; widgets whose
 * key is no longer listed are hidden and deleted later. A row keeps its own copy of the spec, and
 * its height, click behaviour and painting all derive from that copy. Sizes come from the current
 * theme, so a theme change sets the height again as well as repainting.
 */
#include "ui/screens/editor/editor_row_list.h"

#include "ui/screens/editor/editor_metrics.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_watcher.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

namespace {

QFont fontOf(const VoTextStyle& style) {
  QFont font(style.fontFamily);
  font.setPixelSize(style.size);
  font.setWeight(QFont::Weight(style.weight));
  return font;
}

}  // namespace

EditorSourceRow::EditorSourceRow(QWidget* parent) : VoInteractive(parent) {
  setFocusOnClick(false);
  // Touch changes the height and not just the colours: a row with a subtitle is 48 high on touch
  // and 40 otherwise, so repainting alone would leave the old height.
  voWatch(this, [this] {
    setFixedHeight(sizeHint().height());
    update();
  });
}

// The callbacks are set again on every call, empty ones included, so a reused widget that turns
// from a row into a caption loses its former tap and menu.
void EditorSourceRow::setSpec(const EditorRowSpec& spec) {
  spec_ = spec;
  setObjectName(spec.key);
  const bool row = spec.kind == EditorRowSpec::Kind::row;
  setIsButton(row);
  setSemanticLabel(spec.title);
  std::function<void()> tap;
  if (row && spec.onTap) {
    // A copy runs: what it does may show the row anew with another spec.
    tap = [this] {
      const std::function<void()> run = spec_.onTap;
      if (run) run();
    };
  }
  setOnTap(std::move(tap));
  std::function<void(QPoint)> menu;
  if (row && spec.onMenu) {
    menu = [this](QPoint) {
      const std::function<void(QPoint)> open = spec_.onMenu;
      // The point of the click is ignored: for a row 200 wide and 40 high the menu opens at (100,
      // 40), mapped to the screen.
      if (open) open(mapToGlobal(QPoint(width() / 2, height())));
    };
  }
  setOnSecondaryTap(std::move(menu));
  setFocusable(row && spec.onTap);
  setCursorShape(row && spec.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFixedHeight(sizeHint().height());  // rows keep their height; the list scrolls
  update();
}

QSize EditorSourceRow::sizeHint() const {
  const Vo vo = Vo::of(this);
  switch (spec_.kind) {
    case EditorRowSpec::Kind::row:
      // Width 0 leaves the width to the layout. Without a subtitle the height is 26 + 4 = 30, or
      // 32 + 4 = 36 on touch.
      return {0, spec_.subtitle ? editor::sourceRowHeight(vo) : editor::treeRowHeight(vo) + 4};
    case EditorRowSpec::Kind::caption:
    case EditorRowSpec::Kind::header:
      return {0, int(vo.type.small().lineHeightPx()) + editor::kSectionTop};
    case EditorRowSpec::Kind::note:
      // Room for three lines, since a note's title wraps.
      return {0, int(vo.type.smallMuted().lineHeightPx() * 3)};
  }
  return {};
}

void EditorSourceRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = Vo::of(this);
  const int left = editor::kSourceRowLeft;
  const int right = width() - editor::kSourceTextRight;
  if (spec_.kind != EditorRowSpec::Kind::row) {
    VoTextStyle style = spec_.kind == EditorRowSpec::Kind::header
                            ? vo.type.ui(editor::sectionHeaderSize(vo), vo.colors.inkMuted, 500)
                            : vo.type.smallMuted();
    int x = left;
    if (spec_.dot) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(*spec_.dot);
      // Centres the dot on a text line that starts below kSectionTop: with a line height of 18
      // that is 10 + (18 - 6) / 2 = 16.
      const qreal y = editor::kSectionTop + (style.lineHeightPx() - editor::kGroupDot) / 2.0;
      painter.drawEllipse(QRectF(x, y, editor::kGroupDot, editor::kGroupDot));
      x += editor::kGroupDot + editor::kSidebarGap;
    }
    painter.setFont(fontOf(style));
    painter.setPen(style.color);
    // Starts below the same kSectionTop that sizeHint() added for captions and headers; a note has
    // no such space and uses the full height.
    const QRect box(x, spec_.kind == EditorRowSpec::Kind::note ? 0 : editor::kSectionTop, right - x,
                    height() - (spec_.kind == EditorRowSpec::Kind::note ? 0 : editor::kSectionTop));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, spec_.title);
    return;
  }
  if (state.hovered || state.pressed) painter.fillRect(rect(), voWithAlpha(vo.colors.ink, state.pressed ? 0.08 : 0.04));
  painter.setRenderHint(QPainter::Antialiasing);
  spec_.icon.paint(painter,
                   QRectF(left, (height() - editor::kSourceIcon) / 2.0, editor::kSourceIcon, editor::kSourceIcon),
                   vo.colors.inkMuted);
  const int x = editor::kSourceTextLeft;
  const VoTextStyle title = vo.type.ui(editor::pinTitleSize(vo), spec_.muted ? vo.colors.inkMuted : vo.colors.ink);
  const QFont titleFont = fontOf(title);
  const int titleHeight = int(title.lineHeightPx());
  if (!spec_.subtitle) {
    painter.setFont(titleFont);
    painter.setPen(title.color);
    painter.drawText(QRect(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(spec_.title, Qt::ElideRight, right - x));
    return;
  }
  const VoTextStyle sub = vo.type.monoSmall().withColor(vo.colors.inkMuted);
  const QFont subFont = fontOf(sub);
  const int subHeight = int(sub.lineHeightPx());
  // Both lines are centred as one block: in a row 40 high with lines of 18 and 16 the title starts
  // at 3 and the subtitle at 21.
  const int top = (height() - titleHeight - subHeight) / 2;
  painter.setFont(titleFont);
  painter.setPen(title.color);
  painter.drawText(QRect(x, top, right - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(titleFont).elidedText(spec_.title, Qt::ElideRight, right - x));
  painter.setFont(subFont);
  painter.setPen(sub.color);
  // Shortened in the middle, so the start and the end of a long subtitle stay readable; the title
  // loses its end instead.
  painter.drawText(QRect(x, top + titleHeight, right - x, subHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(subFont).elidedText(*spec_.subtitle, Qt::ElideMiddle, right - x));
}

EditorRowList::EditorRowList(QWidget* parent) : QWidget(parent) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, editor::kSidebarPadding);
  layout_->setSpacing(0);
  // The stretch stays last and takes the spare height, which keeps the rows packed at the top.
  layout_->addStretch(1);
}

// take() empties rows_ as the specs are matched, so what remains afterwards is exactly the rows to
// drop. Keys must be unique within one list, because the map holds one widget per key.
void EditorRowList::setRows(const QList<EditorRowSpec>& specs) {
  QHash<QString, QPointer<EditorSourceRow>> kept;
  int at = 0;
  for (const EditorRowSpec& spec : specs) {
    EditorSourceRow* row = rows_.take(spec.key);
    if (!row) row = new EditorSourceRow(this);
    row->setSpec(spec);
    // Taken out first so that a reused row moves to its new place.
    layout_->removeWidget(row);
    layout_->insertWidget(at++, row);
    row->show();
    kept.insert(spec.key, row);
  }
  // A row may be the one whose click got here: it goes once the click is over.
  for (const QPointer<EditorSourceRow>& gone : std::as_const(rows_)) {
    if (!gone) continue;
    gone->hide();
    layout_->removeWidget(gone);
    gone->deleteLater();
  }
  rows_ = kept;
}

// Read from the layout because the hash has no order; the stretch has no widget and is skipped.
QList<EditorSourceRow*> EditorRowList::rows() const {
  QList<EditorSourceRow*> out;
  for (int i = 0; i < layout_->count(); ++i) {
    if (auto* row = qobject_cast<EditorSourceRow*>(layout_->itemAt(i)->widget())) out << row;
  }
  return out;
}

}  // namespace quorindal
