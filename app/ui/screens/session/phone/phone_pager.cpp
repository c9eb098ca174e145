/*
 * Shows the open sessions as pages side by side, with a header, banners, a compose bar and a key
 * bar for the current one. PhonePageStrip handles dragging and placing; PhonePager keeps one page
 * per session id and binds the other widgets to the current session. Choices travel in a circle: a
 * swipe or a mode switch only writes to the navigation or device settings controller. The mode
 * comes back through a follower that calls applyMode, and the sessions through setSessions.
 */
#include "ui/screens/session/phone/phone_pager.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/files/files_sheet.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/screens/session/phone/phone_icons.h"
#include "ui/screens/session/phone/phone_session_sheet.h"
#include "ui/screens/session/phone/phone_texts.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/screens/session/session_link_chrome.h"
#include "ui/screens/session/session_texts.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/discard_widget.h"
#include "ui/util/enum_labels.h"
#include "ui/util/link_status_text.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorindal {

namespace {

constexpr int kSwipeStart = 16;      // pixels of horizontal travel before a drag is a swipe
constexpr double kSwipeShare = 0.2;  // of the width, to turn the page
// Passed through the theme's motion setting, which may turn it into zero; animateTo then places
// the page at once.
constexpr int kSettleMs = 220;
constexpr int kTapSlop = 10;

}  // namespace

// Compares ids, not pointers. The result is also 0 when there is no current session, when it is
// not in the list and when the list is empty, so 0 does not prove that a page exists.
int phonePageIndexOf(const TerminalSessions& sessions, const TerminalSessionPtr& current) {
  if (!current) return 0;
  for (qsizetype i = 0; i < sessions.size(); ++i) {
    if (sessions[i]->id() == current->id()) return int(i);
  }
  return 0;
}

// --- PhonePageStrip

PhonePageStrip::PhonePageStrip(QWidget* parent) : QWidget(parent), settle_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("phone-pages"));
  // Each animation step changes only offset_; place then moves all pages by the same amount.
  connect(settle_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    offset_ = value.toDouble();
    place();
  });
}

// Takes the pages in display order and makes them children of the strip. Pages left out of the new
// list are neither hidden nor deleted here; syncPages discards them before it calls this.
void PhonePageStrip::setPages(const QList<QWidget*>& pages) {
  pages_ = pages;
  for (QWidget* page : pages_) {
    if (page->parentWidget() != this) page->setParent(this);
    // A widget stays hidden when it is added to a parent that is already visible, or is given a
    // new one, until it is shown.
    page->show();
  }
  // Shortening the list can leave current_ past its end: 3 with two pages left becomes 1. The
  // inner max keeps the upper bound at 0 for an empty list.
  current_ = std::clamp(current_, 0, std::max(0, int(pages_.size()) - 1));
  place();
}

// Moves without animation and without emitting settled, since the jump follows a session chosen
// elsewhere and must not choose one again.
void PhonePageStrip::jumpTo(int page) {
  settle_->stop();
  current_ = std::clamp(page, 0, std::max(0, int(pages_.size()) - 1));
  offset_ = 0;
  place();
}

// The terminal view receives the mouse events over it, so the strip has to filter them to notice a
// swipe.
void PhonePageStrip::watch(QWidget* widget) { widget->installEventFilter(this); }

void PhonePageStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void PhonePageStrip::place() {
  // The origin is the left edge of the visible part of the row. With width 400, page 1 and offset
  // 100 it is 500, which puts pages 0, 1 and 2 at -500, -100 and 300.
  const qreal origin = current_ * qreal(width()) + offset_;
  for (qsizetype i = 0; i < pages_.size(); ++i) {
    pages_[i]->setGeometry(int(std::lround(i * qreal(width()) - origin)), 0, width(), height());
  }
}

// False lets the press reach the terminal, because it is not yet known whether this will be a
// swipe.
bool PhonePageStrip::press(QPoint global) {
  settle_->stop();
  pressed_ = true;
  dragging_ = false;
  start_ = global;
  return false;
}

