#pragma once

#include "core/clock.h"
#include "core/notifier.h"
#include "ssh/session/active_persistence.h"
#include "ssh/session/live_session_store.h"
#include "vault/host_path.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quorindal {

// The live-session record of one SSH session: published while the session runs in tmux or
// screen (or on one of the user's own computers) and an account is signed in, refreshed by a
// heartbeat, turned into a kept record or deleted when the session ends. It also tells which
// of the user's other devices show the same session (`alsoOpenOn`).
//
// Writes are never awaited and their failures are ignored: a record never changes a session.
// The store may go first (its session manager went while the session was still closing): from
// then on the publisher writes and reads nothing.
class LiveSessionPublisher {
 public:
  static constexpr std::chrono::milliseconds kHeartbeatInterval{60000};
  // Another device's record counts as open while its heartbeat is at most this old.
  static constexpr qint64 kOpenElsewhereSeconds = 180;

  // What the publisher reads from its session, each time it needs it.
  struct Session {
    std::optional<QString> hostId;  // none for a connection without a saved host
    QString sessionId;              // the persistent session id
    QString label;                  // the title of a kept record without a custom name
    bool deviceHost = false;        // one of the user's own computers
    std::function<bool()> isClosed;
    std::function<bool()> isConnected;
    std::function<ActivePersistence()> persistence;
    std::function<QString()> title;
    std::function<std::optional<QString>()> customName;
    // The aliases of the active targets of every session link, in order.
    std::function<QStringList()> linkAliases;
    std::function<bool()> isMultiPath;
    std::function<std::optional<HostPath>()> lastConnectedPath;
  };

  // `liveItemId`: a kept record of this device that the session takes over, so publishing
  // replaces it rather than adding a second one. Listens to the store until keep() or remove().
  LiveSessionPublisher(LiveSessionStore& store, Clock& clock, Session session,
                       std::optional<QString> liveItemId = std::nullopt,
                       std::chrono::milliseconds heartbeatInterval = kHeartbeatInterval);
  ~LiveSessionPublisher();
  LiveSessionPublisher(const LiveSessionPublisher&) = delete;
  LiveSessionPublisher& operator=(const LiveSessionPublisher&) = delete;

  // On every status change other than to closed (and on a path change while connected).
  void publish();
  // After a rename or a change of the session's links: only when published and connected.
  void republish();
  // At the first successful attach; a running heartbeat goes on (reconnections keep it).
  void startHeartbeat();
  // The session closed and its tmux or screen session stays on the host.
  void keep();
  // The session closed any other way, or its remote shell exited.
  void remove();

  const Notifier<QStringList>& alsoOpenOn() const { return alsoOpenOn_; }
  // Recomputed on every store change; the session calls it when it closes.
  void refreshAlsoOpenOn();
  bool published() const { return published_; }
  const std::optional<QString>& recordId() const { return recordId_; }
  bool heartbeatRunning() const;

 private:
  void onStoreChanged();
  void beat();
  void stopListening();
  void stopHeartbeat();
  std::optional<QString> takeRecord();
  void write(LiveSessionItemPtr item);
  void erase(const QString& id);

  QPointer<LiveSessionStore> store_;
  Clock& clock_;
  Session session_;
  std::chrono::milliseconds heartbeatInterval_;
  std::optional<QString> recordId_;
  bool published_ = false;
  std::optional<Timestamp> startedAt_;
  ScheduledCallHandle heartbeat_;
  Notifier<QStringList> alsoOpenOn_;
  QObject listener_;  // context of the store connection; disconnects when the publisher goes
  bool listening_ = true;
};

}  // namespace quorindal
