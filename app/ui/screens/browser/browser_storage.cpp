/*
 * Shows a page's cookies and its local, session and indexed stores as one list of names and
 * values. The buttons and row presses call model_, whose revision signal leads back to refresh(),
 * which sets what is visible and repaints the rows from the model's state. Rows are painted, not
 * built from widgets, so paintRow() and press() share removeSpot() and copySpot() to agree on
 * where the two row buttons are. Adding and editing both go through edit(), which waits for a
 * dialog.
 */
#include "ui/screens/browser/browser_storage.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_dialogs.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "web/web_page.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

constexpr int kRowHeight = 30;
constexpr int kStoresWidth = 440;
constexpr int kNameWidth = 160;
constexpr int kPathWidth = 70;
constexpr int kExpiresWidth = 120;
constexpr int kBadgesWidth = 78;
constexpr int kButton = 26;
constexpr int kGlyph = 14;
constexpr int kLeft = 12;
constexpr int kRight = 4;

// The cookie columns' header, over the rows.
class CookieHeader : public QWidget {
 public:
  explicit CookieHeader(QWidget* parent) : QWidget(parent) {
    setFixedHeight(24);
    voWatch(this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Vo vo = Vo::of(this);
    const AppLocalizations& t = AppLocalizations::of(this);
    painter.fillRect(rect(), vo.colors.raised);
    painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
    painter.setFont(vo.type.caption().font());
    painter.setPen(vo.colors.inkMuted);
    // Mirrors the widths in paintRow(), so the two must change together. The 130 is the room of
    // the badges and the two row buttons, 78 + 2 × 26. A header 804 wide has 300 left, split into
    // 180 for the value and 120 for the domain.
    const int free = std::max(0, width() - kLeft - kRight - kNameWidth - 8 - kPathWidth - kExpiresWidth - 130);
    int x = kLeft;
    const auto cell = [&](int w, const Text& text) {
      painter.drawText(QRect(x, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, t.text(text));
      // Moves on by the cell's width, so the order of the calls below is the order of the columns.
      x += w;
    };
    cell(kNameWidth + 8, nameLabel);
    cell(free * 3 / 5, valueLabel);
    cell(free * 2 / 5, domain);
    cell(kPathWidth, path);
    cell(kExpiresWidth, expires);
  }
};

}  // namespace

BrowserStorageView::BrowserStorageView(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), model_(std::move(page)) {
  setObjectName(QStringLiteral("devtools-storage"));
  const AppLocalizations& t = AppLocalizations::of(this);
  auto* stores = new VoSegmented<StoreKind>(
      {StoreKind::cookies, StoreKind::local, StoreKind::session, StoreKind::indexed}, StoreKind::cookies,
      {t.text(storeCookies), t.text(storeLocal), t.text(storeSession), t.text(storeIndexed)},
      [this](const StoreKind& store) { ignoringFailure(model_.choose(store)); });
  stores->setObjectName(QStringLiteral("devtools-storage-stores"));
  // Grows past the usual width when the translated labels need more room.
  stores->setFixedWidth(std::max(kStoresWidth, stores->sizeHint().width()));
  auto* reload = new VoButton(
      t.text(reloadSource), [this] { ignoringFailure(model_.load()); }, VoButtonVariant::ghost);
  reload->setObjectName(QStringLiteral("devtools-storage-reload"));
  reload->setSmall(true);
  add_ = new VoButton(
      t.text(add), [this] { ignoringFailure(edit(std::nullopt, std::nullopt)); }, VoButtonVariant::ghost);
  add_->setObjectName(QStringLiteral("devtools-storage-add"));
  add_->setSmall(true);
  // Has no handler yet; refresh() sets one while there are entries to clear.
  clear_ = new VoButton(t.text(clearAll), {}, VoButtonVariant::danger);
  clear_->setObjectName(QStringLiteral("devtools-storage-clear"));
  clear_->setSmall(true);
  auto* bar = new DevToolsToolBar({stores}, {}, 0, {reload, add_, clear_}, this);
  header_ = new CookieHeader(this);
  nothing_ = new VoText(
      t.text(nothingHere), [](const Vo& vo) { return vo.type.bodyMuted(); }, this);
  nothing_->setAlignment(Qt::AlignCenter);
  nothing_->setObjectName(QStringLiteral("devtools-storage-nothing"));
  list_ = new BrowserRowList(kRowHeight, this);
  list_->setObjectName(QStringLiteral("devtools-storage-list"));
  BrowserRowList::Rows rows;
  rows.count = [this] { return int(model_.state().entries.size()); };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool hovered) {
    paintRow(painter, rect, row, hovered);
  };
  rows.press = [this](int row, QPoint at, QSize size) { press(row, at, size); };
  list_->setRows(rows);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addWidget(header_);
  column->addWidget(list_, 1);
  column->addWidget(nothing_, 1);
  // Connected before the first load, so that the change it brings reaches refresh().
  QObject::connect(&model_.revision, &NotifierSignals::changed, this, [this] { refresh(); });
  refresh();
  ignoringFailure(model_.load());
}

