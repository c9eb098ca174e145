/*
 * Reads the page's performance report asynchronously and paints it as one scrollable sheet.
 * Building the view starts a first load, and the reload button starts another; when the answer
 * arrives, load() stores it and refresh() chooses between the sheet and the "nothing" text. The
 * sheet keeps no copy: it reads the report back from the view at each paint, so report_ has to be
 * set before the sheet is measured or repainted. Measuring and painting walk the same lists of
 * measures and have to stay in step.
 */
#include "ui/screens/browser/browser_performance.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_devtools_model.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_performance_model.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "web/inspector/web_inspector.h"
#include "web/web_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kPad = 12;
constexpr int kLabelWidth = 150;
constexpr int kValueWidth = 80;
constexpr int kCountWidth = 40;
constexpr int kTrack = 8;
constexpr int kRow = 22;

// The table holds the keys that perfPhases and perfMilestones can give. A key outside it would be
// shown with the load label, so a new measure needs an entry here as well.
const Text& labelOf(const QString& key) {
  static const std::pair<const char*, const Text*> table[] = {
      {"redirect", &perfRedirect},
      {"dns", &perfDns},
      {"connect", &perfConnect},
      {"tls", &perfTls},
      {"ttfb", &perfTtfb},
      {"response", &perfResponse},
      {"domInteractive", &perfInteractive},
      {"domContentLoaded", &perfContentLoaded},
      {"load", &perfLoad},
      {"first-paint", &perfFirstPaint},
      {"first-contentful-paint", &perfFirstContentful},
      {"largest-contentful-paint", &perfLargestContentful},
  };
  for (const auto& [k, text] : table) {
    if (key == QLatin1String(k)) return *text;
  }
  return perfLoad;
}

QString msText(double ms) { return QString::number(std::llround(ms)) + QStringLiteral(" ms"); }

// The report drawn as one sheet: a row per measure, no widget per row.
class ReportSheet : public QWidget {
 public:
  explicit ReportSheet(const BrowserPerformanceView* view, QWidget* parent) : QWidget(parent), view_(view) {
    voWatch(this, [this] { update(); });
  }
  // The height has to cover the rows paintEvent steps through, plus its margins and the three gaps
  // between sections. With two phases, a transfer size, three milestones and four types, rows is
  // 3+2+1+3+1+4+1+1 = 16, and the height 5*12 + 16*22 = 412. A row added to paintEvent has to be
  // counted here too, or the end of the sheet is cut off.
  int heightFor(const PerfReport& report) const {
    const int rows = 3 + int(perfPhases(report).size()) +
                     (report.timing.contains(QStringLiteral("transferSize")) ? 1 : 0) +
                     int(perfMilestones(report).size()) + 1 + int(report.byType.size()) + 1 + 1;
    return 2 * kPad + rows * kRow + 3 * kPad;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!view_->report()) return;
    const PerfReport& r = *view_->report();
    const Vo vo = Vo::of(this);
    const AppLocalizations& t = AppLocalizations::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int left = kPad;
    const int right = width() - kPad;
    int y = kPad;
    // This and the track below capture y by reference, so both draw on the current row, and the
    // caller moves y on once the row is complete.
    const auto text = [&](int x, int w, const QString& s, const VoTextStyle& style, const QColor& color,
                          Qt::Alignment align = Qt::AlignLeft) {
      painter.setFont(style.font());
      painter.setPen(color);
      painter.drawText(QRect(x, y, w, kRow), align | Qt::AlignVCenter,
                       QFontMetrics(style.font()).elidedText(s, Qt::ElideRight, w));
    };
    // The 8-pixel bar sits 7 pixels down in the 22-pixel row, which centres it. A share of 0 or
    // less leaves the bare track, and one above 1 is cut to the full width.
    const auto track = [&](int x, int w, double share, const QColor& fill) {
      const QRectF bar(x, y + (kRow - kTrack) / 2.0, w, kTrack);
      painter.setPen(Qt::NoPen);
      painter.setBrush(voWithAlpha(vo.colors.line, 0.5));
      painter.drawRoundedRect(bar, 2, 2);
      if (share <= 0) return;
      painter.setBrush(fill);
      painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(w * std::clamp(share, 0.0, 1.0), kTrack)), 2, 2);
    };
    text(left, right - left, t.text(perfServer), vo.type.label(), vo.colors.ink);
    y += kRow;
    for (const PerfMeasure& m : perfPhases(r)) {
      text(left, kLabelWidth, t.text(labelOf(m.key)), vo.type.small(), vo.colors.ink);
      text(left + kLabelWidth, kValueWidth, msText(m.ms), vo.type.monoSmall(), vo.colors.ink);
      y += kRow;
    }
    if (r.timing.contains(QStringLiteral("transferSize"))) {
      text(left, right - left,
           t.text(perfDocument) + QLatin1Char(' ') +
               formatBytes(std::llround(r.timing.value(QStringLiteral("transferSize")))),
           vo.type.caption(), vo.colors.inkMuted);
      y += kRow;
    }
    y += kPad;
    text(left, right - left, t.text(perfMilestonesLabel), vo.type.label(), vo.colors.ink);
    y += kRow;
    const double scale = perfScale(r);
    const int barLeft = left + kLabelWidth;
    // What remains between the label and the value columns. On a sheet 400 wide, right is 388 and
    // barLeft 162, so the bar gets 388 - 80 - 162 - 8 = 138 pixels; a narrow sheet gives 0 rather
    // than a negative width.
    const int barWidth = std::max(0, right - kValueWidth - barLeft - 8);
    int paints = 0;
    for (const PerfMeasure& m : perfMilestones(r)) {
      const bool paint = m.key.contains(QLatin1String("paint"));
      paints += paint ? 1 : 0;
      text(left, kLabelWidth, t.text(labelOf(m.key)), vo.type.small(), vo.colors.ink);
      // perfScale is at least 1 and at least as large as each milestone, so the share stays within
      // 0 to 1. With load at 2000 ms as the latest, a first paint at 500 ms fills a quarter of its
      // track.
      track(barLeft, barWidth, m.ms / scale, paint ? vo.colors.accent : voWithAlpha(vo.colors.ink, 0.7));
      text(right - kValueWidth, kValueWidth, msText(m.ms), vo.type.monoSmall(), vo.colors.ink, Qt::AlignRight);
      y += kRow;
    }
    y += kPad;
    text(left, right - left, t.text(perfByType), vo.type.label(), vo.colors.ink);
    y += kRow;
    text(left, right - left,
         QString::number(r.count) + t.text(resources) + QStringLiteral("  \u00b7  ") + formatBytes(r.bytes),
         vo.type.small(), vo.colors.ink);
    y += kRow;
    for (const auto& [type, counts] : perfTypes(r)) {
      text(left, kLabelWidth, type, vo.type.monoSmall(), vo.colors.ink);
      text(left + kLabelWidth, kCountWidth, QString::number(counts.first), vo.type.monoSmall(), vo.colors.inkMuted,
           Qt::AlignRight);
      const int x = left + kLabelWidth + kCountWidth + 12;
      // Here the share is of the page's total bytes, not of the largest type: 300 of 1200 bytes
      // fill a quarter. A total of 0 skips the division.
      track(x, std::max(0, right - kValueWidth - x - 8), r.bytes > 0 ? double(counts.second) / double(r.bytes) : 0,
            voWithAlpha(vo.colors.ink, 0.7));
      text(right - kValueWidth, kValueWidth, formatBytes(counts.second), vo.type.monoSmall(), vo.colors.ink,
           Qt::AlignRight);
      y += kRow;
    }
    y += kPad;
    QString last = t.text(perfDom) + QLatin1Char(' ') + QString::number(r.dom);
    if (r.memory) last += QStringLiteral("    ") + t.text(perfMemory) + QLatin1Char(' ') + formatBytes(*r.memory);
    text(left, right - left, last, vo.type.small(), vo.colors.ink);
  }

 private:
  const BrowserPerformanceView* view_;
};

}  // namespace

