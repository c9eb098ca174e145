/*
 * Shows a page's resources as a filtered list with a count, known sizes and a menu for each row.
 * Changes to the page's resources, the type choice and the filter text all end in refresh(), which
 * rebuilds the shown rows that painting and the menu index into. Sizes come separately and
 * asynchronously from the page's inspector, once at construction and again on the reload button,
 * and are matched to rows by address. The page must not be null, as it is used at once.
 */
#include "ui/screens/browser/browser_network.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/app/browser_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/screens/browser/browser_devtools_model.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "web/browser_tabs.h"
#include "web/inspector/web_inspector.h"
#include "web/web_page.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kRowHeight = 26;
constexpr int kTypesWidth = 420;
constexpr int kStatusWidth = 36;
constexpr int kTypeWidth = 84;
constexpr int kSizeWidth = 70;
constexpr int kTimeWidth = 64;
constexpr int kMenuRight = 16;

// The labels are handed to the segmented control beside kNetTypes, so both lists must keep the
// same order.
QStringList typeLabels(const AppLocalizations& t) {
  return {t.text(netAll), t.text(netDoc), t.text(netJs),   t.text(netCss),
          t.text(netImg), t.text(netXhr), t.text(netFont), t.text(netOther)};
}

}  // namespace

BrowserNetworkView::BrowserNetworkView(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), page_(std::move(page)) {
  setObjectName(QStringLiteral("devtools-network"));
  const AppLocalizations& t = AppLocalizations::of(this);
  auto* types = new VoSegmented<NetType>(std::vector<NetType>(kNetTypes.begin(), kNetTypes.end()), NetType::all,
                                         typeLabels(t), [this](const NetType& type) { setType(type); });
  types->setObjectName(QStringLiteral("devtools-network-types"));
  // 420 pixels is a minimum: longer translated labels widen the control instead of being squeezed.
  types->setFixedWidth(std::max(kTypesWidth, types->sizeHint().width()));
  types_ = types;
  caption_ = new VoText(QString(), [](const Vo& vo) { return vo.type.caption(); });
  caption_->setObjectName(QStringLiteral("devtools-network-count"));
  auto* reload =
      new VoIconButton(browserIcon(BrowserIcon::reload), t.text(reloadSizes), [this] { ignoringFailure(loadSizes()); });
  reload->setObjectName(QStringLiteral("devtools-network-sizes"));
  reload->setSide(browser::kPinSide);
  reload->setIconSize(browser::kSmallButtonGlyph);
  // The text needs its qualifier because the local variable being declared here already hides the
  // name clear.
  auto* clear = new VoButton(
      t.text(devtools_texts::clear), [this] { page_->clearResources(); }, VoButtonVariant::ghost);
  clear->setObjectName(QStringLiteral("devtools-network-clear"));
  clear->setSmall(true);
  auto* bar = new DevToolsToolBar(
      {types},
      [this](const QString& text) {
        text_ = text;
        refresh();
      },
      browser::kConsoleFilterWidth, {caption_, reload, clear}, this);
  list_ = new BrowserRowList(kRowHeight, this);
  list_->setObjectName(QStringLiteral("devtools-network-list"));
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  BrowserRowList::Rows rows;
  rows.count = [this] { return int(shown_.size()); };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool hovered) {
    paintRow(painter, rect, row, hovered);
  };
  // Both a press and a menu request open the same menu, just under the row and 16 pixels in from
  // its left edge. A row number past the end of shown_ is ignored.
  const auto open = [this](int row) {
    if (row >= shown_.size()) return;
    const QRect rect = list_->rowRect(row);
    ignoringFailure(menu(shown_[row], list_->viewport()->mapToGlobal(QPoint(rect.left() + kMenuRight, rect.bottom()))));
  };
  rows.press = [open](int row, QPoint, QSize) { open(row); };
  rows.menu = [open](int row, QPoint) { open(row); };
  list_->setRows(rows);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addWidget(list_, 1);
  // The list and caption must exist by now, since refresh() writes to both.
  watchPage();
  refresh();
  ignoringFailure(loadSizes());
}

// Ending the lifetime lets a suspended loadSizes() or menu() see that the view is gone and return
// without touching it.
BrowserNetworkView::~BrowserNetworkView() { life_.end(); }

void BrowserNetworkView::setPage(std::shared_ptr<WebPage> page) {
  page_ = std::move(page);
  watchPage();
  refresh();
}

// The connection hangs on a helper object instead of the view, so deleting the helper drops the
// link to the previous page. Without that, a page shown earlier would keep triggering refreshes.
void BrowserNetworkView::watchPage() {
  delete pageLinks_;
  pageLinks_ = new QObject(this);
  connect(&page_->resources, &NotifierSignals::changed, pageLinks_, [this] { refresh(); });
}

void BrowserNetworkView::setType(NetType type) {
  type_ = type;
  refresh();
}

// Replaces the whole size map once the inspector answers, then refreshes so rows and total pick it
// up. The guard is taken before the wait and checked before any member is used again.
QCoro::Task<void> BrowserNetworkView::loadSizes() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, qint64>> asking = page_->inspector().resourceSizes();
  QMap<QString, qint64> sizes = co_await std::move(asking);
  if (guard.gone()) co_return;
  sizes_ = std::move(sizes);
  refresh();
}

