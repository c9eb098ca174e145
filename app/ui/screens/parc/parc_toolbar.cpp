/*
 * Puts a filter field, a summary or the selection's controls, and action buttons in a bar that
 * rearranges itself by width and selection. Typing in the field or clearing it updates its clear
 * button and placeholder, then calls the section's callback; text set from code only updates them.
 * The toolbar makes its own controls once, and arrange() then decides which are visible and where
 * the leading control sits. The constructor, a changed selection count and a resize that alters
 * the outcome lead there. compact_ and leadingAbove_ keep the last outcome, which resizeEvent()
 * compares with the new width.
 */
#include "ui/screens/parc/parc_toolbar.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/parc/parc_icons.h"
#include "ui/screens/parc/parc_metrics.h"
#include "ui/screens/parc/parc_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {

// --- SearchField

SearchField::SearchField(std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  setObjectName(QStringLiteral("parc-search"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  // The one-pixel margins above and below keep the children off the border that paintEvent()
  // draws.
  row->setContentsMargins(parc::kSearchLeft, 1, parc::kSearchRight, 1);
  row->setSpacing(0);
  auto* icon =
      new VoIconView(parcIcon(ParcIcon::filter), parc::kSearchIcon, [](const Vo& vo) { return vo.colors.inkMuted; });
  row->addWidget(icon);
  row->addSpacing(parc::kSearchIconGap);
  editor_ = new QLineEdit;
  editor_->setObjectName(QStringLiteral("parc-search-input"));
  editor_->setFrame(false);
  editor_->setAutoFillBackground(false);
  voBindStockText(editor_, [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.colors.ink); });
  row->addWidget(editor_, 1);
  // The input holds only part of the field (the word "Filter" takes the rest while it is empty):
  // a click anywhere on the field puts the caret in it.
  setFocusProxy(editor_);
  setFocusPolicy(Qt::ClickFocus);
  placeholder_ = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.colors.inkMuted); });
  // Clicks on the label pass through to the field, whose focus proxy then puts the caret in the
  // input.
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(placeholder_, 1);
  clear_ = new VoIconButton(VoGlyph::close, QString(), [this] {
    editor_->clear();  // emits no textEdited: the empty text is reported once, below
    refresh();
    if (onChanged_) onChanged_(QString());
  });
  clear_->setObjectName(QStringLiteral("parc-search-clear"));
  clear_->setSide(parc::kSearchClearSide);
  clear_->setIconSize(parc::kSearchClearIcon);
  row->addWidget(clear_);
  connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
    refresh();
    if (onChanged_) onChanged_(text);
  });
  followLanguage(this, [this](const AppLocalizations& t) {
    clear_->setTip(t.text(parc_texts::clear));
    placeholder_->setText(t.text(parc_texts::filter));
  });
  voWatch(this, [this] {
    const Vo vo = Vo::of(this);
    setFixedHeight(parc::searchFieldHeight(vo));
    update();
  });
  refresh();
}

QString SearchField::text() const { return editor_->text(); }

// QLineEdit::setText emits no textEdited, so onChanged_ is not called here and refresh() has to be
// called by hand.
void SearchField::setText(const QString& text) {
  editor_->setText(text);
  refresh();
}

// Asks isHidden() rather than isVisible(), so the answer also holds before the window is on
// screen.
bool SearchField::showsPlaceholder() const { return !placeholder_->isHidden(); }

QSize SearchField::sizeHint() const { return {ParcToolbar::kSearchWidth, parc::searchFieldHeight(Vo::of(this))}; }

void SearchField::refresh() {
  const bool empty = editor_->text().isEmpty();
  clear_->setVisible(!empty);
  placeholder_->setVisible(empty);
  // Input and label share the width in two halves; without the label the input takes it all.
  if (auto* row = qobject_cast<QHBoxLayout*>(layout())) row->setStretchFactor(editor_, 1);
}

void SearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Vo vo = Vo::of(this);
  painter.setPen(QPen(editor_->hasFocus() ? vo.colors.accent : vo.colors.line, 1));
  painter.setBrush(vo.colors.surface);
  // A one-pixel pen is centred on its path, so the path runs half a pixel inside: at a width of
  // 240 it goes from 0.5 to 239.5 and the stroke covers exactly 0 to 240.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), parc::kSearchRadius, parc::kSearchRadius);
}

