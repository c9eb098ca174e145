/*
 * Paints a page's console entries as rows and passes the input line to ConsoleModel. The filter
 * controls write to the model and call refresh, which updates the labels, copies the model's
 * filtered entries into shown_ and then refreshes the list. The list's callbacks index shown_ by
 * row, so the list must be refreshed after shown_ is replaced. watchPage ties the page's notifiers
 * to refresh and has to run again when the page changes.
 */
#include "ui/screens/browser/browser_console.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/web_page.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

QColor inkOf(const VoColors& c, ConsoleLevel level) {
  switch (level) {
    case ConsoleLevel::error:
      return c.danger;
    case ConsoleLevel::warn:
      return c.warning;
    case ConsoleLevel::input:
      return c.inkMuted;
    case ConsoleLevel::result:
      return c.accent;
    default:
      return c.ink;
  }
}

// Errors and warnings get a faint tint; the other levels stay transparent and show the list's own
// background.
QColor fillOf(const VoColors& c, ConsoleLevel level) {
  if (level == ConsoleLevel::error) return voWithAlpha(c.danger, 0.06);
  if (level == ConsoleLevel::warn) return voWithAlpha(c.warning, 0.08);
  return Qt::transparent;
}

// The order must match the ConsoleFilter values given to the segmented control in the constructor.
// A level with three entries gets " 3" after its label, and one with none gets the label alone.
QStringList filterLabels(const AppLocalizations& t, const QList<ConsoleEntry>& entries) {
  const auto counted = [&](const Text& text, ConsoleLevel level) {
    const int n = consoleCount(entries, level);
    return n > 0 ? t.text(text) + QLatin1Char(' ') + QString::number(n) : t.text(text);
  };
  return {t.text(filterAll), counted(filterErrors, ConsoleLevel::error), counted(filterWarnings, ConsoleLevel::warn),
          t.text(filterInfo)};
}

}  // namespace

BrowserConsoleView::BrowserConsoleView(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), model_(std::move(page)) {
  setObjectName(QStringLiteral("devtools-console"));
  const AppLocalizations& t = AppLocalizations::of(this);
  auto* filters = new VoSegmented<ConsoleFilter>(
      {ConsoleFilter::all, ConsoleFilter::errors, ConsoleFilter::warnings, ConsoleFilter::info}, ConsoleFilter::all,
      filterLabels(t, {}),
      [this](const ConsoleFilter& f) {
        model_.filter = f;
        refresh();
      },
      this);
  filters->setObjectName(QStringLiteral("devtools-console-levels"));
  // At least its width, wider when its words need it side by side (counts grow the labels).
  filters->setFixedWidth(std::max(browser::kConsoleFiltersWidth, filters->sizeHint().width()));
  filters_ = filters;
  pin_ = new VoIconButton(browserIcon(BrowserIcon::pin), t.text(preserveLog), [this] {
    // Changes the page's setting and not the button: the notifier leads to refresh, which then
    // sets the pin's active state.
    if (WebPage* p = model_.page()) p->preserveLog.set(!p->preserveLog.value());
  });
  pin_->setObjectName(QStringLiteral("devtools-preserve-log"));
  pin_->setSide(browser::kPinSide);
  pin_->setIconSize(browser::kSmallButtonGlyph);
  count_ = new VoText(QString(), [](const Vo& vo) { return vo.type.caption(); });
  count_->setObjectName(QStringLiteral("devtools-console-count"));
  clear_ = new VoButton(
      t.text(devtools_texts::clear),
      [this] {
        if (WebPage* p = model_.page()) p->clearConsole();
      },
      VoButtonVariant::ghost);
  clear_->setObjectName(QStringLiteral("devtools-console-clear"));
  clear_->setSmall(true);
  bar_ = new DevToolsToolBar(
      {filters},
      [this](const QString& text) {
        model_.text = text;
        refresh();
      },
      browser::kConsoleFilterWidth, {pin_, count_, clear_}, this);

  const int line = Vo::of(this).type.monoSmall().font().pixelSize();
  list_ = new BrowserRowList(line + 2 * browser::kConsoleRowPad, this);
  list_->setObjectName(QStringLiteral("devtools-console-list"));
  list_->viewport()->setCursor(Qt::IBeamCursor);
  BrowserRowList::Rows rows;
  rows.count = [this] { return int(shown_.size()); };
  rows.heightOf = [this](int row, int width) { return rowHeight(row, width); };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool) { paintRow(painter, rect, row); };
  rows.menu = [this](int row, QPoint) {
    // Passes the bare message, without the prefix that paintRow puts in front.
    if (row < shown_.size()) devToolsCopy(this, shown_[row].message);
  };
  list_->setRows(rows);

  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.hint = t.text(consoleHint);
  options.onSubmitted = [this](const QString& text) {
    // When the model does not take the text, it stays in the line for the user to edit.
    if (!model_.submit(text)) return;
    input_->setText(QString());
    input_->editor()->setFocus();
  };
  auto* prompt =
      new VoText(QStringLiteral(">"), [](const Vo& vo) { return vo.type.monoSmall().withColor(vo.colors.accent); });
  options.prefix = prompt;
  input_ = new VoTextField(options, this);
  input_->setObjectName(QStringLiteral("devtools-console-input"));
  // Lets eventFilter see Up and Down before the editor handles them.
  input_->editor()->installEventFilter(this);
  auto* inputRow = new QWidget(this);
  auto* inputLayout = new QVBoxLayout(inputRow);
  inputLayout->setContentsMargins(browser::kBarSide, browser::kBarGap, browser::kBarSide, browser::kBarGap);
  inputLayout->addWidget(input_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar_);
  column->addSpacing(browser::kBarGap);
  column->addWidget(list_, 1);
  column->addSpacing(browser::kBarGap);
  column->addWidget(inputRow);
  // rowHeight and paintRow read the theme afresh on each call, so refreshing the list is enough
  // here.
  voWatch(this, [this] { list_->refresh(); });
  followLanguage(this, [this](const AppLocalizations& tr) {
    pin_->setTip(tr.text(preserveLog));
    clear_->setLabel(tr.text(devtools_texts::clear));
    input_->setHint(tr.text(consoleHint));
    // The filter labels are translated in refresh, so the call is needed for them to change
    // language.
    refresh();
  });
  watchPage();
  refresh();
}

