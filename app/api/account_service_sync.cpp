// When the vault is synchronised, and how the outcome is shown.

#include "api/account_service_impl.h"
#include "api/account_wire.h"
#include "api/api_client.h"
#include "core/error_type_name.h"
#include "core/network_monitor.h"
#include "core/signal_or_gone.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"

#include <QStringList>

#include <cstdio>

namespace quorindal {

// One sync run in progress. Callers that arrive meanwhile wait on done instead of starting a
// second run.
struct AccountServiceImpl::Flight {
  Notifier<bool> done{false};
};

namespace {

// Takes the pointer by value so that the coroutine frame keeps the notifier alive while suspended.
// The value is tested again after each wake-up, and a run that has already ended returns without
// waiting.
QCoro::Task<void> waitFor(std::shared_ptr<Notifier<bool>> done) {
  while (!done->value()) {
    QCoro::Task<bool> waiting = signalOrGone(done.get(), &NotifierSignals::changed);
    co_await std::move(waiting);
  }
}

// These codes get no timed retry. The error stays until another trigger such as syncNow, an app
// resume or a returning network starts a run.
bool isNotRetried(const QString& code) {
  return code == QStringLiteral("validation_failed") || code == QStringLiteral("payload_too_large") ||
         code == QStringLiteral("quota_exceeded");
}

// Reduces an error to one line such as "[account:network] TypeName: text". The text is cut to 300
// characters plus an ellipsis, so a long server message cannot flood the display or the log.
QString syncFailureLine(const QString& tag, const std::exception& failure) {
  QString first = QString::fromUtf8(failure.what()).section(QLatin1Char('\n'), 0, 0);
  if (const auto* account = dynamic_cast<const AccountException*>(&failure)) {
    first = account->toString();
  }
  if (first.size() > 300) first = first.left(300) + QStringLiteral("…");
  return QStringLiteral("[") + tag + QStringLiteral("] ") + errorTypeName(failure) + QStringLiteral(": ") + first;
}

}  // namespace

// Replaces a waiting timer, so several quick changes end in one run, kSyncDelay after the last of
// them. An immediate request runs now; its Task can be dropped because QCoro coroutines start at
// once and carry on without their Task object.
void AccountServiceImpl::scheduleSync(bool immediate) {
  if (status_.value() != AccountStatus::signedIn) return;
  if (syncTimer_) syncTimer_->cancel();
  syncTimer_.reset();
  if (immediate) {
    runSync();
    return;
  }
  const LifetimeGuard guard = life_.guard();
  syncTimer_ = clock_.schedule(kSyncDelay, [this, guard] {
    if (guard.gone()) return;
    runSync();
  });
}

// Lets one run happen at a time. A call during a run marks syncPending_, waits for that run and
// returns; the follow-up is started by the run itself, so ten calls in between lead to one extra
// run.
QCoro::Task<void> AccountServiceImpl::runSync() {
  if (syncInFlight_) {
    syncPending_ = true;
    // This pointer addresses done but shares ownership of the whole Flight, so the notifier
    // outlives the reset of syncInFlight_.
    auto done = std::shared_ptr<Notifier<bool>>(syncInFlight_, &syncInFlight_->done);
    QCoro::Task<void> waiting = waitFor(done);
    co_await std::move(waiting);
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  auto flight = std::make_shared<Flight>();
  syncInFlight_ = flight;
  QCoro::Task<void> running = doRunSync();
  co_await std::move(running);
  // The slot is emptied before done is signalled. A waiter such as the loop in syncNow could
  // otherwise wake up, still find the finished flight and wait on it again. The signal is sent
  // even when the service is gone, so that waiters are released.
  if (!guard.gone() && syncInFlight_ == flight) syncInFlight_.reset();
  flight->done.set(true);
  if (guard.gone()) co_return;
  // Asked for while this run went on: one more run, after the usual delay.
  if (syncPending_ && status_.value() == AccountStatus::signedIn && vault_.isUnlocked()) {
    syncPending_ = false;
    scheduleSync();
  }
}

// Performs one run and turns its outcome into status, error code and detail. A locked vault leaves
// syncPending_ set, which handleVaultStatus picks up on unlock; being offline schedules nothing,
// because handleNetwork starts the next run.
QCoro::Task<void> AccountServiceImpl::doRunSync() {
  const LifetimeGuard guard = life_.guard();
  if (status_.value() != AccountStatus::signedIn) co_return;
  if (!vault_.isUnlocked()) {
    syncPending_ = true;
    co_return;
  }
  if (!network_.online()) {
    syncStatus_.set(SyncStatus::offline);
    co_return;
  }
  syncStatus_.set(SyncStatus::syncing);
  try {
    QCoro::Task<bool> matching = vaultMatchesAccount();
    const bool matches = co_await std::move(matching);
    // On a mismatch vaultMatchesAccount has already set the error, so nothing is overwritten and
    // no retry is scheduled.
    if (guard.gone() || !matches) co_return;
    QCoro::Task<SyncReport> running = sync_.run();
    co_await std::move(running);
    if (guard.gone()) co_return;
    failures_ = 0;
    AccountState next = *state_;
    next.lastSyncedAt = clock_.now().toUTC();
    QCoro::Task<void> writing = writeState(std::move(next));
    co_await std::move(writing);
    if (guard.gone()) co_return;
    // The session may have ended while the state was being written. The display is then left to
    // whoever changed the status.
    if (status_.value() == AccountStatus::signedIn) {
      syncStatus_.set(SyncStatus::idle);
      syncErrorCode_.set(std::nullopt);
      syncErrorDetail_.set(std::nullopt);
    }
  } catch (const AccountException& failure) {
    if (guard.gone() || status_.value() != AccountStatus::signedIn) co_return;
    if (failure.code() == QStringLiteral("network")) {
      syncStatus_.set(SyncStatus::offline);
      syncErrorCode_.set(std::nullopt);
      syncErrorDetail_.set(reportSyncFailure(QStringLiteral("account:network"), failure));
      scheduleRetry();
    } else {
      syncStatus_.set(SyncStatus::error);
      syncErrorCode_.set(failure.code());
      syncErrorDetail_.set(reportSyncFailure(QStringLiteral("account:") + failure.code(), failure));
      if (!isNotRetried(failure.code())) scheduleRetry();
    }
  } catch (const VaultException&) {
    if (!guard.gone()) syncPending_ = true;  // locked meanwhile: the unlock runs it again
  } catch (const std::exception& failure) {
    if (guard.gone()) co_return;
    syncErrorDetail_.set(reportSyncFailure(QStringLiteral("unexpected"), failure));
    if (status_.value() == AccountStatus::signedIn) {
      syncStatus_.set(SyncStatus::error);
      syncErrorCode_.set(QStringLiteral("unexpected"));
      scheduleRetry();
    }
  }
}

// Stops a sync from mixing two accounts' data. An id missing since login is fetched once and kept;
// if the server gives none, the sync goes ahead unbound. A vault without an owner is bound here
// before its first rows are exchanged.
QCoro::Task<bool> AccountServiceImpl::vaultMatchesAccount() {
  const LifetimeGuard guard = life_.guard();
  if (!accountId_) {
    QCoro::Task<Json> asking = api_.get(QStringLiteral("/account"));
    const Json answer = co_await std::move(asking);
    if (guard.gone()) co_return false;
    const auto user = answer.find("user");
    if (user != answer.end() && user->is_object()) {
      rememberLocale(*user);
      if (const auto id = user->find("id"); id != user->end()) {
        if (id->is_string()) {
          accountId_ = jsonText(*user, "id", kMaxRowIdLength);
        } else if (const std::optional<qint64> number = jsonInteger(*id)) {
          accountId_ = QString::number(*number);
        }
      }
    }
    if (!accountId_) co_return true;
  }
  const VaultDocument* document = vault_.document();
  if (document && document->boundToOther(accountId_)) {
    syncStatus_.set(SyncStatus::error);
    syncErrorCode_.set(QStringLiteral("device_other_account"));
    co_return false;
  }
  if (document && !document->accountId) {
    QCoro::Task<void> binding = vault_.bindAccount(*accountId_, state_->email);
    co_await std::move(binding);
  }
  co_return true;
}

void AccountServiceImpl::scheduleRetry() {
  if (retryTimer_) retryTimer_->cancel();
  // The wait doubles from 5 seconds: 5, 10, 20, 40, 80, 160, and from the seventh failure on 300.
  // The test on failures_ also keeps the shift small however long the failures last.
  const qint64 seconds = failures_ >= 6 ? 300 : std::min<qint64>(300, 5LL << failures_);
  ++failures_;
  const LifetimeGuard guard = life_.guard();
  retryTimer_ = clock_.schedule(std::chrono::seconds(seconds), [this, guard] {
    if (guard.gone()) return;
    runSync();
  });
}

// Returns the short line for the user interface, while stderr also gets a prefix and at most four
// trimmed trace lines joined by " | ".
QString AccountServiceImpl::reportSyncFailure(const QString& tag, const std::exception& failure, const QString& trace) {
  const QString line = syncFailureLine(tag, failure);
  QString text = QStringLiteral("Quorindal sync failed ") + line;
  if (!trace.isEmpty()) {
    QStringList lines;
    for (const QString& one : trace.split(QLatin1Char('\n')).mid(0, 4)) lines.append(one.trimmed());
    text += QStringLiteral(" @ ") + lines.join(QStringLiteral(" | "));
  }
  std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
  return line;
}

// Promises a run that began after the call. Calling runSync during a flight would just join the
// older run, so this waits first, and loops because another run may have started before it
// resumes.
QCoro::Task<void> AccountServiceImpl::syncNow() {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  failures_ = 0;
  cancelTimers();
  while (syncInFlight_) {
    auto done = std::shared_ptr<Notifier<bool>>(syncInFlight_, &syncInFlight_->done);
    QCoro::Task<void> waiting = waitFor(done);
    co_await std::move(waiting);
    if (guard.gone()) co_return;
  }
  QCoro::Task<void> running = runSync();
  co_await std::move(running);
}

void AccountServiceImpl::onAppResumed() { scheduleSync(true); }

void AccountServiceImpl::handleNetwork(bool online) {
  if (online) {
    // A run that failed for any reason is tried again when the network returns, with the backoff
    // starting over. An idle or running sync is left alone.
    if (syncStatus_.value() == SyncStatus::offline || syncStatus_.value() == SyncStatus::error) {
      failures_ = 0;
      scheduleSync(true);
    }
  } else if (status_.value() == AccountStatus::signedIn) {
    syncStatus_.set(SyncStatus::offline);
  }
}

void AccountServiceImpl::handleVaultStatus() {
  if (vault_.isUnlocked() && (syncPending_ || status_.value() == AccountStatus::signedIn)) {
    // Cleared before the run starts, so that a run already in flight can set it again and still
    // get its follow-up.
    syncPending_ = false;
    scheduleSync(true);
  }
}

}  // namespace quorindal
