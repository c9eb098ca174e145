/*
 * Builds the widgets of the computed, accessibility, listener and variables tabs. The
 * accessibility and listener tabs are filled once, in their constructors, from the details they
 * are given. The computed tab keeps a filtered row list and one current row, which painting,
 * clicks and key handling share; each change of details or filter goes through its refresh. The
 * variables tab listens to its model's notifiers and rebuilds its row widgets on each change,
 * while edits wait for a dialog and then go through the model. Since the view can disappear during
 * such a wait, the coroutines check a lifetime guard before they go on.
 */
#include "ui/screens/browser/browser_detail_views.h"

#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_color_dialog.h"
#include "ui/screens/browser/browser_css_color.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_dialogs.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/web_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorindal {
namespace {

using namespace devtools_texts;

// Used both as the height given to the row list and to work out the Page Up and Page Down step, so
// the two stay in agreement.
constexpr int kComputedRow = 22;
constexpr int kComputedName = 190;
constexpr int kComputedSwatch = 10;
constexpr int kListenerType = 160;
constexpr int kA11yKey = 112;
constexpr int kScopeWidth = 210;
constexpr int kRowSide = 10;
constexpr int kVariableSwatch = 12;

VoTextStyle muted(const Vo& vo) { return vo.type.smallMuted(); }
VoTextStyle bodyMuted(const Vo& vo) { return vo.type.bodyMuted(); }

VoText* note(const QString& s, const QString& name, QWidget* parent) {
  auto* text = voWrapping(new VoText(s, bodyMuted, parent));
  text->setObjectName(name);
  return text;
}

void paintSwatch(QPainter& painter, const QRectF& box, const QColor& color, const Vo& vo) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(color);
  // Moving the edges in by half a pixel centres the one-pixel outline on whole pixels, which keeps
  // it crisp and inside the box.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter.restore();
}

// One custom property: name, swatch, value and where it is declared; a click edits it.
class VariableRow : public VoInteractive {
 public:
  VariableRow(CssVariable variable, std::function<void()> onTap, QWidget* parent)
      : VoInteractive(parent), v_(std::move(variable)), colour_(parseCssColor(v_.value)) {
    // The name of the variable is part of the object name because buildRows() finds the focused
    // row again by it.
    setObjectName(QStringLiteral("devtools-var-") + v_.name);
    setFocusRingRadius(4);
    setOnTap(std::move(onTap));
    setSemanticLabel(v_.name + QStringLiteral(": ") + v_.value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(vo().type.monoSmall().lineHeightPx())) + 10);
  }
  const CssVariable& variable() const { return v_; }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo v = vo();
    if (state.hovered) painter.fillRect(rect(), voWithAlpha(v.colors.ink, 0.05));
    // The same columns on every row, whatever each one's texts: the values line up.
    const int scopeWidth = width() / 6;
    // At a width of 600 the scope column gets 100, leaving 492: 218 for the name and 274 for the
    // value. The value column then ends at 496, just where the scope column starts.
    const int free = std::max(0, width() - 2 * 4 - scopeWidth);
    const int nameWidth = free * 4 / 9;
    const auto cell = [&](int x, int w, const QString& s, const VoTextStyle& style, Qt::Alignment align) {
      painter.setFont(style.font());
      painter.setPen(style.color);
      painter.drawText(QRect(x, 0, w, height()), align | Qt::AlignVCenter,
                       QFontMetrics(style.font()).elidedText(s, Qt::ElideRight, w));
    };
    int x = 4;
    cell(x, nameWidth - 6, v_.name, v.type.mono(12, v.colors.ink, 500), Qt::AlignLeft);
    x += nameWidth;
    int valueWidth = free - nameWidth;
    // Only values that parse as a colour get a swatch. It takes 18 pixels, its 12 and a gap of 6,
    // out of the value column, so the scope column does not move.
    if (colour_) {
      paintSwatch(painter, QRectF(x, (height() - kVariableSwatch) / 2.0, kVariableSwatch, kVariableSwatch), *colour_,
                  v);
      x += kVariableSwatch + 6;
      valueWidth -= kVariableSwatch + 6;
    }
    cell(x, valueWidth - 6, v_.value, v.type.monoSmall().withColor(v.colors.ink), Qt::AlignLeft);
    cell(width() - 4 - scopeWidth, scopeWidth, v_.scope, v.type.smallMuted(), Qt::AlignRight);
  }

 private:
  CssVariable v_;
  std::optional<QColor> colour_;
};

}  // namespace

