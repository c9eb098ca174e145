/*
 * Draws the bell with its unread badge and the panel that lists the notices. Both follow the
 * notifications provider: the bell its unread count, the panel its list. Pressing the bell opens
 * the panel, as a bottom sheet on touch and as a popover under the bell otherwise. A tap on a row
 * or a button calls the controller, and the panel is filled again from the controller's list. Rows
 * are kept by notice id from one list to the next, so that an update changes a row in place.
 */
#include "ui/shell/notification_bell.h"

#include "api/account_service.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/shell/notice_list.h"
#include "ui/shell/notice_texts.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/shell/view_actions.h"
#include "ui/util/discard_widget.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

namespace quorindal {

using namespace shell;

namespace {

const Text kCopyDetail{"notifications.copyDetail", "Copy the detail", "Copier le détail"};
const Text kNothingToReport{"notifications.nothingToReport", "Nothing to report", "Rien à signaler"};
const Text kNothingToReportBody{"notifications.nothingToReportBody",
                                "Failed connections, changed host keys and updates show up here.",
                                "Les connexions abandonnées, les clés d'hôte modifiées et les mises à jour "
                                "apparaissent ici."};
const Text kMarkAllRead{"notifications.markAllRead", "Mark all as read", "Tout marquer comme lu"};
const Text kClear{"notifications.clear", "Clear", "Effacer"};

const AppLocalizations& bellL10n(const QWidget* widget) { return AppLocalizations::inEffect(widget); }

// Read from the provided clock rather than the system's, so that row times and day headers agree
// on what "now" is.
Timestamp bellNowOf(const QWidget* widget) {
  return Timestamp::fromDateTime(ProviderScope::of(widget).read(clockProvider)->now());
}

// The unread count on an ink pill; not hit-testable.
class NoticeBadge : public QWidget {
 public:
  // The bell is also the parent, so Qt deletes the badge along with it and bell_ stays valid while
  // the badge lives.
  explicit NoticeBadge(NotificationBell* bell) : QWidget(bell), bell_(bell) {
    setObjectName(QStringLiteral("notifications-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    voWatch(this);
  }

  // Shared by pill() and paintEvent: the text must be measured in the style it is drawn in, or it
  // would not fit its pill.
  static VoTextStyle style(const Vo& vo) {
    VoTextStyle s = vo.type.ui(kBadgeSize, vo.colors.background, 700, 1.0);
    return s;
  }
  QSize pill() const {
    const VoTextStyle s = style(Vo::of(this));
    // Rounded up, since a text 12.3 wide would be cut in 12 pixels.
    const int text = int(std::ceil(voTextWidth(bell_->badgeText(), s)));
    // Never narrower than it is tall, so one digit does not make a sliver; a longer text widens
    // the pill.
    return {std::max(kBadgeHeight, text + 2 * kBadgePadding), kBadgeHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double scale = bell_->badgeScale();
    if (scale <= 0) return;
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill grows out of its top right corner. With a 20 by 16 badge at scale 0.5, the box is
    // 10 by 8 at x = 10, centred on (15, 4). The corner (20, 0) then maps to 15 + 0.5 × 10 = 20
    // and 4 - 0.5 × 8 = 0, so it stays where it was.
    const QSizeF size(width() * scale, height() * scale);
    const QRectF box(QPointF(width() - size.width(), 0), size);
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-QRectF(rect()).center());
    // Drawn at full size: the painter's transform does the scaling, for the pill and its text
    // alike.
    voDrawBox(painter, QRectF(rect()), kBadgeRadius, vo.colors.ink);
    voDrawLine(painter, QRectF(rect()), bell_->badgeText(), style(vo), Qt::AlignHCenter);
  }

 private:
  NotificationBell* bell_;
};

VoIcon noticeKindIcon(VoNoticeKind kind) {
  switch (kind) {
    case VoNoticeKind::error:
      return VoGlyph::error;
    case VoNoticeKind::warning:
      return VoGlyph::warning;
    case VoNoticeKind::info:
      return VoGlyph::info;
  }
  return VoGlyph::info;
}

QColor kindColor(VoNoticeKind kind, const VoColors& colors) {
  switch (kind) {
    case VoNoticeKind::error:
      return colors.danger;
    case VoNoticeKind::warning:
      return colors.warning;
    case VoNoticeKind::info:
      return colors.inkMuted;
  }
  return colors.inkMuted;
}

// Unread titles are darker and heavier. Height and painting both take the style from here, so a
// notice being read cannot make the two disagree.
VoTextStyle titleStyle(const Vo& vo, bool unread) {
  return vo.type.ui(vo.type.sizeBase(), unread ? vo.colors.ink : vo.colors.inkMuted, unread ? 600 : 500);
}

// The most body lines an expanded row shows. heightForWidth and paintEvent both use it and must go
// on doing so, or the text would overrun its space or leave a gap.
constexpr int kBodyLinesExpanded = 6;

// The painted top of a notice row: kind icon, title, count, time and body.
class NoticeHeader : public QWidget {
 public:
  explicit NoticeHeader(NoticeRow* row) : QWidget(row), row_(row) {
    // Taps and hover pass through to the row, which handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The line heights come from the style, so a change of style calls for a new height.
    voWatch(this, [this] { updateGeometry(); });
  }

  bool hasHeightForWidth() const override { return true; }
  // One title line, then the body, if there is one, wrapped to at most one line or
  // kBodyLinesExpanded. It must add up the same pieces as paintEvent.
  int heightForWidth(int width) const override {
    const Vo vo = Vo::of(this);
    qreal height = voLineHeight(titleStyle(vo, row_->notice().unread()));
    const QString body = row_->body();
    if (!body.isEmpty()) {
      const int lines = row_->expanded() ? kBodyLinesExpanded : 1;
      height += kSmallGap + voWrappedHeight(body, vo.type.smallMuted(), textWidth(width), lines);
    }
    // Rounded up so that the last line is not clipped by a fraction of a pixel.
    return int(std::ceil(height));
  }
  // Before the first layout the width is 0, in which no text could wrap sensibly, so the panel's
  // width stands in.
  QSize sizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : kPanelWidth)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    const VoNotice& notice = row_->notice();
    noticeKindIcon(notice.kind)
        .paint(painter, QRectF(0, 1, kNoticeIcon, kNoticeIcon), kindColor(notice.kind, vo.colors));
    const VoTextStyle time = vo.type.caption();
    // Worked out at each paint: the time shown moves on when the row is repainted, not by itself.
    const QString when = relativeTime(bellL10n(this), notice.createdAt, bellNowOf(this));
    // The time is measured first because it keeps its full width at the right edge; the title gets
    // what is left.
    const qreal timeWidth = voTextWidth(when, time);
    const VoTextStyle title = titleStyle(vo, notice.unread());
    const qreal lineHeight = voLineHeight(title);
    voDrawLine(painter, QRectF(width() - timeWidth, 0, timeWidth, lineHeight), when, time, Qt::AlignRight);
    const qreal left = kNoticeIcon + kRailEntryPadding;
    qreal right = width() - timeWidth - kRailEntryPadding;
    // A count of 1 is not shown: the "×" marks a notice that stands for several occurrences.
    if (notice.count > 1) {
      const QString count = QStringLiteral("×") + QString::number(notice.count);
      const qreal countWidth = voTextWidth(count, time);
      // The title takes its natural width, or less if the count would not fit behind it. So the
      // count follows a short title closely and is not pushed out by a long one.
      const qreal titleWidth =
          std::min(voTextWidth(row_->title(), title), right - left - kRailEntryPadding - countWidth);
      voDrawLine(painter, QRectF(left, 0, titleWidth, lineHeight), row_->title(), title);
      voDrawLine(painter, QRectF(left + titleWidth + kRailEntryPadding, 0, countWidth, lineHeight), count, time);
    } else {
      voDrawLine(painter, QRectF(left, 0, right - left, lineHeight), row_->title(), title);
    }
    const QString body = row_->body();
    if (body.isEmpty()) return;
    // The rectangle is taller than the space left below the title; the line limit bounds the text,
    // not the rectangle.
    const QRectF bodyRect(left, lineHeight + kSmallGap, textWidth(width()), height());
    voDrawWrapped(&painter, bodyRect, body, vo.type.smallMuted(), row_->expanded() ? kBodyLinesExpanded : 1);
  }

