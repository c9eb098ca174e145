#pragma once

// Reads the account's security-event log while signed in and turns each new event into a
// notice, so the bell shows the alerts the server also e-mails. The position (address "|" last
// id) is kept per device; the history before the first poll gives no notice.

#include "api/account_types.h"
#include "core/clock.h"
#include "core/lifetime.h"
#include "ui/app/vo_notice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

class AccountService;
class LocalPrefs;
class Notifications;
enum class AccountStatus;

class AccountEventsPoller : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kInterval{900};
  static constexpr std::chrono::seconds kResumeGap{120};
  static inline const QString kPref = QStringLiteral("accountEventsLastId");

  AccountEventsPoller(AccountService& account, LocalPrefs& prefs, Notifications& notifications, Clock& clock,
                      QObject* parent = nullptr);
  ~AccountEventsPoller() override;

  void onAccount(AccountStatus status, const std::optional<QString>& email);
  void start();
  void stop();
  void onResumed();
  QCoro::Task<void> poll();

  bool running() const { return timer_ != nullptr; }
  bool busy() const { return busy_; }

  // The notice one event becomes; none for an event name outside the table.
  static std::optional<VoNotice> noticeOf(const AccountEvent& event);

 private:
  void arm();
  QCoro::Task<void> pollSteps();

  AccountService& account_;
  LocalPrefs& prefs_;
  Notifications& notifications_;
  Clock& clock_;
  ScheduledCallHandle timer_;
  std::optional<QDateTime> lastPollStart_;
  bool busy_ = false;
  std::optional<QString> email_;
  Lifetime life_;
};

}  // namespace quorindal
