/*
 * Shows a DbResult in a table view and runs its own in-place cell editor instead of Qt's
 * delegates. The owner pushes data in through setResult and setOptions; clicks, sort requests and
 * edited values go out through the callbacks in the options. The grid does not write an edited
 * value into its model: it appears when the owner sets a new result. One editor at most is open,
 * floating over the viewport, so whatever moves cells has to place it again.
 */
#include "ui/screens/data/db_grid.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/screens/data/data_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_text_style.h"
#include "ui/theme/vo_theme_service.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <numeric>

namespace quorindal {

namespace {

constexpr int kRowHeight = 26;
constexpr int kHeaderHeight = 28;

}  // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent) {
  setModel(&model_);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setFixedHeight(kHeaderHeight);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setTextElideMode(Qt::ElideRight);
  // Reports the column's name from the result, not the header's text, which may carry a sort mark.
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (options_.onSort && section < result().columnCount()) options_.onSort(result().columns[section]);
  });
  // Qt's own selection and edit triggers are off, because the selected row comes from the options
  // and editing starts in startEdit. Turning them on would add a second mechanism beside each.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  applyLook();
  voWatch(this, [this] { applyLook(); });
}

// The model takes the result first, since the widths, the bounds test and the editor's position
// are all read from it. An open editor survives with its typed text when its row and column still
// exist in the new result; otherwise the edit is dropped without a commit.
void DbGrid::setResult(DbResult result) {
  model_.setResult(std::move(result));
  widths_.clear();
  for (int column = 0; column < model_.result().columnCount(); ++column) {
    widths_.push_back(dbGridColumnWidth(model_.result(), column));
  }
  model_.setSelectedRow(options_.selectedRow);
  if (editor_ && (editRow_ >= model_.rowCount() || editColumn_ >= model_.columnCount())) cancelEdit();
  applyWidths();
  placeEditor();
  viewport()->update();
}

void DbGrid::setOptions(DbGridOptions options) {
  options_ = std::move(options);
  model_.setSort(options_.orderBy, options_.ascending);
  model_.setSelectedRow(options_.selectedRow);
  // Losing the right to edit discards an open edit; its text is not handed back.
  if (!options_.editable && editor_) cancelEdit();
}

// The order of the tests matters: a result without columns may also have no rows, and it should
// get the "no result" text. An emptyText from the owner wins in both cases.
QString DbGrid::emptyTextShown() const {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  if (result().columnCount() == 0) return options_.emptyText.value_or(t.text(data_texts::noResult));
  if (result().rowCount() == 0) return options_.emptyText.value_or(t.text(data_texts::emptyTable));
  return {};
}

// The look is split: the style sheet covers the background, text, lines and header, while the
// model supplies the cell font, the NULL colour and the row tints through its roles. A new token
// may have to go to both.
void DbGrid::applyLook() {
  const Vo vo = Vo::of(this);
  model_.setLook(vo.colors.inkMuted, voWithAlpha(vo.colors.accent, 0.08), voWithAlpha(vo.colors.ink, 0.025),
                 vo.type.monoSmall().font());
  // The application's style draws item views in its own greys: the grid takes the tokens.
  setStyleSheet(QStringLiteral("QTableView { background: %1; color: %2; border: none; outline: 0; }"
                               "QTableView::item { padding: 0 6px; border-bottom: 1px solid %3; }"
                               "QHeaderView::section { background: %1; color: %4; border: none;"
                               " border-bottom: 1px solid %5; padding: 0 6px; }"
                               "QTableCornerButton::section { background: %1; border: none; }")
                    .arg(vo.colors.surface.name(), vo.colors.ink.name(),
                         voWithAlpha(vo.colors.line, 0.5).name(QColor::HexArgb), vo.colors.inkMuted.name(),
                         vo.colors.line.name()));
  horizontalHeader()->setFont(vo.type.smallStrong().font());
}

// The grid is at least as wide as the view: the last column takes what is left over.
void DbGrid::applyWidths() {
  if (widths_.empty()) return;
  const double total = std::accumulate(widths_.begin(), widths_.end(), 0.0);
  // Measured widths of 100 and 150 in a viewport of 400 leave 150 spare, so the last column
  // becomes 300. In a viewport of 200 the spare is clamped to 0 and the grid scrolls sideways.
  // widths_ itself keeps the measured values, so repeated resizing does not add up.
  const double spare = std::max(0.0, double(viewport()->width()) - total);
  for (std::size_t i = 0; i < widths_.size(); ++i) {
    const double extra = i + 1 == widths_.size() ? spare : 0.0;
    horizontalHeader()->resizeSection(int(i), int(std::lround(widths_[i] + extra)));
  }
}

void DbGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  applyWidths();
  placeEditor();
}

void DbGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // Setting the style sheet in applyLook itself causes a StyleChange, so answering that event with
  // applyLook would make it call itself again.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) return;
  if (event->type() == QEvent::FontChange) applyLook();
}

void DbGrid::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  const QString empty = emptyTextShown();
  if (empty.isEmpty()) return;
  QPainter painter(viewport());
  const Vo vo = Vo::of(this);
  painter.setFont(vo.type.bodyMuted().font());
  painter.setPen(vo.colors.inkMuted);
  painter.drawText(viewport()->rect(), Qt::AlignCenter, empty);
}

void DbGrid::mousePressEvent(QMouseEvent* event) {
  // The commit comes before the lookup of the clicked cell, because the owner's callback may
  // change the result and with it what lies under the pointer.
  if (editor_) commit();  // a click outside the cell editor submits it
  const QModelIndex at = indexAt(event->pos());
  if (event->button() == Qt::LeftButton && at.isValid() && options_.onSelect) {
    // A click on the selected row reports no row, which lets the owner clear the selection. The
    // grid's own selectedRow changes only when new options arrive.
    options_.onSelect(options_.selectedRow == at.row() ? std::nullopt : std::optional<int>(at.row()));
  }
  QTableView::mousePressEvent(event);
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  if (at.isValid()) startEdit(at.row(), at.column());
}

void DbGrid::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex at = indexAt(event->pos());
  if (at.isValid() && options_.onRowMenu) options_.onRowMenu(at.row(), event->globalPos());
}

// Does nothing unless the owner both allows editing and supplies onEdit, or when the cell is out
// of range. An edit already open is cancelled, not committed. The editor is a child of the
// viewport, so the rectangle from visualRect fits it without conversion.
void DbGrid::startEdit(int row, int column) {
  if (!options_.editable || !options_.onEdit) return;
  if (row < 0 || row >= model_.rowCount() || column < 0 || column >= model_.columnCount()) return;
  if (editor_) cancelEdit();
  editRow_ = row;
  editColumn_ = column;
  auto* editor = new QLineEdit(viewport());
  editor->setObjectName(QStringLiteral("db-cell-editor"));
  editor->setFrame(false);
  const Vo vo = Vo::of(this);
  editor->setFont(vo.type.monoSmall().font());
  editor->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; background: %2; color: %3; }")
                            .arg(vo.colors.accent.name(), vo.colors.raised.name(), vo.colors.ink.name()));
  editor->setText(dbCellPlain(model_.result(), row, column).value_or(QString()));
  editor->installEventFilter(this);
  editor_ = editor;
  placeEditor();
  editor->show();
  // After this event: focus the editor with its whole text selected.
  QTimer::singleShot(0, editor, [editor] {
    editor->setFocus();
    editor->selectAll();
  });
}

void DbGrid::placeEditor() {
  if (!editor_) return;
  editor_->setGeometry(visualRect(model_.index(editRow_, editColumn_)));
}

void DbGrid::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  placeEditor();
}

// The order matters: editor_ is cleared and the event filter removed before hide(), because hiding
// a focused editor sends FocusOut, which would otherwise schedule a commit. Deletion is deferred
// since this can run inside the editor's own key event.
void DbGrid::cancelEdit() {
  if (!editor_) return;
  QLineEdit* editor = editor_;
  editor_ = nullptr;
  editor->removeEventFilter(this);
  editor->hide();
  editor->deleteLater();
  editRow_ = editColumn_ = -1;
  setFocus();
}

// Copies the position and text first, because cancelEdit resets them. The comparison uses the same
// plain form that filled the editor, and NULL equals only NULL: Shift+Delete on a NULL cell calls
// nothing, while on an empty string it does.
void DbGrid::commit(bool asNull) {
  if (!editor_) return;
  const int row = editRow_;
  const int column = editColumn_;
  const std::optional<QString> next = asNull ? std::nullopt : std::optional<QString>(editor_->text());
  cancelEdit();
  if (row >= model_.rowCount() || column >= model_.columnCount()) return;
  const std::optional<QString> before = dbCellPlain(model_.result(), row, column);
  if (next == before) return;
  if (options_.onEdit) ignoringFailure(options_.onEdit(row, model_.result().columns[column], next));
}

// Returning true keeps the handled keys from the line edit. The commit after a loss of focus waits
// for the event loop; if the edit has ended by then, commit finds no editor and returns.
bool DbGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        commit();
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        cancelEdit();
        return true;
      }
      if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ShiftModifier)) {
        commit(true);
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      // Focus leaving for another window (a menu, a dialog) ends the edit as a click would.
      QTimer::singleShot(0, this, [this] { commit(); });
    }
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace quorindal