void BrowserNetworkView::refresh() {
  const QList<ResourceEntry>& all = page_->resources.value();
  // Only the list is filtered: the count and the total below are taken from all resources, so they
  // stay put while the filter changes.
  shown_ = netShown(all, type_, text_);
  const AppLocalizations& t = AppLocalizations::of(this);
  QString caption = QString::number(all.size()) + t.text(resources);
  // The total is left out until at least one byte is known, so the caption never shows an empty
  // size.
  if (const qint64 bytes = netKnownBytes(all, sizes_); bytes >= 1)
    caption += QStringLiteral("  \u00b7  ") + formatBytes(bytes);
  caption_->setText(caption);
  list_->refresh();
}

QColor BrowserNetworkView::statusColor(const ResourceEntry& entry) const {
  const VoColors& c = Vo::of(this).colors;
  return netFailed(entry) ? c.danger : c.inkMuted;
}

// Lays the cells out from left to right with fixed widths, and the address takes what remains
// before size and time. In a row 800 pixels wide starting at 0, the status begins at 12, the type
// at 48 and the address at 132 with 521 pixels; size follows at 653 and time at 723, ending at
// 787.
void BrowserNetworkView::paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const {
  const Vo vo = Vo::of(this);
  const ResourceEntry& e = shown_[row];
  if (hovered) painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.05));
  const QFont mono = vo.type.monoSmall().font();
  const bool failed = netFailed(e);
  int x = rect.left() + browser::kConsoleRowSide;
  const int right = rect.right() - browser::kConsoleRowSide;
  const auto cell = [&](int left, int width, const QString& text, const QColor& color, Qt::Alignment align,
                        const QFont& font) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(left, rect.top(), width, rect.height()), align | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
  };
  cell(x, kStatusWidth, netStatusText(e), statusColor(e), Qt::AlignLeft, mono);
  x += kStatusWidth;
  cell(x, kTypeWidth, e.type, vo.colors.inkMuted, Qt::AlignLeft, mono);
  x += kTypeWidth;
  const int tail = kSizeWidth + kTimeWidth;
  // A row too narrow for the fixed columns gives the address no width instead of a negative one.
  int free = std::max(0, right - tail - x);
  int addressWidth = free;
  // An error shares the address's space: of 521 pixels the address gets 260, and the message gets
  // 253 after a gap of 8.
  if (e.error) addressWidth = free / 2;
  cell(x, addressWidth, e.url, failed ? vo.colors.danger : vo.colors.ink, Qt::AlignLeft, mono);
  if (e.error) {
    cell(x + addressWidth + 8, free - addressWidth - 8, *e.error, vo.colors.danger, Qt::AlignLeft,
         vo.type.caption().font());
  }
  x += free;
  // An address missing from the size map counts as 0 and leaves the cell blank, as a resource does
  // that appeared after the last measurement.
  const qint64 size = sizes_.value(e.url, 0);
  cell(x, kSizeWidth, size > 0 ? formatBytes(size) : QString(), vo.colors.inkMuted, Qt::AlignRight, mono);
  x += kSizeWidth;
  cell(x, kTimeWidth, netDurationText(e), vo.colors.inkMuted, Qt::AlignRight, mono);
}

// The entry is taken by value because the list may be rebuilt while the menu is open; a reference
// into shown_ could dangle by the time a choice arrives.
QCoro::Task<void> BrowserNetworkView::menu(ResourceEntry entry, QPoint global) {
  const AppLocalizations& t = AppLocalizations::of(this);
  const auto item = [](const QString& value, const QString& label, const VoIcon& icon) {
    return std::optional<VoMenuItem<QString>>(
        VoMenuItem<QString>{value, label, icon, std::nullopt, false, std::nullopt, std::nullopt});
  };
  VoMenuEntries<QString> items{
      item(QStringLiteral("copy"), t.text(copyAddress), browserIcon(BrowserIcon::link)),
      item(QStringLiteral("curl"), t.text(copyCurl), browserIcon(BrowserIcon::more)),
      item(QStringLiteral("fetch"), t.text(copyFetch), browserIcon(BrowserIcon::code)),
      item(QStringLiteral("tab"), t.text(openInTab), browserIcon(BrowserIcon::external)),
  };
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> showing = showVoMenu(this, std::move(items), global);
  const std::optional<QString> chosen = co_await std::move(showing);
  // Closing the menu without a choice gives no value and does nothing. The lifetime check also
  // matters here, as every action below uses the view.
  if (guard.gone() || !chosen) co_return;
  if (*chosen == QLatin1String("copy")) {
    devToolsCopy(this, entry.url);
  } else if (*chosen == QLatin1String("curl")) {
    devToolsCopy(this, curlFor(entry.url));
  } else if (*chosen == QLatin1String("fetch")) {
    devToolsCopy(this, fetchFor(entry.url));
  } else if (*chosen == QLatin1String("tab")) {
    ProviderScope::of(this).read(browserTabsProvider)->newTab(true, entry.url);
  }
}

}  // namespace quorindal