 private:
  // The room right of the icon column. It takes off the same amount as `left` in paintEvent, so
  // the body lines up under the title.
  qreal textWidth(int width) const { return width - kNoticeIcon - kRailEntryPadding; }
  NoticeRow* row_;
};

}  // namespace

// --- NotificationBell

NotificationBell::NotificationBell(QWidget* parent) : VoIconButton(shellIcon(ShellIcon::bell), QString(), {}, parent) {
  setObjectName(QStringLiteral("notifications-bell"));
  // The badge and the animation come first: placeBadge and setUnread, called further down, use
  // them.
  badge_ = new NoticeBadge(this);
  scale_ = new QVariantAnimation(this);
  scale_->setEasingCurve(QEasingCurve::OutCubic);
  connect(scale_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    badgeScale_ = value.toDouble();
    badge_->update();
  });
  // The task is not kept: a QCoro task starts at once and runs on without its handle.
  setOnPressed([this] { showNotificationsPanel(this); });
  voWatch(this, [this] {
    setSide(touchOr(vo(), kBellSide, kBellSideTouch));
    placeBadge();
  });
  // Sets the initial size; the watcher above sets it again when the style changes, for instance
  // between touch and mouse.
  setSide(touchOr(vo(), kBellSide, kBellSideTouch));
  // Gives icon, tooltip and badge a consistent state with nothing unread; the badge's scale is set
  // directly, without animation.
  setUnread(0);
  // The tooltip is stored text, so it has to be made again in the new language, with the current
  // count.
  followLanguage(this, [this](const AppLocalizations& l10n) { setTip(bellTooltip(l10n, unread_)); });
  follow(this, notificationsProvider, &Notifications::unread, [this](int unread) { setUnread(unread); });
}