// ---- Computed ----

BrowserComputedView::BrowserComputedView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("devtools-computed-view"));
  const AppLocalizations& t = AppLocalizations::of(this);
  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.hint = t.text(filterComputed);
  options.onChanged = [this](const QString& text) {
    filterText_ = text;
    // The old index would point at an unrelated row of the new result, so the selection goes back
    // to the top.
    current_ = 0;
    refresh();
  };
  filter_ = new VoTextField(options, this);
  filter_->setObjectName(QStringLiteral("devtools-computed-filter"));
  count_ = new VoText(QString(), muted, this);
  count_->setObjectName(QStringLiteral("devtools-computed-count"));
  list_ = new BrowserRowList(kComputedRow, this);
  list_->setObjectName(QStringLiteral("devtools-computed"));
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  // The list's keys are handled in eventFilter() of this view, which holds the current row and the
  // rows to copy.
  list_->installEventFilter(this);
  BrowserRowList::Rows rows;
  rows.count = [this] { return int(rows_.size()); };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool hovered) {
    // The current row borrows the hover look, but only while the list has the focus; otherwise a
    // row would seem selected while the user types in the filter.
    paintRow(painter, rect, row, hovered || (row == current_ && list_->hasFocus()));
  };
  rows.press = [this](int row, QPoint, QSize) {
    current_ = row;
    copyRow(row);
  };
  list_->setRows(rows);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(kRowSide, 6, kRowSide, 6);
  bar->setSpacing(8);
  bar->addWidget(filter_, 1);
  bar->addWidget(count_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addWidget(list_, 1);
  // Down from the filter goes to the rows, as in a search field's suggestions.
  if (QWidget* editor = filter_->editor()) editor->installEventFilter(this);
  // Palettes hold fixed colours, not references to the theme, so the same function runs once now
  // and is handed to voWatch to be applied again.
  const auto look = [this] {
    QPalette palette = list_->viewport()->palette();
    palette.setColor(QPalette::Window, Vo::of(this).colors.surface);
    palette.setColor(QPalette::Base, Vo::of(this).colors.surface);
    list_->viewport()->setPalette(palette);
    setAutoFillBackground(true);
    QPalette own = this->palette();
    own.setColor(QPalette::Window, Vo::of(this).colors.surface);
    setPalette(own);
  };
  look();
  voWatch(this, look);
  // This comes last because it needs both the counter and the list to exist.
  refresh();
}

void BrowserComputedView::setDetails(ElementDetailsPtr details) {
  details_ = std::move(details);
  refresh();
}

void BrowserComputedView::refresh() {
  rows_ = details_ ? computedRows(details_->computed, filterText_) : TextPairs{};
  // Keeps the index valid when the rows shrink: 7 with three rows left becomes 2. With no rows it
  // is 0, which is not a valid row, so users of current_ still have to check the range.
  current_ = std::clamp(current_, 0, std::max(0, int(rows_.size()) - 1));
  count_->setText(QString::number(rows_.size()));
  list_->refresh();
}

void BrowserComputedView::copyRow(int row) {
  // Enter on an empty list arrives here with row 0, and this check stops it.
  if (row < 0 || row >= rows_.size()) return;
  devToolsCopy(this, computedCopyText(rows_[row]));
}

