/*
 * Shows one query result as a read-only grid in the theme's font and colours. The view owns a
 * DbResultModel, which supplies the cell text, and a delegate that mutes NULL cells by asking the
 * model's null role. A new result goes into the model first; then the scroll position, the column
 * widths and the text for an empty result are brought in line with it. One restyling method sets
 * font, colours and row height together, for the constructor and for the theme watch alike.
 */
#include "ui/screens/data/db_result_view.h"

#include "ui/screens/data/data_views_metrics.h"
#include "ui/screens/data/db_result_model.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_text.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quorindal {

namespace {

class NullMutedDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // The role tells an SQL NULL from a text cell that reads "NULL"; the display text is the same
    // for both.
    if (index.data(DbResultModel::kNullRole).toBool()) {
      // The cast relies on DbResultView passing itself as the delegate's parent; a parent that is
      // no widget would break it.
      option->palette.setColor(QPalette::Text, Vo::of(static_cast<QWidget*>(parent())).colors.inkMuted);
    }
  }
};

}  // namespace

DbResultView::DbResultView(QWidget* parent) : QTableView(parent), model_(new DbResultModel(this)) {
  setModel(model_);
  setItemDelegate(new NullMutedDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  setFrameShape(QFrame::NoFrame);
  // A child of the viewport, so it covers the cells and not the headers. No layout holds it;
  // resizeEvent gives it its size.
  empty_ = new VoText(
      QString(), [](const Vo& vo) { return vo.type.bodyMuted(); }, viewport());
  empty_->setAlignment(Qt::AlignCenter);
  empty_->hide();
  voWatch(this, [this] { restyle(); });
  restyle();
}

void DbResultView::restyle() {
  const Vo vo = Vo::of(this);
  QFont mono(vo.type.mono().fontFamily);
  mono.setPixelSize(vo.type.sizeSm());
  setFont(mono);
  QPalette p = palette();
  p.setColor(QPalette::Base, vo.colors.background);
  p.setColor(QPalette::AlternateBase, vo.colors.surface);
  p.setColor(QPalette::Window, vo.colors.surface);
  p.setColor(QPalette::Text, vo.colors.ink);
  p.setColor(QPalette::WindowText, vo.colors.inkMuted);
  p.setColor(QPalette::ButtonText, vo.colors.inkMuted);
  p.setColor(QPalette::Button, vo.colors.surface);
  p.setColor(QPalette::Highlight, vo.colors.accent);
  p.setColor(QPalette::HighlightedText, vo.colors.onAccent);
  setPalette(p);
  viewport()->setPalette(p);
  horizontalHeader()->setPalette(p);
  verticalHeader()->setPalette(p);
  // The platform style paints its own grey behind rows and headers; the theme's colours win.
  setStyleSheet(
      QStringLiteral("QTableView { background: %1; alternate-background-color: %2; color: %3; gridline-color: "
                     "%4; selection-background-color: %5; selection-color: %6; }"
                     "QHeaderView::section { background: %2; color: %7; border: none; border-right: 1px "
                     "solid %4; border-bottom: 1px solid %4; padding: 0 4px; }"
                     "QHeaderView { background: %2; } QTableCornerButton::section { background: %2; border: none; }")
          .arg(vo.colors.background.name(), vo.colors.surface.name(), vo.colors.ink.name(), vo.colors.line.name(),
               vo.colors.accent.name(), vo.colors.onAccent.name(), vo.colors.inkMuted.name()));
  setGridStyle(Qt::SolidLine);
  setAlternatingRowColors(true);
  const int row = QFontMetrics(mono).height() + vo.space.controlSmall() / 4;
  verticalHeader()->setDefaultSectionSize(row);
}

// The model is replaced before the columns are fitted, because the widths are measured from its
// cells. A null result counts as zero rows.
void DbResultView::setResult(std::shared_ptr<const DbResult> result) {
  model_->setResult(std::move(result));
  scrollToTop();
  fitColumns();
  empty_->setVisible(model_->rowCount() == 0 && !empty_->text().isEmpty());
}

// The widest text of a column plus two M's of padding, then the cap: with 90 px of text, 20 px of
// padding and a cap of 100, the column gets 100 and not 110.
void DbResultView::fitColumns() {
  const QFontMetrics metrics(font());
  // Measuring decodes the cell text, so only the first rows are looked at, however long the result
  // is; a wider value further down can end up cut off.
  const int rows = std::min(model_->rowCount(), data::kResultMeasuredRows);
  const int pad = metrics.horizontalAdvance(QStringLiteral("MM"));
  for (int c = 0; c < model_->columnCount(); ++c) {
    int width = metrics.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < rows; ++r) {
      width = std::max(width, metrics.horizontalAdvance(model_->index(r, c).data().toString()));
    }
    setColumnWidth(c, std::min(width + pad, data::kResultMaxColumnWidth));
  }
}

void DbResultView::setEmptyText(const QString& text) {
  empty_->setText(text);
  empty_->setVisible(model_->rowCount() == 0 && !text.isEmpty());
}

// isVisible is also false while a parent is hidden, so a view that is not on screen gives an empty
// string.
QString DbResultView::emptyText() const { return empty_->isVisible() ? empty_->text() : QString(); }

void DbResultView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  empty_->setGeometry(viewport()->rect());
}

}  // namespace quorindal
