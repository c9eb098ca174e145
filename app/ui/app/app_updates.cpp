#include "ui/app/app_updates.h"

#include "ui/app/local_prefs.h"

#include <QCoroSignal>

namespace quorindal {

struct AppUpdates::InFlight {
  Notifier<bool> done{false};
  std::optional<ReleaseCheck> result;
};

AppUpdateState AppUpdateState::copyWith(const AppUpdateStateChange& c) const {
  AppUpdateState s = *this;
  if (c.check) s.check = c.check;
  if (c.checkedAt) s.checkedAt = c.checkedAt;
  if (c.phase) s.phase = *c.phase;
  if (c.snooze) s.snooze = c.snooze;
  if (c.clearWhatsNew) {
    s.whatsNew.reset();
  } else if (c.whatsNew) {
    s.whatsNew = c.whatsNew;
  }
  return s;
}

AppUpdates::AppUpdates(LocalPrefs& prefs, Clock& clock, AppBuildInfo build, std::shared_ptr<ReleaseFetcher> fetcher,
                       QObject* parent)
    : QObject(parent), prefs_(prefs), clock_(clock), build_(std::move(build)), fetcher_(std::move(fetcher)) {
  load();
}

AppUpdates::~AppUpdates() = default;

QCoro::Task<void> AppUpdates::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> stored = co_await std::move(reading);
  if (guard.gone()) co_return;
  const std::optional<UpdateSnooze> snooze =
      stored.contains(updateSnoozeName()) ? UpdateSnooze::decode(stored.value(updateSnoozeName())) : std::nullopt;
  const std::optional<QString> lastSeen =
      stored.contains(lastSeenVersionName()) ? std::optional(stored.value(lastSeenVersionName())) : std::nullopt;
  if (whatsNewDue(lastSeen, build_.version)) {
    whatsNewPending_ = true;
  } else if (lastSeen != build_.version) {
    // A first start (or a downgrade) shows no release notes.
    QCoro::Task<void> writing = prefs_.write({{lastSeenVersionName(), build_.version}});
    co_await std::move(writing);
    if (guard.gone()) co_return;
  }
  if (snooze) change({.snooze = snooze});
  loaded_.set(true);
}

QCoro::Task<void> AppUpdates::waitLoaded() {
  if (!loaded_.value()) co_await qCoro(&loaded_, &NotifierSignals::changed);
}

QCoro::Task<std::optional<ReleaseCheck>> AppUpdates::check() {
  std::shared_ptr<InFlight> run = inFlight_;
  if (!run) {
    run = std::make_shared<InFlight>();
    inFlight_ = run;
    runCheck(run);
  }
  if (!run->done.value()) co_await qCoro(&run->done, &NotifierSignals::changed);
  // A copy: every caller of this run gets the result, and QCoro moves from what it returns.
  std::optional<ReleaseCheck> result = run->result;
  co_return result;
}

QCoro::Task<void> AppUpdates::runCheck(std::shared_ptr<InFlight> run) {
  const LifetimeGuard guard = life_.guard();
  const auto finish = [&](std::optional<ReleaseCheck> result) {
    run->result = std::move(result);
    if (!guard.gone() && inFlight_ == run) inFlight_.reset();
    run->done.set(true);
  };
  QCoro::Task<void> loading = waitLoaded();
  co_await std::move(loading);
  if (guard.gone() || !fetcher_) {
    finish(std::nullopt);
    co_return;
  }
  change({.phase = UpdateCheckPhase::checking});
  std::optional<ReleaseCheck> result;
  try {
    std::shared_ptr<ReleaseFetcher> fetcher = fetcher_;
    QCoro::Task<ReleaseCheck> fetching = fetcher->fetch(build_);
    result = co_await std::move(fetching);
    if (!guard.gone()) {
      change({.check = result, .checkedAt = clock_.now(), .phase = UpdateCheckPhase::done});
      QCoro::Task<void> resolving = resolveWhatsNew(*result);
      co_await std::move(resolving);
    }
  } catch (const std::exception&) {
    result.reset();
    if (!guard.gone()) change({.phase = UpdateCheckPhase::failed});
  }
  finish(std::move(result));
}

QCoro::Task<void> AppUpdates::resolveWhatsNew(const ReleaseCheck& check) {
  if (!whatsNewPending_) co_return;
  const std::optional<ReleaseInfo>& current = check.current;
  const bool hasNotes = current && !(current->notesEn.trimmed().isEmpty() && current->notesFr.trimmed().isEmpty());
  if (hasNotes && current->version == build_.version) {
    // Kept pending, and nothing written, until the notes have been shown.
    change({.whatsNew = current});
    Q_EMIT whatsNewOffered();
    co_return;
  }
  QCoro::Task<void> marking = markSeen();
  co_await std::move(marking);
}

QCoro::Task<void> AppUpdates::markSeen() {
  whatsNewPending_ = false;
  QCoro::Task<void> writing = prefs_.write({{lastSeenVersionName(), build_.version}});
  co_await std::move(writing);
}

void AppUpdates::onResume() {
  const std::optional<QDateTime>& checkedAt = state_.value().checkedAt;
  if (checkedAt && checkedAt->msecsTo(clock_.now()) < std::chrono::milliseconds(kResumeFreshness).count()) return;
  check();
}

QCoro::Task<void> AppUpdates::snooze() {
  const std::optional<ReleaseCheck>& last = state_.value().check;
  if (!last || !last->latest) co_return;
  const UpdateSnooze snooze{last->latest->version, clock_.now().toUTC().addSecs(kSnooze.count())};
  change({.snooze = snooze});
  QCoro::Task<void> writing = prefs_.write({{updateSnoozeName(), snooze.encode()}});
  co_await std::move(writing);
}

QCoro::Task<void> AppUpdates::whatsNewShown() {
  change({.clearWhatsNew = true});
  QCoro::Task<void> marking = markSeen();
  co_await std::move(marking);
}

std::optional<ReleaseInfo> AppUpdates::bannerRelease(const QDateTime& now) const {
  const AppUpdateState& s = state_.value();
  if (!s.check || !s.check->latest || !s.check->updateAvailable || s.check->required) return std::nullopt;
  if (s.snooze && s.snooze->covers(s.check->latest->version, now)) return std::nullopt;
  return s.check->latest;
}

ReleaseNoticeInput releaseNoticeInputOf(const ReleaseCheck& check) {
  ReleaseNoticeInput input;
  input.updateAvailable = check.updateAvailable;
  if (check.latest) {
    input.version = check.latest->version;
    input.notesFr = check.latest->notesFr;
    input.notesEn = check.latest->notesEn;
    input.url = check.latest->url;
  }
  return input;
}

}  // namespace quorindal