// Serves two watched objects: the filter's editor, where only Down is taken, and the list, which
// gets full keyboard navigation. Returning true consumes the key; what is not handled goes on to
// the base class.
bool BrowserComputedView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched != list_) {
    // With no rows the focus stays in the filter, since there is nothing to move to.
    if (key->key() == Qt::Key_Down && !rows_.isEmpty()) {
      list_->setFocus(Qt::TabFocusReason);
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  const int last = int(rows_.size()) - 1;
  // One row less than fits, so a row of context remains after a jump: a viewport 220 high holds 10
  // rows and moves by 9. In a very low viewport the step is still 1.
  const int page = std::max(1, list_->viewport()->height() / kComputedRow - 1);
  int next = current_;
  if (key->matches(QKeySequence::Copy) || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
      key->key() == Qt::Key_Space) {
    copyRow(current_);
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Up:
      // Up on the first row returns to the filter, the reverse of Down there. The repaint clears
      // the row's highlight, which depends on the list having the focus.
      if (current_ == 0) {
        filter_->setFocus();
        if (QWidget* editor = filter_->editor()) editor->setFocus(Qt::BacktabFocusReason);
        list_->viewport()->update();
        return true;
      }
      next = current_ - 1;
      break;
    case Qt::Key_Down:
      next = current_ + 1;
      break;
    case Qt::Key_PageUp:
      next = current_ - page;
      break;
    case Qt::Key_PageDown:
      next = current_ + page;
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = last;
      break;
    default:
      return QWidget::eventFilter(watched, event);
  }
  // The steps above may overshoot; Page Up from row 3 by 9 gives -6, which becomes 0 here.
  current_ = std::clamp(next, 0, std::max(0, last));
  // Keep the current row in view.
  const QRect rect = list_->rowRect(current_);
  // The row's rectangle is measured against the viewport, so a negative top is the distance to
  // scroll back. Downwards, QRect::bottom() is the last pixel inside: a bottom of 231 in a
  // viewport 220 high scrolls by 12, which puts it at 219, the last visible pixel.
  QScrollBar* bar = list_->verticalScrollBar();
  if (rect.top() < 0)
    bar->setValue(bar->value() + rect.top());
  else if (rect.bottom() > list_->viewport()->height())
    bar->setValue(bar->value() + rect.bottom() - list_->viewport()->height() + 1);
  list_->viewport()->update();
  return true;
}

void BrowserComputedView::paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) {
  if (row >= rows_.size()) return;
  const Vo vo = Vo::of(this);
  const auto& [name, value] = rows_[row];
  if (hovered) painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.05));
  const QFont mono = vo.type.monoSmall().font();
  const QFontMetrics metrics(mono);
  painter.setFont(mono);
  int x = rect.left() + kRowSide;
  painter.setPen(vo.colors.ink);
  painter.drawText(QRect(x, rect.top(), kComputedName - 8, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(name, Qt::ElideRight, kComputedName - 8));
  // The value starts at a fixed offset, whatever the length of the name, so the values line up;
  // the name was cut 8 pixels short of it to leave a gap.
  x += kComputedName;
  if (const std::optional<QColor> colour = parseCssColor(value)) {
    paintSwatch(painter,
                QRectF(x, rect.top() + (rect.height() - kComputedSwatch) / 2.0, kComputedSwatch, kComputedSwatch),
                *colour, vo);
    x += kComputedSwatch + 6;
  }
  // In a narrow view the name column and swatch can use up the whole row, and the width must not
  // turn negative.
  const int width = std::max(0, rect.right() - kRowSide - x);
  painter.setPen(vo.colors.inkMuted);
  painter.drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(value, Qt::ElideRight, width));
}

// ---- Accessibility ----

BrowserA11yView::BrowserA11yView(ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-a11y"), parent) {
  // Without a selected element the tab stays blank; the "nothing here" note is for an element that
  // has no facts.
  if (!details) return;
  const AppLocalizations& t = AppLocalizations::of(this);
  const A11yFacts facts = a11yFacts(details->a11y);
  if (!facts.warning.isEmpty()) {
    auto* banner =
        new VoBanner(facts.warning, VoIcon(VoGlyph::warning), std::nullopt, {}, VoBannerTone::warn, widget());
    banner->setObjectName(QStringLiteral("devtools-a11y-warning"));
    column()->addWidget(banner);
  }
  for (const auto& [key, value] : facts.lines) {
    auto* line = new QWidget(widget());
    line->setObjectName(QStringLiteral("devtools-a11y-") + key);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new VoText(
        key, [](const Vo& vo) { return vo.type.label().withColor(vo.colors.inkMuted); }, line);
    label->setFixedWidth(kA11yKey);
    row->addWidget(label);
    // Selectable, so a name or a ratio can be copied; the page's text stays plain.
    auto* shown = new QLineEdit(value, line);
    shown->setObjectName(QStringLiteral("devtools-a11y-value"));
    shown->setReadOnly(true);
    shown->setFrame(false);
    // A line edit scrolls to its cursor, which starts at the end of the text; moving it to the
    // front shows the beginning of a long value.
    shown->setCursorPosition(0);
    voBindStockText(shown, [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.ink); });
    row->addWidget(shown, 1);
    column()->addWidget(line);
  }
  if (facts.lines.isEmpty() && facts.warning.isEmpty())
    column()->addWidget(note(t.text(nothingHere), QStringLiteral("devtools-a11y-none"), widget()));
}