BrowserConsoleView::~BrowserConsoleView() = default;

void BrowserConsoleView::setPage(std::shared_ptr<WebPage> page) {
  // Goes first, because watchPage and refresh both read the page from the model.
  model_.setPage(std::move(page));
  watchPage();
  refresh();
}

void BrowserConsoleView::watchPage() {
  // The connections use pageLinks_ as their context object, so deleting it cuts those to the
  // former page. Without this, a page no longer shown would still trigger refresh. Deleting the
  // initial null pointer does nothing.
  delete pageLinks_;
  pageLinks_ = new QObject(this);
  WebPage* page = model_.page();
  if (!page) return;
  connect(&page->console, &NotifierSignals::changed, pageLinks_, [this] { refresh(); });
  connect(&page->preserveLog, &NotifierSignals::changed, pageLinks_, [this] { refresh(); });
}

void BrowserConsoleView::refresh() {
  const QList<ConsoleEntry> all = model_.page() ? model_.page()->console.value() : QList<ConsoleEntry>{};
  filters_->setLabels(filterLabels(AppLocalizations::of(this), all));
  filters_->setFixedWidth(std::max(browser::kConsoleFiltersWidth, filters_->sizeHint().width()));
  pin_->setActive(model_.page() && model_.page()->preserveLog.value());
  // Counts the page's whole log, whatever the filters hide.
  count_->setText(QString::number(all.size()) + QStringLiteral(" messages"));
  shown_ = model_.shown();
  list_->refresh();
  // The newest entry in view once the rows are laid out.
  QTimer::singleShot(0, list_, [list = list_] { list->scrollToEnd(); });
}

// Measures the text with the font, side margins, wrap mode and prefix that paintRow uses; if the
// two differ, text is cut off or leaves a gap. A message wrapped to three lines of 15 pixels takes
// 45, plus the padding above and below, plus 1 for the separator.
int BrowserConsoleView::rowHeight(int row, int width) const {
  const Vo vo = Vo::of(this);
  const QFontMetrics metrics(vo.type.monoSmall().font());
  const int inner = std::max(1, width - 2 * browser::kConsoleRowSide);
  const ConsoleEntry& entry = shown_[row];
  // The very tall rectangle leaves the height free, so the wrapped text alone decides it.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWrapAnywhere,
                                            consolePrefix(entry.level) + entry.message);
  // An empty text still gets the height of one line.
  return std::max(metrics.height(), bounds.height()) + 2 * browser::kConsoleRowPad + 1;
}

void BrowserConsoleView::paintRow(QPainter& painter, const QRect& rect, int row) const {
  const Vo vo = Vo::of(this);
  const ConsoleEntry& entry = shown_[row];
  painter.fillRect(rect, fillOf(vo.colors, entry.level));
  // QRect::bottom() is the last pixel row inside the rectangle: a row at 100 with height 20 has
  // its separator at 119. This is the extra pixel counted in rowHeight.
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), voWithAlpha(vo.colors.line, 0.4));
  painter.setFont(vo.type.monoSmall().font());
  painter.setPen(inkOf(vo.colors, entry.level));
  // Plain text, whatever the page logged.
  painter.drawText(rect.adjusted(browser::kConsoleRowSide, browser::kConsoleRowPad, -browser::kConsoleRowSide,
                                 -browser::kConsoleRowPad),
                   Qt::TextWrapAnywhere | Qt::AlignTop | Qt::AlignLeft, consolePrefix(entry.level) + entry.message);
}

// Walks the command history with Up and Down. Returning true keeps the key from the editor, while
// false lets it through.
bool BrowserConsoleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != input_->editor() || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // A held key goes to the editor, so the history moves one entry for each press.
  if (key->isAutoRepeat()) return false;
  std::optional<QString> shown;
  if (key->key() == Qt::Key_Up) {
    shown = model_.history.up();
  } else if (key->key() == Qt::Key_Down) {
    shown = model_.history.down();
  }
  // When the history has nothing to give, the key stays with the editor and the text is left
  // alone.
  if (!shown) return false;
  input_->setText(*shown);
  // Puts the cursor after the recalled command without selecting it, ready for more typing.
  if (auto* line = qobject_cast<QLineEdit*>(input_->editor())) line->end(false);
  return true;
}

}  // namespace quorindal
