/*
 * Shows a page's HTML as numbered lines with a search over them. load() asks the page's engine for
 * the HTML and hands it to model_, which holds the lines and the hits; the row list asks back for
 * its row count and paints through paintLine(). After a change to the model, refresh() must run to
 * bring the counter, the buttons and the rows in line, and a search or a step then calls jump() to
 * scroll to the current hit.
 */
#include "ui/screens/browser/browser_source.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/web_page.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kLineHeight = 18;
constexpr int kJumpAbove = 60;  // the hit stands a little below the top

}  // namespace

BrowserSourceView::BrowserSourceView(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), page_(std::move(page)) {
  setObjectName(QStringLiteral("devtools-source"));
  const AppLocalizations& t = AppLocalizations::of(this);
  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.hint = t.text(sourceSearch);
  options.onChanged = [this](const QString& text) {
    model_.find(text);
    refresh();
    jump();
  };
  // Enter runs the search again, which makes the first hit the current one.
  options.onSubmitted = options.onChanged;
  search_ = new VoTextField(options);
  search_->setObjectName(QStringLiteral("devtools-source-search"));
  search_->setFixedWidth(browser::kInspectorSearchWidth);
  counter_ = new VoText(QString(), [](const Vo& vo) { return vo.type.caption(); });
  counter_->setObjectName(QStringLiteral("devtools-source-counter"));
  const auto stepper = [this](VoGlyph glyph, const QString& name, int by) {
    // One builder serves both arrows; `by` is -1 or 1, and the model wraps around at the ends.
    auto* b = new VoIconButton(glyph, QString(), [this, by] {
      model_.step(by);
      refresh();
      jump();
    });
    b->setObjectName(name);
    b->setSide(browser::kSmallButtonSide);
    b->setIconSize(browser::kSmallButtonGlyph);
    return b;
  };
  previous_ = stepper(VoGlyph::arrowUp, QStringLiteral("devtools-source-previous"), -1);
  previous_->setTip(t.text(previousHit));
  next_ = stepper(VoGlyph::arrowDown, QStringLiteral("devtools-source-next"), 1);
  next_->setTip(t.text(nextHit));
  auto* note = new VoText(t.text(sourceNote), [](const Vo& vo) { return vo.type.caption(); });
  auto* reload = new VoButton(
      t.text(reloadSource), [this] { ignoringFailure(load()); }, VoButtonVariant::ghost);
  reload->setObjectName(QStringLiteral("devtools-source-reload"));
  reload->setSmall(true);
  // Starts without a handler; refresh() supplies one once there is HTML to copy.
  copy_ = new VoButton(t.text(copyAll), {}, VoButtonVariant::ghost);
  copy_->setObjectName(QStringLiteral("devtools-source-copy"));
  copy_->setSmall(true);
  auto* bar = new DevToolsToolBar({search_, counter_, previous_, next_, note}, {}, 0, {reload, copy_}, this);
  list_ = new BrowserRowList(kLineHeight, this);
  list_->setObjectName(QStringLiteral("devtools-source-lines"));
  BrowserRowList::Rows rows;
  // The model starts with one empty line, so the test for HTML keeps the list at no rows until the
  // first load has ended.
  rows.count = [this] { return model_.html() ? int(model_.lines().size()) : 0; };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool) { paintLine(painter, rect, row); };
  list_->setRows(rows);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addSpacing(browser::kBarGap);
  column->addWidget(list_, 1);
  column->addSpacing(browser::kBarGap);
  refresh();
  ignoringFailure(load());
}

// Marks the guards taken from life_ as gone, so that a load still waiting for the engine stops
// before it touches this view.
BrowserSourceView::~BrowserSourceView() { life_.end(); }

// A page without an engine, or an engine that gives no HTML, ends as an empty text rather than
// none, so the model counts as loaded either way.
QCoro::Task<void> BrowserSourceView::load() {
  std::optional<QString> html;
  if (WebPageEngine* engine = page_->engine()) {
    const LifetimeGuard guard = life_.guard();
    QCoro::Task<std::optional<QString>> asking = engine->html();
    html = co_await std::move(asking);
    // The view may have been destroyed during the wait, so this test has to come before any use of
    // a member.
    if (guard.gone()) co_return;
  }
  model_.setHtml(html.value_or(QString()));
  refresh();
}

void BrowserSourceView::refresh() {
  const bool any = !model_.hits().isEmpty();
  counter_->setText(model_.counter());
  counter_->setVisible(any);
  previous_->setVisible(any);
  next_->setVisible(any);
  const QString html = model_.html().value_or(QString());
  // The handler holds its own copy of the HTML and so must be replaced whenever the HTML changes.
  // It copies the full text, not the lines, which may be cut short.
  copy_->setOnPressed(html.isEmpty() ? std::function<void()>() : [this, html] { devToolsCopy(this, html); });
  list_->refresh();
}

void BrowserSourceView::jump() {
  const std::optional<int> line = model_.currentLine();
  if (!line) return;
  QScrollBar* bar = list_->verticalScrollBar();
  // Row 100 scrolls to 100 × 18 - 60 = 1740. Row 2 would give -24 and is held at 0, and rows near
  // the end stop at the bar's maximum.
  bar->setValue(std::clamp(*line * kLineHeight - kJumpAbove, 0, bar->maximum()));
}

void BrowserSourceView::paintLine(QPainter& painter, const QRect& rect, int row) const {
  const Vo vo = Vo::of(this);
  // Without a current hit the optional is empty and equals no row. The current line is tinted more
  // strongly than the other matches.
  if (model_.currentLine() == row) {
    painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.08));
  } else if (model_.matches(row)) {
    painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.05));
  }
  // The width comes from the total number of lines, not from this row, so the number column is
  // equally wide on each row: 250 lines have 3 digits and get 8 × 3 + 16 = 40 pixels.
  const int digits = int(QString::number(model_.lines().size()).size());
  const int numbers = 8 * digits + 16;
  painter.setFont(vo.type.monoSmall().font());
  painter.setPen(vo.colors.inkMuted);
  painter.drawText(QRect(rect.left(), rect.top(), numbers, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(row + 1));
  painter.setPen(vo.colors.ink);
  painter.drawText(QRect(rect.left() + numbers + 12, rect.top(), rect.width() - numbers - 12, rect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, model_.lines()[row]);
}

}  // namespace quorindal