bool PhonePageStrip::move(QPoint global) {
  if (!pressed_) return false;
  const QPoint travel = global - start_;
  if (!dragging_) {
    // A swipe starts at 16 pixels across, and only when that exceeds the vertical travel: 20
    // across and 12 down starts one, 20 and 20 does not. Until then the moves go on to the
    // terminal. Once dragging, direction is no longer tested.
    if (std::abs(travel.x()) < kSwipeStart || std::abs(travel.x()) <= std::abs(travel.y())) return false;
    dragging_ = true;
  }
  // A finger moving left gives a positive offset and brings in the next page. The offset is always
  // measured from the press, not from the previous move.
  qreal offset = -travel.x();
  // Past the first or last page the pages follow the finger by a third only.
  const bool beyond = (current_ == 0 && offset < 0) || (current_ >= pages_.size() - 1 && offset > 0);
  if (beyond) offset /= 3;
  offset_ = offset;
  place();
  return true;
}

// Ends the gesture and reports whether it was a swipe; a press that never became one is left to
// the terminal. A swipe that falls short still goes through animateTo, which slides the same page
// back.
bool PhonePageStrip::release() {
  if (!pressed_) return false;
  pressed_ = false;
  if (!dragging_) return false;
  dragging_ = false;
  int target = current_;
  // With width 400 the limit is 80: 81 turns the page, 80 does not. One swipe turns one page at
  // most, and none past either end.
  const qreal turn = width() * kSwipeShare;
  if (offset_ > turn && current_ < pages_.size() - 1) ++target;
  if (offset_ < -turn && current_ > 0) --target;
  animateTo(target);
  return true;
}

void PhonePageStrip::animateTo(int page) {
  const bool turned = page != current_;
  // Restates the offset relative to the new page so that nothing jumps. From page 1 at offset 100
  // to page 2 with width 400 it becomes -300, and the origin stays 500; the animation then brings
  // the offset to 0.
  offset_ += (current_ - page) * qreal(width());
  current_ = page;
  const int duration = Vo::of(this).motion.duration(kSettleMs);
  if (duration > 0) {
    settle_->setDuration(duration);
    settle_->setEasingCurve(QEasingCurve::OutCubic);
    settle_->setStartValue(offset_);
    // Written as 0.0 so that both ends of the animation are doubles and can be interpolated.
    settle_->setEndValue(0.0);
    settle_->start();
  } else {
    offset_ = 0;
    place();
  }
  // Emitted as the animation starts, not when it ends, and only for a real turn. current_ is
  // already the new page, so a receiver that syncs the pages finds the strip in step and does not
  // cut the animation short.
  if (turned) Q_EMIT settled(page);
}

// Returning true keeps the event from the watched widget. That happens for moves and the release
// of a swipe, so the terminal does not take them for its own.
bool PhonePageStrip::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        return press(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      }
      break;
    case QEvent::MouseMove:
      return move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    case QEvent::MouseButtonRelease:
      return release();
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// These three handlers serve presses beside the terminal views, such as on a page's margins, which
// the plain page widgets ignore and pass up to the strip.
void PhonePageStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) press(event->globalPosition().toPoint());
}

void PhonePageStrip::mouseMoveEvent(QMouseEvent* event) { move(event->globalPosition().toPoint()); }

void PhonePageStrip::mouseReleaseEvent(QMouseEvent*) { release(); }

// --- PhonePager

