#include "ui/app/account_events_poller.h"

#include "api/account_service.h"
#include "core/ignoring_failure.h"
#include "ui/app/local_prefs.h"
#include "ui/app/notifications.h"

namespace quorindal {
namespace {

struct EventKind {
  const char* name;
  VoNoticeKind kind;
  bool opensAccount;
};

constexpr EventKind kEvents[] = {
    {"new_device", VoNoticeKind::info, true},
    {"new_country", VoNoticeKind::warning, true},
    {"web_login", VoNoticeKind::info, false},
    {"admin_web_login", VoNoticeKind::info, false},
    {"password_changed", VoNoticeKind::warning, false},
    {"totp_enabled", VoNoticeKind::info, false},
    {"totp_disabled", VoNoticeKind::warning, false},
    {"totp_recovery_code_used", VoNoticeKind::warning, false},
    {"account_locked", VoNoticeKind::warning, false},
    {"device_revoked", VoNoticeKind::info, false},
    {"google_linked", VoNoticeKind::info, false},
    {"google_unlinked", VoNoticeKind::info, false},
    {"mcp_authorized", VoNoticeKind::info, false},
    {"mcp_revoked_all", VoNoticeKind::info, false},
    {"trusted_device_added", VoNoticeKind::info, false},
    {"recovery_key_rotated", VoNoticeKind::info, false},
};

constexpr int kPageLimit = 100;

}  // namespace

AccountEventsPoller::AccountEventsPoller(AccountService& account, LocalPrefs& prefs, Notifications& notifications,
                                         Clock& clock, QObject* parent)
    : QObject(parent), account_(account), prefs_(prefs), notifications_(notifications), clock_(clock) {}

AccountEventsPoller::~AccountEventsPoller() {
  life_.end();
  stop();
}

std::optional<VoNotice> AccountEventsPoller::noticeOf(const AccountEvent& event) {
  const EventKind* kind = nullptr;
  for (const EventKind& one : kEvents) {
    if (event.event == QLatin1String(one.name)) kind = &one;
  }
  if (!kind) return std::nullopt;
  VoNotice notice;
  notice.id = QStringLiteral("account_event:") + QString::number(event.id);
  notice.kind = kind->kind;
  notice.code = QStringLiteral("account_event");
  notice.args.append({QStringLiteral("event"), event.event});
  if (event.device) notice.args.append({QStringLiteral("device"), *event.device});
  if (event.country) {
    const QString place = (*event.country + QLatin1Char(' ') + event.flag).trimmed();
    if (!place.isEmpty()) notice.args.append({QStringLiteral("place"), place});
  }
  if (event.client) notice.args.append({QStringLiteral("client"), *event.client});
  if (event.count) notice.args.append({QStringLiteral("count"), QString::number(*event.count)});
  if (event.thisDevice) notice.args.append({QStringLiteral("this_device"), QStringLiteral("true")});
  notice.createdAt = Timestamp::fromDateTime(event.at);
  if (kind->opensAccount) notice.action = VoNoticeAction::openAccount;
  return notice;
}

void AccountEventsPoller::onAccount(AccountStatus status, const std::optional<QString>& email) {
  if (status == AccountStatus::signedIn) {
    if (timer_ && email_ == email) return;
    email_ = email;
    start();
    return;
  }
  email_.reset();
  stop();
}

void AccountEventsPoller::arm() {
  const LifetimeGuard guard = life_.guard();
  timer_ = clock_.schedule(kInterval, [this, guard] {
    if (guard.gone() || !timer_) return;
    arm();
    ignoringFailure(poll());
  });
}

void AccountEventsPoller::start() {
  stop();
  arm();
  ignoringFailure(poll());
}

void AccountEventsPoller::stop() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void AccountEventsPoller::onResumed() {
  if (!timer_) return;
  if (lastPollStart_ && lastPollStart_->msecsTo(clock_.now()) <= kResumeGap.count() * 1000) return;
  ignoringFailure(poll());
}

QCoro::Task<void> AccountEventsPoller::poll() {
  if (busy_ || account_.status().value() != AccountStatus::signedIn) co_return;
  const LifetimeGuard guard = life_.guard();
  busy_ = true;
  lastPollStart_ = clock_.now();
  try {
    QCoro::Task<void> steps = pollSteps();
    co_await std::move(steps);
  } catch (...) {
    // A failed poll says nothing; the next tick or resume tries again.
  }
  if (!guard.gone()) busy_ = false;
}

QCoro::Task<void> AccountEventsPoller::pollSteps() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> prefs = co_await std::move(reading);
  if (guard.gone()) co_return;
  const QString email = account_.email().value_or(QString());
  const QStringList parts = prefs.value(kPref).split(QLatin1Char('|'));
  std::optional<qint64> position;
  if (parts.size() == 2 && parts[0] == email) {
    bool ok = false;
    const qint64 id = parts[1].toLongLong(&ok);
    if (ok) position = id;
  }

  if (!position) {
    // The history before this device's first poll gives no notice: only its newest id is kept.
    QCoro::Task<AccountEventsPage> first = account_.events(0, 1);
    AccountEventsPage page = co_await std::move(first);
    if (guard.gone()) co_return;
    qint64 newest = page.lastId.value_or(0);
    while (page.hasMore && !page.events.isEmpty()) {
      QCoro::Task<AccountEventsPage> next = account_.events(page.lastId.value_or(0), kPageLimit);
      page = co_await std::move(next);
      if (guard.gone()) co_return;
      if (page.lastId) newest = *page.lastId;
    }
    QCoro::Task<void> writing = prefs_.write({{kPref, email + QLatin1Char('|') + QString::number(newest)}});
    co_await std::move(writing);
    co_return;
  }

  qint64 running = *position;
  for (;;) {
    QCoro::Task<AccountEventsPage> asking = account_.events(running, kPageLimit);
    const AccountEventsPage page = co_await std::move(asking);
    if (guard.gone()) co_return;
    for (const AccountEvent& event : page.events) {
      running = event.id;
      if (const std::optional<VoNotice> notice = noticeOf(event)) ignoringFailure(notifications_.add(*notice));
    }
    // A page that says more follows but holds no event would be asked for again forever.
    if (!page.hasMore || page.events.isEmpty()) break;
  }
  if (running != *position) {
    QCoro::Task<void> writing = prefs_.write({{kPref, email + QLatin1Char('|') + QString::number(running)}});
    co_await std::move(writing);
  }
}

}  // namespace quorindal