// Lets an edit still waiting on its dialog find out that the view is gone.
BrowserStorageView::~BrowserStorageView() { life_.end(); }

// An indexed entry's value is shown as a version, so "3" reads "version 3". The prefix is for
// display: copying a row takes the bare value.
QString BrowserStorageView::valueText(int row) const {
  const auto& [name, value] = model_.state().entries[row];
  return model_.state().store == StoreKind::indexed ? QStringLiteral("version ") + value : value;
}

// Badges exist for cookies alone. The entry holds just a name and a value, so the flags come from
// looking the cookie up by that name.
QStringList BrowserStorageView::badgesOf(int row) const {
  QStringList out;
  if (model_.state().store != StoreKind::cookies) return out;
  const std::optional<WebCookie> cookie = model_.cookieNamed(model_.state().entries[row].first);
  if (cookie && cookie->secure) out << QStringLiteral("Secure");
  if (cookie && cookie->httpOnly) out << QStringLiteral("HttpOnly");
  return out;
}

void BrowserStorageView::refresh() {
  const StorageState& s = model_.state();
  const bool any = !s.entries.isEmpty();
  add_->setVisible(s.store != StoreKind::indexed);
  // The null handler leaves nothing to run when the store is empty.
  clear_->setOnPressed(any ? std::function<void()>([this] { ignoringFailure(model_.clear()); }) : nullptr);
  // The column titles fit cookie rows only, so the other stores and an empty cookie list go
  // without them.
  header_->setVisible(s.store == StoreKind::cookies && !s.cookies.isEmpty());
  // Until the state is loaded both the list and the empty notice stay hidden, so a store isn't
  // called empty before its entries are known.
  list_->setVisible(s.loaded && any);
  nothing_->setVisible(s.loaded && !any);
  // Pressing the body of an indexed row does nothing, so it doesn't get the hand.
  list_->viewport()->setCursor(s.store == StoreKind::indexed ? Qt::ArrowCursor : Qt::PointingHandCursor);
  list_->refresh();
  header_->update();
}

// Relative to the row's own corner: in a row of 400 × 30 the button starts at x = 400 - 4 - 26 =
// 370 and y = 2. Painting must shift it to the row's place in the list.
QRect BrowserStorageView::removeSpot(QSize row) const {
  return QRect(row.width() - kRight - kButton, (row.height() - kButton) / 2, kButton, kButton);
}

// Directly left of the remove button with no gap or overlap, at x = 344 in that row.
QRect BrowserStorageView::copySpot(QSize row) const { return removeSpot(row).translated(-kButton, 0); }

// The two buttons are tested first, and the rest of the row opens the editor, except in the
// indexed store, whose entries can be removed and copied but not edited. A row past the end is
// ignored.
void BrowserStorageView::press(int row, QPoint at, QSize size) {
  const StorageState& s = model_.state();
  if (row >= s.entries.size()) return;
  // Copies, not references, so that they stay valid if the model replaces its entries during the
  // calls below.
  const auto [name, value] = s.entries[row];
  if (removeSpot(size).contains(at)) {
    ignoringFailure(model_.remove(name));
  } else if (copySpot(size).contains(at)) {
    devToolsCopy(this, value);
  } else if (s.store != StoreKind::indexed) {
    ignoringFailure(edit(name, value));
  }
}