PhonePager::PhonePager(TerminalSessions sessions, TerminalSessionPtr current, QWidget* parent)
    : QWidget(parent), sessions_(std::move(sessions)), current_(std::move(current)) {
  setObjectName(QStringLiteral("phone-terminal"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = buildHeader();
  column->addWidget(header_);
  auto* bannerHost = new QWidget(this);
  bannerHost->setObjectName(QStringLiteral("phone-banners"));
  banners_ = new QVBoxLayout(bannerHost);
  banners_->setContentsMargins(0, 0, 0, 0);
  banners_->setSpacing(0);
  failed_ = new VoBanner(
      QString(), VoGlyph::error, QString(),
      [this] {
        // Read at the moment of the press, so the button acts on whichever session is current
        // then.
        if (current_) current_->reconnectNow();
      },
      VoBannerTone::bad, bannerHost);
  failed_->setObjectName(QStringLiteral("phone-failed-banner"));
  banners_->addWidget(failed_);
  column->addWidget(bannerHost);

  strip_ = new PhonePageStrip(this);
  column->addWidget(strip_, 1);
  // Only asks the navigation to open the session; current_ changes later, through setSessions. The
  // range is checked because the page number indexes the pager's own list.
  connect(strip_, &PhonePageStrip::settled, this, [this](int page) {
    if (page < 0 || page >= sessions_.size()) return;
    ProviderScope::of(this).read(navProvider)->openSession(sessions_[page]->id());
  });

  compose_ = new ComposeBar(
      [this](const QString& text) {
        if (current_) current_->sendText(text);
      },
      [this] { setInputMode(TerminalInputMode::direct); }, true, false, this);
  // A callback and not a value, because the answer depends on the current session and its state at
  // the time of asking.
  compose_->setSecretInput([this] { return current_ && composeInputIsSecret(*current_); });
  column->addWidget(compose_);
  keyBar_ = new PhoneKeyBar(current_, mode_, [this] {
    setInputMode(mode_ == TerminalInputMode::composition ? TerminalInputMode::direct : TerminalInputMode::composition);
  });
  column->addWidget(keyBar_);

  countdown_ = new QTimer(this);
  countdown_->setInterval(1000);
  // Repeats applyLink each second so that the remaining time to the next attempt counts down;
  // applyLink starts and stops the timer.
  connect(countdown_, &QTimer::timeout, this, &PhonePager::applyLink);

  // Both calls reach applyMode and showCurrent reaches applyLink, which use the compose bar, the
  // key bar and the countdown, so these are created first.
  syncPages();
  showCurrent();
  // Created before the navigation follower that uses it.
  filesSheet_ = new FilesSheetHost(this);
  follow(this, navProvider, &NavController::state, [this](const NavState& nav) {
    if (nav.sftpOpen) filesSheet_->request(current_);
  });
  // An unset mode is composition here.
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings& settings) {
    applyMode(settings.inputMode.value_or(TerminalInputMode::composition));
  });
  // Redoes the texts that are composed from session state and so cannot follow the language by
  // themselves.
  followLanguage(this, [this](const AppLocalizations&) {
    applyLink();
    applyPersistence();
    applyAlsoOpenOn();
  });
  voWatch(this, [this] { restyle(); });
  restyle();
}

PhonePager::~PhonePager() = default;

QWidget* PhonePager::buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("phone-header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(4, 4, 4, 6);
  row->setSpacing(0);
  auto* back = new VoIconButton(phoneIcon(PhoneIcon::back), QString(),
                                [this] { ProviderScope::of(this).read(navProvider)->closePhoneSession(); });
  back->setObjectName(QStringLiteral("phone-back"));
  back->setSide(40);
  row->addWidget(back);

  auto* middle = new QVBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(5);
  titleRow_ = new QHBoxLayout;
  titleRow_->setSpacing(0);
  title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); });
  title_->setObjectName(QStringLiteral("phone-title"));
  // The title asks for its natural width, while the endpoint ignores its own and takes what is
  // left, so a long endpoint does not widen the header.
  title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  titleRow_->addWidget(title_);
  titleRow_->addSpacing(8);
  endpoint_ = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.colors.inkMuted); });
  endpoint_->setObjectName(QStringLiteral("phone-endpoint"));
  endpoint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleRow_->addWidget(endpoint_, 1);
  devices_ = new ShellIconView(ShellIcon::devices, 16, header);
  devices_->setObjectName(QStringLiteral("phone-also-open"));
  titleRow_->addWidget(devices_);
  middle->addLayout(titleRow_);
  auto* linkRow = new QHBoxLayout;
  linkRow->setSpacing(8);
  signal_ = new SignalLine(LinkState::connecting, 2, header);
  linkRow->addWidget(signal_, 1, Qt::AlignVCenter);
  linkText_ = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
  linkText_->setObjectName(QStringLiteral("phone-link"));
  linkText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  linkRow->addWidget(linkText_, 3);
  middle->addLayout(linkRow);
  row->addLayout(middle, 1);

  more_ = new VoIconButton(VoGlyph::more, QString(), [this] { openSessionSheet(); });
  more_->setObjectName(QStringLiteral("phone-more"));
  more_->setSide(40);
  row->addWidget(more_);
  followLanguage(header, [back, this](const AppLocalizations& t) {
    back->setTip(t.text(phone_texts::back));
    more_->setTip(t.text(phone_texts::moreOptions));
  });
  return header;
}

