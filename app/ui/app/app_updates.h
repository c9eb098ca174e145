#pragma once

// The one holder of what the application knows about its releases: the last good release
// check, whether a check is under way, the user's "Later", and the release notes of a newly
// installed version waiting to be shown. Every caller of check() shares the request under way.

#include "core/app_updates/app_build_info.h"
#include "core/app_updates/release_fetcher.h"
#include "core/app_updates/release_info.h"
#include "core/app_updates/update_snooze.h"
#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/account_notice_input.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

namespace quorindal {

class LocalPrefs;

enum class UpdateCheckPhase { idle, checking, done, failed };

struct AppUpdateStateChange {
  std::optional<ReleaseCheck> check;
  std::optional<QDateTime> checkedAt;
  bool clearWhatsNew = false;  // wins over whatsNew
  std::optional<UpdateCheckPhase> phase;
  std::optional<UpdateSnooze> snooze;
  std::optional<ReleaseInfo> whatsNew;
};

struct AppUpdateState {
  std::optional<ReleaseCheck> check;  // the last successful check
  UpdateCheckPhase phase = UpdateCheckPhase::idle;
  std::optional<QDateTime> checkedAt;  // of the last successful check
  std::optional<UpdateSnooze> snooze;
  std::optional<ReleaseInfo> whatsNew;  // notes of the running version, waiting to be shown

  // Given values replace; check, checkedAt and snooze are never cleared.
  AppUpdateState copyWith(const AppUpdateStateChange& change) const;
  bool required() const { return check && check->required; }

  bool operator==(const AppUpdateState&) const = default;
};

class AppUpdates : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kResumeFreshness{600};
  static constexpr std::chrono::seconds kSnooze{259200};
  static QString lastSeenVersionName() { return QStringLiteral("lastSeenVersion"); }
  static QString updateSnoozeName() { return QStringLiteral("updateSnooze"); }

  // No fetcher switches the checks off. The stored preferences are read at once, in the
  // background.
  AppUpdates(LocalPrefs& prefs, Clock& clock, AppBuildInfo build, std::shared_ptr<ReleaseFetcher> fetcher,
             QObject* parent = nullptr);
  ~AppUpdates() override;

  const Notifier<AppUpdateState>& state() const { return state_; }
  const AppBuildInfo& build() const { return build_; }
  bool enabled() const { return fetcher_ != nullptr; }

  // One release check, or the one under way; none when checks are off or the check failed.
  // Never throws.
  QCoro::Task<std::optional<ReleaseCheck>> check();
  // Checks unless the last successful check is younger than ten minutes.
  void onResume();
  // Postpones the prompt for the current latest release by three days.
  QCoro::Task<void> snooze();
  // The notes were shown: cleared, and the running version marked seen.
  QCoro::Task<void> whatsNewShown();

  // The release the update banner announces at `now`: an available, not required, not
  // postponed latest release.
  std::optional<ReleaseInfo> bannerRelease(const QDateTime& now) const;

 Q_SIGNALS:
  // A check set release notes to show (again, for the same release after a new check).
  void whatsNewOffered();

 private:
  struct InFlight;
  QCoro::Task<void> load();
  QCoro::Task<void> waitLoaded();
  QCoro::Task<void> runCheck(std::shared_ptr<InFlight> run);
  QCoro::Task<void> resolveWhatsNew(const ReleaseCheck& check);
  QCoro::Task<void> markSeen();
  void change(const AppUpdateStateChange& change) { state_.set(state_.value().copyWith(change)); }

  LocalPrefs& prefs_;
  Clock& clock_;
  AppBuildInfo build_;
  std::shared_ptr<ReleaseFetcher> fetcher_;
  Notifier<AppUpdateState> state_;
  Notifier<bool> loaded_{false};
  bool whatsNewPending_ = false;
  std::shared_ptr<InFlight> inFlight_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// What the update notice reads of a check: its latest release.
ReleaseNoticeInput releaseNoticeInputOf(const ReleaseCheck& check);

}  // namespace quorindal