// Serves both uses: without a name and value it asks for a new entry, with them it edits the
// pressed one. The arguments are taken by value because they must outlive the press that started
// the coroutine.
QCoro::Task<void> BrowserStorageView::edit(std::optional<QString> name, std::optional<QString> value) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking = showNameValueDialog(
      this, NameValueRequest{QStringLiteral("devtools-entry"), name, std::nullopt, value, std::nullopt});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  // The dialog can outlast the view, so the guard is asked before model_ is used. A dialog closed
  // without an answer writes nothing.
  if (guard.gone() || !answer) co_return;
  QCoro::Task<void> setting = model_.set(answer->first, answer->second);
  co_await std::move(setting);
}

void BrowserStorageView::paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const {
  const Vo vo = Vo::of(this);
  const StorageState& s = model_.state();
  if (hovered) painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.05));
  const auto& [name, value] = s.entries[row];
  // Decides the layout: with a cookie the row gets the domain, path, expiry and badges, without
  // one the value takes the free width.
  const std::optional<WebCookie> cookie = s.store == StoreKind::cookies ? model_.cookieNamed(name) : std::nullopt;
  int x = rect.left() + kLeft;
  // Keeps the text columns clear of the two buttons at the right edge.
  const int right = rect.right() - kRight - 2 * kButton;
  // Elides the text to its column and moves x on. Widths are held at 0 or more, so a very narrow
  // row can't move x backwards.
  const auto cell = [&](int w, const QString& text, const VoTextStyle& style, const QColor& color) {
    painter.setFont(style.font());
    painter.setPen(color);
    painter.drawText(QRect(x, rect.top(), std::max(0, w), rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(style.font()).elidedText(text, Qt::ElideRight, std::max(0, w)));
    x += std::max(0, w);
  };
  cell(kNameWidth, name, vo.type.monoStrong(), vo.colors.ink);
  x += 8;
  // A cookie row 805 wide starting at 0 has right = 804 - 4 - 52 = 748 and x = 180, which leaves
  // 748 - 180 - 268 = 300 for the value and the domain.
  const int free = std::max(0, right - x - (cookie ? kPathWidth + kExpiresWidth + kBadgesWidth : 0));
  cell(cookie ? free * 3 / 5 : free, valueText(row), vo.type.monoSmall(), vo.colors.ink);
  if (cookie) {
    cell(free * 2 / 5, cookie->domain.value_or(QString()), vo.type.monoSmall(), vo.colors.inkMuted);
    cell(kPathWidth, cookie->path.value_or(QStringLiteral("/")), vo.type.monoSmall(), vo.colors.inkMuted);
    // A cookie without an expiry date lasts for the session, and the column says so.
    cell(kExpiresWidth, cookie->expires ? cookieDate(*cookie->expires) : QStringLiteral("session"), vo.type.monoSmall(),
         vo.colors.inkMuted);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QString& badge : badgesOf(row)) {
      const QFont font = vo.type.caption().font();
      // Leaves 5 pixels on either side of the text. The box is 18 high and centred, so it starts 6
      // below the top of a 30-pixel row.
      const int w = QFontMetrics(font).horizontalAdvance(badge) + 10;
      const QRectF box(x, rect.top() + (rect.height() - 18) / 2.0, w, 18);
      painter.setPen(Qt::NoPen);
      painter.setBrush(voWithAlpha(vo.colors.ink, 0.08));
      painter.drawRoundedRect(box, 4, 4);
      painter.setFont(font);
      painter.setPen(vo.colors.inkMuted);
      painter.drawText(box, Qt::AlignCenter, badge);
      x += w + 2;
    }
  }
  const QSize size = rect.size();
  // The spot is 26 wide and the glyph is inset by 6 on each side, which draws it 14 wide while the
  // whole spot still takes the press.
  voDrawGlyph(painter, VoGlyph::copy, QRectF(copySpot(size).translated(rect.topLeft())).adjusted(6, 6, -6, -6),
              vo.colors.inkMuted);
  browserIcon(BrowserIcon::bin)
      .paint(painter, QRectF(removeSpot(size).translated(rect.topLeft())).adjusted(6, 6, -6, -6), vo.colors.danger);
}

}  // namespace quorindal
