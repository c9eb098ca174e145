#pragma once

#include "core/clock.h"
#include "core/notifier.h"
#include "ssh/session/active_persistence.h"
#include "ssh/session/live_session_store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quorindal {

// The live-session record of a local terminal that runs in a local tmux or screen while this
// computer is shared: published while an account is signed in, refreshed every minute,
// turned into a kept record when the terminal is closed and kept, deleted when it ends. It
// also tells which of the user's other devices have the same session open (`alsoOpenOn`).
//
// Writes are never awaited and their failures are ignored. The store may go first (its session
// manager went while the terminal was still ending): from then on nothing is written or read.
class LocalLiveRecord {
 public:
  static constexpr std::chrono::milliseconds kHeartbeatInterval{60000};
  // Another device's record counts as open while its heartbeat is at most this old.
  static constexpr qint64 kOpenElsewhereSeconds = 180;

  // What the record reads from its terminal, each time it needs it.
  struct Terminal {
    QString sessionId;
    ActivePersistence multiplexer = ActivePersistence::none;  // tmux, screen, or none without one
    std::function<std::optional<QString>()> publishedHostId;
    std::function<bool()> isClosed;
    std::function<bool()> isConnected;
    std::function<QString()> title;  // the custom name, else the default title
  };

  // Without a store (this computer is not shared) nothing is ever written. Listens to the
  // store until dispose().
  LocalLiveRecord(LiveSessionStore* store, Clock& clock, Terminal terminal);
  ~LocalLiveRecord();
  LocalLiveRecord(const LocalLiveRecord&) = delete;
  LocalLiveRecord& operator=(const LocalLiveRecord&) = delete;

  // At start, on every heartbeat, and when the store or the sharing changes.
  void publish();
  // After a rename: only when published and connected.
  void republish();
  // Restarts the 60 s heartbeat (with a store and a multiplexer).
  void startHeartbeat();
  // The terminal was closed and its multiplexer session stays: a detached record.
  void keep();
  // The terminal ended: its records go, from any device.
  void remove();
  // The local-share publisher changed what it publishes.
  void onShareChanged();
  void refreshAlsoOpenOn();
  // The terminal is gone: no more heartbeat, no more store changes.
  void dispose();

  const Notifier<QStringList>& alsoOpenOn() const { return alsoOpenOn_; }
  bool published() const { return published_; }
  const std::optional<QString>& recordId() const { return recordId_; }
  bool heartbeatRunning() const { return heartbeat_ && heartbeat_->isActive(); }

 private:
  bool multiplexed() const;
  SessionPersistence persistence() const;
  // This device's kept record of the same session.
  std::optional<QString> ownKeptRecordId() const;
  void onStoreChanged();
  void stopHeartbeat();
  void beat();
  std::optional<QString> takeRecord();
  void write(LiveSessionItemPtr item);

  QPointer<LiveSessionStore> store_;
  Clock& clock_;
  Terminal terminal_;
  std::optional<QString> recordId_;
  bool published_ = false;
  std::optional<Timestamp> startedAt_;
  ScheduledCallHandle heartbeat_;
  Notifier<QStringList> alsoOpenOn_;
  QObject listener_;  // context of the store connection
};

}  // namespace quorindal