// The comparison comes before current_ is overwritten. The pages are synced on every call, but the
// banner and the connections are rebuilt only for another session.
void PhonePager::setSessions(TerminalSessions sessions, TerminalSessionPtr current) {
  const bool changed = current_ != current;
  sessions_ = std::move(sessions);
  current_ = std::move(current);
  syncPages();
  if (changed) showCurrent();
}

// Null for an unknown id and for a page that has been destroyed. value, unlike operator[], adds no
// entry for an unknown id.
TerminalPane* PhonePager::paneOf(const QString& sessionId) const {
  const QPointer<QWidget> page = pages_.value(sessionId);
  return page ? page->findChild<TerminalPane*>() : nullptr;
}

// Brings the pages in line with the sessions: existing ones are reused by id, so a terminal
// survives reordering, missing ones are created, and those of closed sessions are discarded.
void PhonePager::syncPages() {
  QList<QWidget*> ordered;
  QSet<QString> open;
  for (const TerminalSessionPtr& session : sessions_) {
    const QString id = session->id();
    open.insert(id);
    // Adds an empty entry for a new id, which the test below then fills; an entry whose page was
    // destroyed is refilled the same way.
    QPointer<QWidget>& page = pages_[id];
    if (!page) {
      page = new QWidget(strip_);
      page->setObjectName(QStringLiteral("phone-page-") + id);
      auto* layout = new QVBoxLayout(page);
      layout->setContentsMargins(8, 6, 8, 6);
      auto* pane = new TerminalPane(session, false, page);
      pane->setObjectName(QStringLiteral("phone-") + id);
      layout->addWidget(pane);
      strip_->watch(pane->view());
      // Qt runs the filter installed last first, so the pager sees presses and releases before the
      // strip, including the release that the strip consumes after a swipe.
      pane->view()->installEventFilter(this);
    }
    ordered << page;
  }
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (open.contains(it.key()) && *it) {
      ++it;
      continue;
    }
    discardWidget(*it);
    // erase returns the following entry; advancing the erased iterator would be invalid.
    it = pages_.erase(it);
  }
  strip_->setPages(ordered);
  // Keep the page in step with the current session, wherever it was chosen.
  const int index = phonePageIndexOf(sessions_, current_);
  // Not during a drag, so that a change in the list does not pull the page from under the finger.
  // When the strip is already on the right page, an animation in progress is left to finish.
  if (strip_->currentPage() != index && !strip_->isDragging()) strip_->jumpTo(index);
  // New pages have not yet been told whether they may take the keyboard.
  applyMode(mode_);
}

// Binds the header, banners and key bar to the current session.
void PhonePager::showCurrent() {
  // The previous session may still be open on its own page; without this its signals would go on
  // updating the header of the new one.
  for (const QMetaObject::Connection& connection : currentConnections_) disconnect(connection);
  currentConnections_.clear();
  // Before the return for a null session, so that the key bar also lets go of the old one.
  keyBar_->setSession(current_);
  if (reconnect_) discardWidget(reconnect_);
  if (!current_) return;
  reconnect_ = makeSessionReconnectBanner(current_, Clock::system(), true);
  // Index 0 puts it above the failure banner.
  banners_->insertWidget(0, reconnect_);
  TerminalSession* session = current_.get();
  currentConnections_ << connect(session, &TerminalSession::linkChanged, this, &PhonePager::applyLink)
                      << connect(session, &TerminalSession::customNameChanged, this,
                                 [this] { title_->setText(current_->title()); })
                      << connect(session, &TerminalSession::persistenceChanged, this, &PhonePager::applyPersistence)
                      << connect(session, &TerminalSession::alsoOpenOnChanged, this, [this] {
                           applyAlsoOpenOn();
                           // The header's colours depend on whether the session is open on other
                           // devices, so this change needs a repaint as well.
                           restyle();
                         });
  title_->setText(session->title());
  endpoint_->setText(session->endpoint());
  applyLink();
  applyPersistence();
  applyAlsoOpenOn();
  applyMode(mode_);
  restyle();
}