// ---- Listeners ----

BrowserListenersView::BrowserListenersView(ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-listeners"), parent) {
  if (!details) return;
  const AppLocalizations& t = AppLocalizations::of(this);
  for (const EventListenerInfo& listener : details->listeners) {
    auto* line = new QWidget(widget());
    line->setObjectName(QStringLiteral("devtools-listener-") + listener.type);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* type = new VoText(
        listener.type, [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.ink); }, line);
    // The fixed width makes the source badges start at the same place on each line.
    type->setFixedWidth(kListenerType);
    row->addWidget(type);
    row->addWidget(new VoBadge(listener.source, false, line));
    row->addStretch(1);
    column()->addWidget(line);
  }
  if (details->listeners.isEmpty())
    column()->addWidget(note(t.text(noListeners), QStringLiteral("devtools-listeners-none"), widget()));
}

// ---- Variables ----

BrowserVariablesView::BrowserVariablesView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent)
    : BrowserDetailsList(QStringLiteral("devtools-variables"), parent),
      page_(std::move(page)),
      model_(page_->inspector(), std::move(details)) {
  // By now page_ has to be set, because model_ is built from the page's inspector and keeps only a
  // reference to it. The page must therefore outlive the model.
  const AppLocalizations& t = AppLocalizations::of(this);
  QWidget* body = widget();
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* scope = new VoSegmented<bool>(
      {false, true}, model_.pageScope.value(), {t.text(scopeElement), t.text(scopePage)},
      [this](const bool& page) { model_.pageScope.set(page); }, body);
  scope->setObjectName(QStringLiteral("devtools-var-scope"));
  // Longer translated labels may need more than the 210 pixels, and then the control's own size
  // hint wins.
  scope->setFixedWidth(std::max(kScopeWidth, scope->sizeHint().width()));
  scope_ = scope;
  head->addWidget(scope);
  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.hint = t.text(devtools_texts::filter);
  options.onChanged = [this](const QString& text) { model_.filter.set(text); };
  auto* filter = new VoTextField(options, body);
  filter->setObjectName(QStringLiteral("devtools-var-filter"));
  head->addWidget(filter, 1);
  auto* plus = new VoIconButton(
      VoGlyph::plus, t.text(addDeclaration), [this] { add(); }, body);
  plus->setObjectName(QStringLiteral("devtools-var-add"));
  head->addWidget(plus);
  column()->addLayout(head);
  column()->addWidget(voWrapping(new VoText(t.text(variablesNote), muted, body)));
  rows_ = new QWidget(body);
  rows_->setObjectName(QStringLiteral("devtools-var-rows"));
  auto* lines = new QVBoxLayout(rows_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  column()->addWidget(rows_);
  // The control writes the scope into the model, and this brings it back, so the segment also
  // follows a change made elsewhere.
  connect(&model_.pageScope, &NotifierSignals::changed, this, [this, scope] {
    scope->setValue(model_.pageScope.value());
    buildRows();
  });
  connect(&model_.filter, &NotifierSignals::changed, this, [this] { buildRows(); });
  connect(&model_.pageVariables, &NotifierSignals::changed, this, [this] { buildRows(); });
  // Runs after scope_ and rows_ are made, because it uses both. It enables the right segments for
  // the first details and builds the first rows.
  setDetails(model_.details());
  // Not waited for: the rows are rebuilt when the page's answer changes pageVariables.
  model_.load();
}

void BrowserVariablesView::setDetails(ElementDetailsPtr details) {
  model_.setDetails(std::move(details));
  // Without an element its segment cannot be chosen; the page segment remains available.
  scope_->setSegmentsEnabled(QList<bool>{bool(model_.details()), true});
  buildRows();
}

void BrowserVariablesView::buildRows() {
  // The row under the keyboard comes back focused after the rebuild.
  QString focused;
  // Only a focus inside the rows is remembered, so a rebuild caused by typing in the filter does
  // not pull the focus away.
  if (QWidget* focus = QApplication::focusWidget(); focus && rows_->isAncestorOf(focus)) focused = focus->objectName();
  auto* lines = static_cast<QVBoxLayout*>(rows_->layout());
  while (QLayoutItem* item = lines->takeAt(0)) delete item;
  // Deleting a layout item leaves its widget alive, so the widgets are removed separately.
  // deleteLater() waits for the event loop, and hiding them at once keeps old rows from showing
  // among the new ones.
  for (QWidget* w : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    w->hide();
    w->deleteLater();
  }
  const QList<CssVariable> shown = model_.shown();
  if (shown.isEmpty()) {
    auto* none = new VoText(AppLocalizations::of(this).text(nothingHere), bodyMuted, rows_);
    none->setObjectName(QStringLiteral("devtools-var-none"));
    none->setAlignment(Qt::AlignCenter);
    lines->addWidget(none);
    return;
  }
  for (const CssVariable& v : shown) {
    // The tap handler holds its own copy of the variable, since the list it came from ends with
    // this function.
    auto* row = new VariableRow(
        v, [this, v] { edit(v); }, rows_);
    lines->addWidget(row);
    if (row->objectName() == focused) row->setFocus(Qt::OtherFocusReason);
  }
}

// Takes the variable by value, so that name and value last in the coroutine across the waits even
// when a rebuild deletes the row that started it.
QCoro::Task<void> BrowserVariablesView::edit(CssVariable variable) {
  const LifetimeGuard guard = life_.guard();
  // A QPointer turns null if the window is destroyed, where a plain pointer would dangle.
  const QPointer<QWidget> context(window());
  if (parseCssColor(variable.value)) {
    // Colours are tried live; dismissing puts the value from before back.
    const auto live = [this, guard, name = variable.name](const QString& css) {
      // The last argument skips the reload, so trying colours does not read the page's list again
      // at every step. The guard is checked because the dialog may call this after the view is
      // gone.
      if (!guard.gone()) model_.set(name, css, false);
    };
    QCoro::Task<std::optional<QString>> asking = showColorDialog(context, variable.value, live);
    const std::optional<QString> chosen = co_await std::move(asking);
    if (guard.gone()) co_return;
    // Both outcomes end in one write that also reloads the list. If "#ff0000" was open and
    // "#00ff00" tried, dismissing writes "#ff0000" again.
    QCoro::Task<void> setting = model_.set(variable.name, chosen.value_or(variable.value));
    co_await std::move(setting);
    co_return;
  }
  const AppLocalizations& t = AppLocalizations::of(this);
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking =
      showNameValueDialog(context, NameValueRequest{QStringLiteral("devtools-var"), variable.name,
                                                    t.text(propertyLabel), variable.value, t.text(valueLabel)});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  if (guard.gone()) co_return;
  if (answer) {
    // Only the value is taken from the answer; the variable keeps the name it was opened with.
    QCoro::Task<void> setting = model_.set(variable.name, answer->second);
    co_await std::move(setting);
    co_return;
  }
  // A dismissed dialog changes nothing, but the page's list is still read again.
  QCoro::Task<void> loading = model_.load();
  co_await std::move(loading);
}

QCoro::Task<void> BrowserVariablesView::add() {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = AppLocalizations::of(this);
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking = showNameValueDialog(
      QPointer<QWidget>(window()), NameValueRequest{QStringLiteral("devtools-var"), std::nullopt, t.text(propertyLabel),
                                                    std::nullopt, t.text(valueLabel)});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  if (guard.gone() || !answer) co_return;
  // Goes through add() rather than set(), because a typed name may lack the leading dashes. The
  // reload that follows brings the new variable into the page's list.
  QCoro::Task<void> adding = model_.add(answer->first, answer->second);
  co_await std::move(adding);
}

}  // namespace quorindal
