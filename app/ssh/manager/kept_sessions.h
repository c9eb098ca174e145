#pragma once

// Keeps the vault's live-session records in line with the tmux and screen sessions that
// really run: records for sessions found on a host, removal of records whose session ended or
// whose device stopped refreshing them, and ending a kept session on its host.

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"
#include "ssh/manager/kept_terminate_outcome.h"
#include "ssh/manager/one_shot_connection.h"
#include "ssh/session/live_session_store.h"
#include "ssh/session/remote_session_info.h"
#include "ssh/transport/ssh_exec_result.h"
#include "vault/vault_repository.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorindal {

// Runs one command on a host within a time limit (a session's or a connection's exec).
using RemoteExec = std::function<QCoro::Task<SshExecResult>(QString command, std::chrono::milliseconds limit)>;

class KeptSessions {
 public:
  // A live record whose heartbeat is this old no longer stands for a running session.
  static constexpr qint64 kStaleSeconds = 120;
  // Another device's live record is left alone until its heartbeat is older than this.
  static constexpr qint64 kForeignStaleSeconds = 30 * 60;
  static constexpr std::chrono::seconds kListLimit{10};
  static constexpr std::chrono::seconds kCommandLimit{5};

  // Every argument must outlive the object.
  KeptSessions(VaultRepository& vault, LiveSessionStore& store, ConnectionLog& log, Clock& clock)
      : vault_(vault), store_(store), log_(log), clock_(clock) {}

  // The engine's sessions on a host, from every tmux socket (the first one naming an id wins)
  // or from screen; none when a listing fails.
  static QCoro::Task<std::optional<QList<RemoteSessionInfo>>> listOnHost(RemoteExec exec, bool screen);

  // After an SSH session's first attach: lists the host's sessions through it and reconciles
  // them with the host's records. `openIds` is read after the listing. Never throws.
  QCoro::Task<void> discoverOnHost(QString hostId, bool screen, RemoteExec exec,
                                   std::function<QSet<QString>()> openIds);

  // Writes a kept record for each found session no record and no open terminal knows, and
  // deletes the host's records whose session is gone. Only while the vault is unlocked.
  void reconcileFound(const QList<RemoteSessionInfo>& found, const QString& hostId, const QString& label,
                      const QSet<QString>& openIds, SessionPersistence persistence);

  // Deletes this device's live records that no open session owns, and other devices' long
  // silent ones. Kept records are never touched.
  void reconcileOwn(const QSet<QString>& openIds);

  // Ends the record's session on the host through `exec`; throws what the commands throw.
  static QCoro::Task<KeptTerminateOutcome> killRemote(RemoteExec exec, LiveSessionItemPtr record);

  // Connects to the record's host and ends its session there; never throws.
  QCoro::Task<KeptTerminateOutcome> terminateOnHost(LiveSessionItemPtr record, OneShotTarget target,
                                                    CredentialsReader credentials, SshClientConnector& connector,
                                                    const HostKeyStore& pins, std::chrono::milliseconds connectTimeout);

  // Deletes every record of this host and session id, one after the other, ignoring failures.
  QCoro::Task<void> forget(QString hostId, QString sessionId);

  // Grows with each forget(). A listing taken before a forget may still name the session that
  // was just ended: its caller compares the count from before the listing and drops the listing
  // when it moved, so an ended session's record never comes back.
  quint64 forgetCount() const { return forgetCount_; }

 private:
  bool unlocked() const { return vault_.status().value() == VaultStatus::unlocked; }
  Timestamp now() const { return Timestamp::fromDateTime(clock_.now()); }
  void erase(const QString& id);

  VaultRepository& vault_;
  LiveSessionStore& store_;
  ConnectionLog& log_;
  Clock& clock_;
  quint64 forgetCount_ = 0;
  Lifetime life_;  // a listing, connection or deletion still running when the manager goes touches nothing after
};

}  // namespace quorindal
