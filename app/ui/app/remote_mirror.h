#pragma once

// Shows here, live, the persistent terminals another of the user's devices started on this
// computer: each new one opens beside the session in view, with a notice naming the device.
// One scan at a time; a session is opened at most once per run, even when opening it failed or
// the user closed it since.

#include "core/clock.h"
#include "core/lifetime.h"
#include "vault/live_session_item.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

class DeviceSettingsController;
class LocalShareActions;
class NavController;
class Notifications;
class SessionManager;
class VaultRepository;

// Each function answers null when the service is not there.
struct RemoteMirrorServices {
  std::function<LocalShareActions*()> localShare;
  std::function<VaultRepository*()> vault;
  std::function<SessionManager*()> sessions;
  std::function<DeviceSettingsController*()> deviceSettings;
  std::function<NavController*()> nav;
  std::function<Notifications*()> notifications;
  // This device's id on the account; none while signed out.
  std::function<std::optional<QString>()> deviceId;
  Clock* clock = nullptr;
};

// A heartbeat older than this and the terminal is taken as gone on the other device.
inline constexpr qint64 kMirrorFreshSeconds = 180;

// Of `visible` (in its order): the attached, fresh, persistent sessions on `localHostId` that
// another device published and that are not in `opened`.
QList<LiveSessionItemPtr> sessionsToMirror(const QList<LiveSessionItemPtr>& visible, const QString& localHostId,
                                           const std::optional<QString>& deviceId, Timestamp now,
                                           const QSet<QString>& opened);

class RemoteMirror {
 public:
  explicit RemoteMirror(RemoteMirrorServices services);
  ~RemoteMirror();
  RemoteMirror(const RemoteMirror&) = delete;
  RemoteMirror& operator=(const RemoteMirror&) = delete;

  // Opens what is new; a call during a busy scan does nothing (the next vault change scans).
  QCoro::Task<void> scan();
  bool busy() const { return busy_; }

 private:
  QCoro::Task<void> open(LiveSessionItemPtr record, LifetimeGuard guard);

  RemoteMirrorServices services_;
  bool busy_ = false;
  QSet<QString> opened_;
  Lifetime life_;
};

}  // namespace quorindal