// Shows the link status and is safe to repeat, which the one-second countdown relies on.
void PhonePager::applyLink() {
  if (!current_) return;
  const LinkStatus status = current_->link();
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  signal_->setState(status.state);
  linkText_->setText(linkStatusDetailText(l10n, status, Timestamp::now()));
  // The countdown runs only while a next attempt has a time; any other status stops it, so it does
  // not tick for a connected session.
  if (isRetrying(status) && status.nextRetryAt) {
    if (!countdown_->isActive()) countdown_->start();
  } else {
    countdown_->stop();
  }
  failed_->message()->setText(linkStatusText(l10n, status));
  // The text is always kept up to date, but the banner appears only in the failed state.
  failed_->setVisible(status.state == LinkState::failed);
  compose_->setSendEnabled(status.state == LinkState::connected);
}

// Builds the badge anew each time, since its label depends on both the language and the kind of
// persistence; a session that is not persistent has none.
void PhonePager::applyPersistence() {
  if (persistence_) discardWidget(persistence_);
  persistence_ = nullptr;
  if (!current_ || !current_->isPersistent()) return;
  persistence_ = new VoBadge(activePersistenceLabel(AppLocalizations::inEffect(this), current_->persistence()));
  persistence_->setObjectName(QStringLiteral("phone-persistence"));
  // The position is looked up so that the badge always lands just before the devices icon.
  titleRow_->insertWidget(titleRow_->indexOf(devices_), persistence_);
}

void PhonePager::applyAlsoOpenOn() {
  // No current session gives an empty list, which hides the icon.
  const QStringList devices = current_ ? current_->alsoOpenOn() : QStringList();
  devices_->setVisible(!devices.isEmpty());
  const QString text =
      AppLocalizations::inEffect(this).text(phone_texts::alsoOpenOn, {{"devices", devices.join(QStringLiteral(", "))}});
  devices_->setToolTip(text);
  devices_->setAccessibleName(text);
}

// Applies a mode without storing it, so the settings follower can call it without setting off
// another change.
void PhonePager::applyMode(TerminalInputMode mode) {
  mode_ = mode;
  const bool composition = mode == TerminalInputMode::composition;
  compose_->setVisible(composition);
  keyBar_->setInputMode(mode);
  // Only the current session's terminal takes the keyboard, and only in direct mode.
  for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
    if (TerminalPane* pane = *it ? (*it)->findChild<TerminalPane*>() : nullptr) {
      pane->setAutofocus(!composition && current_ && it.key() == current_->id());
    }
  }
  if (!composition && current_) {
    // Focus is requested only for a visible pane; the autofocus flag set above covers the others.
    if (TerminalPane* pane = paneOf(current_->id()); pane && pane->isVisible()) pane->view()->setFocus();
  }
}

// Only stores the mode; the settings follower in the constructor then calls applyMode. The compose
// bar, key bar, session sheet and terminal tap all go through here, and the choice is kept with
// the device settings.
void PhonePager::setInputMode(TerminalInputMode mode) {
  ProviderScope::of(this).read(deviceSettingsProvider)->setInputMode(mode);
}

void PhonePager::openSessionSheet() {
  if (!current_) return;
  showPhoneSessionSheet(this, current_, mode_, [this](TerminalInputMode mode) { setInputMode(mode); });
}

bool PhonePager::eventFilter(QObject* watched, QEvent* event) {
  // A tap on the terminal in composition mode asks for the keyboard: direct mode.
  if (event->type() == QEvent::MouseButtonPress) {
    // Remembered for the release, which compares its own position: 6 across and 3 down make 9 and
    // count as a tap, 10 does not. Neither event is consumed, so the terminal and the strip can
    // still act on them.
    tapAt_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  } else if (event->type() == QEvent::MouseButtonRelease && mode_ == TerminalInputMode::composition && current_ &&
             current_->state() == LinkState::connected &&
             (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - tapAt_).manhattanLength() < kTapSlop) {
    setInputMode(TerminalInputMode::direct);
  }
  return QWidget::eventFilter(watched, event);
}

// The header's background is painted by the pager beneath it, so both need a repaint.
void PhonePager::restyle() {
  header_->update();
  update();
}

void PhonePager::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.background);
  const bool remote = current_ && !current_->alsoOpenOn().isEmpty();
  const QRect header = header_->geometry();
  painter.fillRect(header, remote ? vo.colors.remote() : vo.colors.surface);
  // QRect::bottom is the last row inside the rectangle, so this line covers the header's own
  // lowest pixel row and not the one below it.
  painter.fillRect(QRect(0, header.bottom(), width(), 1), remote ? vo.colors.remoteLine() : vo.colors.line);
}

}  // namespace quorindal