// --- ParcToolbar

ParcToolbar::ParcToolbar(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("parc-toolbar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(parc::kToolbarSide, parc::kToolbarTop, parc::kToolbarSide, parc::kToolbarBottom);
  column_->setSpacing(parc::kToolbarGap);
  row_ = new QHBoxLayout;
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  column_->addLayout(row_);
  if (options_.leading) {
    row_->addWidget(options_.leading);
    // Kept as a member because arrange() closes this gap when the leading control moves to its own
    // row.
    leadingGap_ = new QSpacerItem(parc::kToolbarGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row_->addItem(leadingGap_);
  }
  search_ = new SearchField(options_.onQuery);
  row_->addWidget(search_);
  row_->addSpacing(parc::kToolbarSearchGap);

  selection_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallStrong(); });
  selection_->setObjectName(QStringLiteral("parc-selection-count"));
  row_->addWidget(selection_);
  row_->addSpacing(parc::kToolbarGap);
  // Without a delete callback there is no button and deleteSelection_ stays null, hence the test
  // before each use of it.
  if (options_.onDeleteSelection) {
    deleteSelection_ = new VoButton(QString(), options_.onDeleteSelection, VoButtonVariant::danger);
    deleteSelection_->setObjectName(QStringLiteral("parc-delete-selection"));
    row_->addWidget(deleteSelection_);
    row_->addSpacing(parc::kToolbarSelectionGap);
  }
  deselect_ = new VoButton(QString(), options_.onClearSelection, VoButtonVariant::ghost);
  deselect_->setObjectName(QStringLiteral("parc-deselect"));
  row_->addWidget(deselect_);

  summary_ = new VoText(options_.summary, [](const Vo& vo) { return vo.type.smallMuted(); });
  summary_->setObjectName(QStringLiteral("parc-summary"));
  // Ignored takes the text's own width out of the layout's sums, so a long summary gets the
  // leftover space and cannot force the toolbar wider.
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row_->addWidget(summary_, 1);
  push_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
  row_->addItem(push_);

  bool first = true;
  for (QWidget* control : options_.extraActions + options_.actions) {
    // The gap goes before each control but the first, so none is left over at the right edge.
    if (!first) row_->addSpacing(parc::kToolbarGap);
    first = false;
    row_->addWidget(control);
  }
  followLanguage(this, [this](const AppLocalizations& t) {
    if (deleteSelection_) deleteSelection_->setLabel(t.text(parc_texts::delete_));
    deselect_->setLabel(t.text(parc_texts::deselect));
    // The count's text depends on both the language and the number, so it is composed again here
    // from the stored count.
    selection_->setText(t.count(parc_texts::selected, options_.selectionCount));
  });
  voWatch(this, [this] {
    const bool small = !Vo::of(this).touch();
    if (deleteSelection_) deleteSelection_->setSmall(small);
    deselect_->setSmall(small);
  });
  arrange();
}

// The text is updated even while the summary is hidden, so arrange() can simply show it again.
void ParcToolbar::setSummary(const QString& summary) {
  options_.summary = summary;
  summary_->setText(summary);
}

// The count is stored before arrange() runs, because arrange() reads it to choose between the
// summary and the selection's controls.
void ParcToolbar::setSelectionCount(int count) {
  if (options_.selectionCount == count && arranged_) return;
  options_.selectionCount = count;
  selection_->setText(AppLocalizations::inEffect(this).count(parc_texts::selected, count));
  arrange();
}

QList<QWidget*> ParcToolbar::shownTrailing() const {
  QList<QWidget*> shown;
  for (QWidget* control : options_.extraActions + options_.actions) {
    // isHidden() reflects what arrange() set, even while the toolbar itself is not on screen yet.
    if (!control->isHidden()) shown << control;
  }
  return shown;
}

void ParcToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Most resizes change neither outcome and skip the work. leadingGoesAbove() relies on compact_,
  // which the first test has just found to match the new width.
  if (compact_ != (width() < kCompactBelow) || leadingAbove_ != leadingGoesAbove()) arrange();
}