BrowserPerformanceView::BrowserPerformanceView(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), page_(std::move(page)) {
  setObjectName(QStringLiteral("devtools-performance-view"));
  const AppLocalizations& t = AppLocalizations::of(this);
  auto* note = new VoText(t.text(perfNote), [](const Vo& vo) { return vo.type.caption(); });
  auto* reload = new VoButton(
      t.text(reloadSource), [this] { ignoringFailure(load()); }, VoButtonVariant::ghost);
  reload->setObjectName(QStringLiteral("devtools-performance-reload"));
  reload->setSmall(true);
  auto* bar = new DevToolsToolBar({note}, {}, 0, {reload}, this);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("devtools-performance"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setAutoFillBackground(false);
  sheet_ = new ReportSheet(this, scroll_);
  scroll_->setWidget(sheet_);
  none_ = new VoText(
      t.text(perfNone), [](const Vo& vo) { return vo.type.bodyMuted(); }, this);
  none_->setAlignment(Qt::AlignCenter);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addWidget(scroll_, 1);
  column->addWidget(none_, 1);
  // Nothing has been loaded yet, so this hides both the sheet and the text until the first answer.
  // It needs scroll_, sheet_ and none_ to exist, as does load() when it completes.
  refresh();
  ignoringFailure(load());
}

BrowserPerformanceView::~BrowserPerformanceView() { life_.end(); }

// The guard is taken before the wait because the view may be destroyed while the page answers;
// after that no member may be touched. An answer without a report replaces the earlier one too,
// and leads to the "nothing" text.
QCoro::Task<void> BrowserPerformanceView::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<PerfReport>> asking = page_->inspector().performance();
  std::optional<PerfReport> report = co_await std::move(asking);
  if (guard.gone()) co_return;
  report_ = std::move(report);
  loaded_ = true;
  refresh();
}

// Gives the measures' keys rather than their translated labels, phases first and then milestones,
// in the order they are painted.
QStringList BrowserPerformanceView::shownRows() const {
  QStringList out;
  if (!report_ || perfEmpty(*report_)) return out;
  for (const PerfMeasure& m : perfPhases(*report_)) out << m.key;
  for (const PerfMeasure& m : perfMilestones(*report_)) out << m.key;
  return out;
}

void BrowserPerformanceView::refresh() {
  const bool any = report_ && !perfEmpty(*report_);
  scroll_->setVisible(loaded_ && any);
  none_->setVisible(loaded_ && !any);
  // The scroll area resizes the sheet to its viewport, so only a minimum height makes it scroll.
  // The cast is needed because the header knows the sheet as a plain QWidget.
  if (any) sheet_->setMinimumHeight(static_cast<ReportSheet*>(sheet_)->heightFor(*report_));
  sheet_->update();
}

}  // namespace quorindal