QString NotificationBell::badgeText() const { return noticeBadgeText(unread_); }

// Updates icon, tooltip and badge together. The badge animates only when it appears or disappears:
// from 0 to 2 it grows, from 2 to 3 just its text changes.
void NotificationBell::setUnread(int unread) {
  // Taken before unread_ is overwritten, as it describes the state being left.
  const bool wasShown = unread_ > 0;
  unread_ = unread;
  setIcon(shellIcon(unread > 0 ? ShellIcon::bellRinging : ShellIcon::bell));
  setTip(bellTooltip(bellL10n(this), unread));
  // The new text may need a wider pill, "9+" rather than "9" for instance.
  placeBadge();
  const double target = unread > 0 ? 1.0 : 0.0;
  const int duration = vo().motion.duration(kBadgeMotionMs);
  // Also taken when motion is off (duration 0). Stopping first matters: an animation still growing
  // the badge would otherwise go on writing badgeScale_ over the final value.
  if (wasShown == (unread > 0) || duration == 0) {
    scale_->stop();
    badgeScale_ = target;
    badge_->update();
    return;
  }
  scale_->stop();
  // Starts from the scale reached, not from 0 or 1. If the notices are read while the badge is at
  // 0.4, it shrinks from 0.4 without a jump.
  scale_->setStartValue(badgeScale_);
  scale_->setEndValue(target);
  scale_->setDuration(duration);
  scale_->start();
}

void NotificationBell::resizeEvent(QResizeEvent* event) {
  VoIconButton::resizeEvent(event);
  // The badge is placed from the right edge, so it must move when the width changes.
  placeBadge();
}

// Keeps the pill one pixel from the top and right edges: in a bell 36 wide, a pill 18 wide sits at
// x = 17. The cast relies on the constructor having put a NoticeBadge in badge_.
void NotificationBell::placeBadge() {
  const QSize pill = static_cast<NoticeBadge*>(badge_)->pill();
  badge_->setGeometry(width() - 1 - pill.width(), 1, pill.width(), pill.height());
  badge_->update();
}

// --- NoticeRow