int ParcToolbar::leadingWidth() const {
  // A minimum width set on the control can exceed its size hint, so the larger of the two counts.
  return options_.leading ? std::max(options_.leading->sizeHint().width(), options_.leading->minimumWidth()) : 0;
}

// The field at its least and what stays beside it when compact.
int ParcToolbar::compactRowWidth() const {
  int needed = kSearchMinWidth + parc::kToolbarSearchGap;
  for (QWidget* control : options_.extraActions) needed += control->sizeHint().width() + parc::kToolbarGap;
  // Only the last action counts, since arrange() hides the others when compact.
  if (!options_.actions.isEmpty()) needed += options_.actions.last()->sizeHint().width();
  return needed;
}

bool ParcToolbar::leadingGoesAbove() const {
  // compact_ must already be right for the current width; a toolbar that is not compact keeps the
  // control beside the field.
  if (!options_.leading || !compact_) return false;
  const QMargins margins = column_->contentsMargins();
  // If the sum comes to 400, a width of 399 sends the control above and a width of 400 keeps it in
  // the row.
  return margins.left() + leadingWidth() + parc::kToolbarGap + compactRowWidth() + margins.right() > width();
}

// No wider than the arrangement with the leading control above asks: the toolbar may be given
// less than the row beside it needs, and then puts the control above.
QSize ParcToolbar::minimumSizeHint() const {
  QSize least = QWidget::minimumSizeHint();
  if (options_.leading && !leadingAbove_) {
    const QMargins margins = column_->contentsMargins();
    // Stacked, the wider of the two rows decides, not their sum. The outer minimum only ever
    // lowers the layout's own figure.
    least.setWidth(
        std::min(least.width(), margins.left() + std::max(leadingWidth(), compactRowWidth()) + margins.right()));
  }
  return least;
}

void ParcToolbar::arrange() {
  arranged_ = true;
  // Set first, as the steps below and leadingGoesAbove() read it: a width of 639 is compact, 640
  // is not.
  compact_ = width() < kCompactBelow;
  // One selected row still shows the summary; the count and its buttons appear from two.
  const bool selecting = options_.selectionCount >= 2;
  if (compact_) {
    // setFixedWidth() in the other branch sets both minimum and maximum, so both must be loosened
    // before the field can stretch.
    search_->setMinimumWidth(0);
    search_->setMaximumWidth(QWIDGETSIZE_MAX);
    search_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_->setStretchFactor(search_, 1);
  } else {
    search_->setFixedWidth(kSearchWidth);
    row_->setStretchFactor(search_, 0);
  }
  selection_->setVisible(selecting);
  if (deleteSelection_) deleteSelection_->setVisible(selecting);
  deselect_->setVisible(selecting);
  summary_->setVisible(!selecting && !compact_);
  // The summary fills the middle when shown; otherwise the spacer pushes the actions right.
  push_->changeSize(0, 0, compact_ || summary_->isVisible() ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                    QSizePolicy::Minimum);
  // Visibility is decided here: an extra action hidden elsewhere is shown again by the next
  // arrangement.
  for (QWidget* control : options_.extraActions) control->setVisible(true);
  for (int i = 0; i < options_.actions.size(); ++i) {
    // With three actions, compact leaves only index 2 visible.
    options_.actions.at(i)->setVisible(!compact_ || i == options_.actions.size() - 1);
  }
  if (QWidget* leading = options_.leading) {
    // Where the field would be left too little room beside it, the leading control has a row of
    // its own above: beside it the two overlapped.
    row_->removeWidget(leading);
    // Removing a widget from a layout that does not hold it does nothing, so the control's old
    // place need not be known.
    column_->removeWidget(leading);
    leadingAbove_ = leadingGoesAbove();
    if (leadingAbove_) {
      column_->insertWidget(0, leading, 0, Qt::AlignLeft);
    } else {
      row_->insertWidget(0, leading);
    }
    // In a row of its own the control needs no gap beside it; left open, the gap would indent the
    // search field.
    leadingGap_->changeSize(leadingAbove_ ? 0 : parc::kToolbarGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  }
  // Changing a spacer's size does not tell its layout, so the cached sizes are dropped by hand.
  row_->invalidate();
  column_->invalidate();
}

void ParcToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Vo vo = Vo::of(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

}  // namespace quorindal