NoticeRow::NoticeRow(std::function<void()> onTap, std::function<void()> onAction, QWidget* parent)
    : VoInteractive(parent), onAction_(std::move(onAction)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setOnTap(std::move(onTap));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kRailHeaderLeft, kRailEntryPadding, kPanelMargin, kRailEntryPadding);
  column->setSpacing(0);
  header_ = new NoticeHeader(this);
  column->addWidget(header_);
  // Holds the detail and the buttons of an expanded row, below the painted header. It is hidden
  // until rebuildExpanded shows it, so a collapsed row takes no room for it.
  extra_ = new QWidget;
  extraLayout_ = new QVBoxLayout(extra_);
  extraLayout_->setContentsMargins(kNoticeIndent, kRailEntryPadding, 0, 0);
  extraLayout_->setSpacing(kRailEntryPadding);
  column->addWidget(extra_);
  extra_->hide();
  // The title and body are said at each paint; the expanded part's buttons are made in a language.
  // A row taken out of the panel (its notice went) is outside any scope and says nothing more: its
  // texts would be read from a scope it no longer has, and the failure would stop the panel midway.
  followLanguage(this, [this](const AppLocalizations&) {
    // An empty id means that show() has not yet given the row a notice.
    if (notice_.id.isEmpty() || !LocalizationScope::nearest(this)) return;
    setSemanticLabel(title());
    if (expanded_) rebuildExpanded();
    header_->updateGeometry();
    update();
  });
}

QString NoticeRow::title() const { return noticeTitle(AppLocalizations::of(this), notice_); }
QString NoticeRow::body() const { return noticeBody(AppLocalizations::of(this), notice_); }

// Gives the row a notice, its first or a newer state of the same one. The header paints from
// notice_, so it needs no more than a new height and a repaint; the widgets below it are rebuilt
// only on a change that concerns them.
void NoticeRow::show(const VoNotice& notice, bool expanded) {
  // Must be compared before the members are overwritten. When nothing here changed, the widgets
  // stay, and with them any text selected in the detail.
  const bool rebuild = expanded != expanded_ || notice.detail != notice_.detail || notice.action != notice_.action;
  notice_ = notice;
  expanded_ = expanded;
  setObjectName(QStringLiteral("notice-") + notice.id);
  setSemanticLabel(title());
  if (rebuild) rebuildExpanded();
  header_->updateGeometry();
  header_->update();
  update();
}

// Empties the lower part and, if the row is expanded, fills it again: the detail in a box, then
// the buttons.
void NoticeRow::rebuildExpanded() {
  // takeAt hands over the item, which is deleted below; the widget it holds is not deleted with it
  // and has to go separately.
  while (QLayoutItem* item = extraLayout_->takeAt(0)) {
    // A nested layout is its own item: its widgets go, then the layout with the item.
    if (QLayout* nested = item->layout()) {
      while (QLayoutItem* inner = nested->takeAt(0)) {
        discardWidget(inner->widget());
        delete inner;
      }
    } else if (item->widget()) {
      discardWidget(item->widget());
    }
    delete item;
  }
  extra_->setVisible(expanded_);
  // A collapsed row stays empty: its widgets are made when it is opened.
  if (!expanded_) return;
  const AppLocalizations& l10n = AppLocalizations::of(this);
  if (notice_.detail) {
    auto* box = new VoSurface;
    box->setObjectName(QStringLiteral("notice-detail"));
    box->setFill([](const VoColors& c) { return c.surface; });
    box->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
    box->setRadius(VoRadius::control);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(kRailEntryPadding, kRailEntryPadding, kRailEntryPadding, kRailEntryPadding);
    auto* text = new QLabel(*notice_.detail);
    // The detail may contain characters such as "<"; plain text shows them as they are instead of
    // reading them as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    voBindStockText(text, [](const Vo& vo) { return vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted); });
    inner->addWidget(text);
    extraLayout_->addWidget(box);
  }
  // With neither an action nor a detail there is no button to place, so no empty layout is added.
  if (!notice_.action && !notice_.detail) return;
  auto* buttons = new VoFlowLayout(nullptr, kRailEntryPadding);
  if (notice_.action) {
    auto* action =
        new VoButton(noticeActionLabel(l10n, *notice_.action, notice_), onAction_, VoButtonVariant::secondary);
    action->setObjectName(QStringLiteral("notice-action"));
    action->setSmall(!Vo::of(this).touch());
    buttons->addWidget(action);
  }
  if (notice_.detail) {
    // Copied into the button's handler, which therefore does not depend on notice_.
    const QString detail = *notice_.detail;
    auto* copy = new VoButton(
        l10n.text(kCopyDetail), [detail] { voCopyText(detail); }, VoButtonVariant::ghost);
    copy->setObjectName(QStringLiteral("notice-copy"));
    copy->setSmall(!Vo::of(this).touch());
    buttons->addWidget(copy);
  }
  extraLayout_->addLayout(buttons);
}

void NoticeRow::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  // The body wraps to the width, so a new width can mean a new height.
  header_->updateGeometry();
}

void NoticeRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  // Only the background: the texts are painted by the header, a child widget above it.
  if (state.hovered) painter.fillRect(rect(), vo().colors.hover());
}

// --- NotificationsPanel

NotificationsPanel::NotificationsPanel(std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  setObjectName(QStringLiteral("notifications-panel"));
  // Taken from the parent when there is one, because that widget already stands in a language
  // scope.
  const AppLocalizations& l10n = AppLocalizations::of(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(kRailHeaderLeft, kPanelMargin, kRailEntryPadding, kRailEntryPadding);
  auto* title = new VoText(notificationsTitle(l10n), [](const Vo& vo) { return vo.type.bodyStrong(); });
  header->addWidget(title, 1);
  unreadText_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  header->addWidget(unreadText_);
  column->addLayout(header);
  auto* topLine = new VoSurface;
  topLine->setFixedHeight(1);
  topLine->setFill([](const VoColors& c) { return c.line; });
  column->addWidget(topLine);

  auto* empty = new VoEmptyState(
      {.title = l10n.text(kNothingToReport), .body = l10n.text(kNothingToReportBody), .compact = true});
  empty_ = empty;
  empty_->setContentsMargins(0, kNoticeIndent, 0, kNoticeIndent);
  column->addWidget(empty_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("notifications-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // list_ fills this inner widget, which the scroll area takes over with setWidget.
  listBox_ = new QWidget;
  list_ = new QVBoxLayout(listBox_);
  list_->setContentsMargins(0, kRailGap, 0, kRailGap);
  list_->setSpacing(0);
  scroll->setWidget(listBox_);
  voClearScrollBackground(scroll);
  column->addWidget(scroll, 1);
  // From here on listBox_ is the scroll area, so that show() hides the whole list and not just its
  // content. The inner widget is still reached through list_.
  listBox_ = scroll;

  auto* bottomLine = new VoSurface;
  bottomLine->setFixedHeight(1);
  bottomLine->setFill([](const VoColors& c) { return c.line; });
  column->addWidget(bottomLine);
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(kRailEntryPadding, kRailGap, kRailEntryPadding, kRailGap);
  // Made without a handler: show() gives both footer buttons one whenever there is something for
  // them to do.
  markAll_ = new VoButton(l10n.text(kMarkAllRead), {}, VoButtonVariant::ghost);
  markAll_->setObjectName(QStringLiteral("notifications-mark-all"));
  clear_ = new VoButton(l10n.text(kClear), {}, VoButtonVariant::ghost);
  clear_->setObjectName(QStringLiteral("notifications-clear"));
  for (VoButton* button : {markAll_, clear_}) button->setSmall(!Vo::of(this).touch());
  footer->addWidget(markAll_);
  footer->addStretch();
  footer->addWidget(clear_);
  column->addLayout(footer);

  follow(this, notificationsProvider, &Notifications::notices,
         [this](const QList<VoNotice>& notices) { show(notices); });
  // Another language: the same rows, expanded or not, say their notices in it.
  followLanguage(this, [this, title, empty](const AppLocalizations& t) {
    title->setText(notificationsTitle(t));
    empty->setTexts(t.text(kNothingToReport), t.text(kNothingToReportBody));
    markAll_->setLabel(t.text(kMarkAllRead));
    clear_->setLabel(t.text(kClear));
    // The panel may be outside any scope when the language changes; it then has no list to read
    // and leaves its rows alone.
    const ProviderScope* scope = ProviderScope::nearest(this);
    if (scope && scope->container()) show(scope->container()->read(notificationsProvider)->list());
  });
}

// The list as text, in the order shown: a row gives its title, a day header its text after "# ".
// The stretch at the end has no widget, and both casts turn that null into null, so it adds
// nothing.
QStringList NotificationsPanel::lines() const {
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i) {
    QWidget* widget = list_->itemAt(i)->widget();
    if (auto* row = qobject_cast<NoticeRow*>(widget)) {
      lines << row->title();
    } else if (auto* text = qobject_cast<VoText*>(widget)) {
      lines << QStringLiteral("# ") + text->text();
    }
  }
  return lines;
}

// Brings the whole panel in line with a list: count, empty state, footer buttons, day headers and
// rows. It may be called again with the same list, as a change of language does.
void NotificationsPanel::show(const QList<VoNotice>& notices) {
  const std::shared_ptr<Notifications> controller = ProviderScope::of(this).read(notificationsProvider);
  // Counted from the list shown, which may arrive before the controller's own count follows.
  const int unread = int(std::count_if(notices.begin(), notices.end(), [](const VoNotice& n) { return n.unread(); }));
  unreadText_->setText(unread > 0 ? unreadCountText(AppLocalizations::of(this), unread) : QString());
  empty_->setVisible(notices.isEmpty());
  listBox_->setVisible(!notices.isEmpty());
  // The handlers hold the controller itself, not the panel. With nothing unread the button gets an
  // empty handler, and so does Clear when the list is empty.
  markAll_->setOnPressed(unread > 0 ? std::function<void()>([controller] { controller->markAllRead(); })
                                    : std::function<void()>());
  clear_->setOnPressed(notices.isEmpty() ? std::function<void()>()
                                         : std::function<void()>([controller] { controller->clear(); }));
  // Forgets the expanded notice once it is gone, so that expanded_ names a notice of the list or
  // none.
  if (expanded_ &&
      std::none_of(notices.begin(), notices.end(), [&](const VoNotice& n) { return n.id == *expanded_; })) {
    expanded_.reset();
  }

  // Rows stay the same widgets from one list to the next (by notice id); day headers are redone.
  while (QLayoutItem* item = list_->takeAt(0)) delete item;
  for (const QPointer<QWidget>& header : headers_) {
    discardWidget(header);
  }
  headers_.clear();
  QSet<QString> ids;
  for (const NoticeListEntry& entry : noticeListEntries(AppLocalizations::of(this), notices, bellNowOf(this))) {
    if (entry.dayHeader) {
      auto* header = new VoText(*entry.dayHeader, [](const Vo& vo) { return vo.type.caption().withWeight(600); });
      header->setContentsMargins(kRailHeaderLeft, kRailEntryPadding, kRailHeaderLeft, kRailGap);
      headers_ << header;
      list_->addWidget(header);
      continue;
    }
    const VoNotice& notice = notices.at(entry.notice);
    ids.insert(notice.id);
    // An unknown id inserts a null pointer here, which the next test takes as a row still to be
    // made. A row whose widget was destroyed reads as null too.
    QPointer<NoticeRow>& row = rows_[notice.id];
    if (!row) {
      const QString id = notice.id;
      // The handlers keep the id rather than the notice, since the row outlives the list it came
      // from. They look the notice up at the time of the tap, in its current state, and do nothing
      // if it has gone.
      row = new NoticeRow(
          [this, id] {
            const QList<VoNotice>& now = ProviderScope::of(this).read(notificationsProvider)->list();
            const auto it = std::find_if(now.begin(), now.end(), [&](const VoNotice& n) { return n.id == id; });
            if (it != now.end()) toggle(*it);
          },
          [this, id] {
            const QList<VoNotice>& now = ProviderScope::of(this).read(notificationsProvider)->list();
            const auto it = std::find_if(now.begin(), now.end(), [&](const VoNotice& n) { return n.id == id; });
            if (it != now.end()) runAction(*it);
          },
          this);
    }
    // Comparing with an optional: while nothing is expanded, no row matches.
    row->show(notice, expanded_ == notice.id);
    list_->addWidget(row);
  }
  // Takes the spare height, so that a short list stays at the top.
  list_->addStretch();
  // Discards the rows whose notice is not in this list. erase returns the next position, hence the
  // loop without an increment of its own.
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (ids.contains(it.key())) {
      ++it;
      continue;
    }
    discardWidget(*it);
    it = rows_.erase(it);
  }
}

// Opens a notice, or closes it if it was open. One id is kept, so opening a notice closes the one
// open before. Opening or closing an unread notice also marks it read.
void NotificationsPanel::toggle(const VoNotice& notice) {
  expanded_ = expanded_ == notice.id ? std::nullopt : std::optional<QString>(notice.id);
  const std::shared_ptr<Notifications> controller = ProviderScope::of(this).read(notificationsProvider);
  if (notice.unread()) {
    controller->markRead(notice.id);  // the list comes back through the binding
  }
  // Needed even when markRead brings the list back: for a notice already read nothing in the list
  // changes, yet the row must open or close.
  show(controller->list());
}

// Takes the notice by value: the coroutine keeps its own copy across the waits, while the list it
// came from may change.
QCoro::Task<void> NotificationsPanel::runAction(VoNotice notice) {
  if (!notice.action) co_return;
  // Looked up before close_ runs, because closing the panel may take it out of the scope this
  // search needs. After close_ the code uses just this reference.
  ProviderContainer& state = ProviderScope::of(this);
  switch (*notice.action) {
    case VoNoticeAction::openAccount:
      // The panel closes first, so that it does not cover the page being opened.
      if (close_) close_();
      state.read(navProvider)->openVault();
      break;
    case VoNoticeAction::openHost:
      if (close_) close_();
      state.read(navProvider)->openParc(ParcSection::hosts);
      break;
    case VoNoticeAction::retrySync:
      // There may be no account service, in which case the action does nothing.
      if (const std::shared_ptr<AccountService> account = state.read(accountProvider)) {
        QCoro::Task<void> syncing = account->syncNow();
        co_await std::move(syncing);
      }
      break;
    case VoNoticeAction::downloadUpdate:
      // Only an address that noticeDownloadUrl accepts is opened; otherwise the press has no
      // effect.
      if (const std::optional<QUrl> url = noticeDownloadUrl(notice)) {
        const std::shared_ptr<UrlOpener> open = state.read(urlOpenerProvider);
        QCoro::Task<bool> opening = (*open)(*url);
        co_await std::move(opening);
      }
      break;
  }
}

// --- Presentation

QRect notificationsPanelRect(QSize window, const std::optional<QRect>& anchor, int contentHeight) {
  int left = window.width() - kPanelWidth - kPanelMargin;
  int top = kPanelFallbackTop;
  if (anchor) {
    // QRect::right() is the last pixel inside: left 100 and width 30 give 129, so the + 1 yields
    // the true edge, 130. The inner max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow; in a window too narrow for the panel, left is then
    // kPanelMargin.
    left = std::clamp(anchor->right() + 1 - kPanelWidth, kPanelMargin,
                      std::max(kPanelMargin, window.width() - kPanelWidth - kPanelMargin));
    top = anchor->bottom() + 1 + kPanelBelowAnchor;
  }
  // Never negative, even when the window ends above the panel's top.
  const int maxHeight = std::max(0, window.height() - top - kPanelBottomMargin);
  return {left, top, kPanelWidth, std::min(contentHeight, maxHeight)};
}

// Opens the panel and finishes when it has closed. The context supplies the style, the window and
// the place to open at; a null context opens nothing.
QCoro::Task<void> showNotificationsPanel(QWidget* context) {
  if (!context) co_return;
  const Vo vo = Vo::of(context);
  if (vo.touch()) {
    QCoro::Task<std::optional<bool>> sheet =
        showVoSheet<bool>(context,
                          [context](VoModalRoute& route) {
                            VoModalRoute* r = &route;
                            return new NotificationsPanel([r] { r->dismiss(); }, context);
                          },
                          {.side = VoSheetSide::bottom});
    co_await std::move(sheet);
    co_return;
  }
  QWidget* window = context->window();
  const std::optional<QRect> anchor =
      context->isVisible() ? std::optional(QRect(context->mapTo(window, QPoint(0, 0)), context->size())) : std::nullopt;
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.raised; });
  page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  page->setRadius(VoRadius::surface);
  VoModalRoute::Options options;
  options.barrier = QColor(Qt::transparent);
  options.dismissible = true;
  options.durationMs = vo.motion.duration(kBadgeMotionMs);
  options.transition = VoModalRoute::Transition::fade;
  // Keeps a copy of the anchor, as the function runs after this point; the position is the bell's
  // at the time of opening. The height asked for is the page's size hint.
  options.place = [anchor](QSize size, QWidget* p) {
    return notificationsPanelRect(size, anchor, p->sizeHint().height());
  };
  auto* route = new VoModalRoute(window, page, options);
  auto* layout = new QVBoxLayout(page);
  // One pixel on each side leaves the page's border uncovered.
  layout->setContentsMargins(1, 1, 1, 1);
  VoModalRoute* r = route;
  // The context is the parent while the constructor runs and reads its language; adding the panel
  // to the layout then moves it under the page.
  layout->addWidget(new NotificationsPanel([r] { r->dismiss(); }, context));
  route->open();
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

}  // namespace quorindal
