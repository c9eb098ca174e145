/*
 * Compares the vault's live-session records with the sessions a host reports, and ends single
 * sessions there. Discovery runs listOnHost and passes its list to reconcileFound, which adds
 * records first and then deletes outdated ones; terminateOnHost connects, runs killRemote and then
 * forget. These coroutines suspend while commands run, so those that use members afterwards take a
 * guard from life_ and test it first. forgetCount_ ties the two paths together: forget raises it,
 * and discovery drops a listing that was under way at that moment.
 */
#include "ssh/manager/kept_sessions.h"

#include "core/error_type_name.h"
#include "core/ignoring_failure.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/remote_persistence.h"
#include "vault/host_item.h"
#include "vault/vault_ids.h"

#include <exception>

namespace quorindal {
namespace {

// Takes `exec` by value, so this coroutine's frame keeps its own copy of the callable until the
// command has finished. Callers can pass the same `exec` again for their next command.
QCoro::Task<SshExecResult> send(RemoteExec exec, QString command, std::chrono::milliseconds limit) {
  QCoro::Task<SshExecResult> running = exec(std::move(command), limit);
  co_return co_await std::move(running);
}

// The current tmux socket, then the earlier ones, in the order they are searched.
QStringList tmuxSockets() { return QStringList{RemotePersistence::socket()} + RemotePersistence::earlierSockets(); }

// Blank lines do not count: an output of "\n  \n" holds no text, and neither does an empty one.
bool holdsText(const QString& output) {
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) return true;
  }
  return false;
}

// Asks up to three questions in a fixed order: does the session exist, does another client use it,
// and only then the kill. The client check must come before the kill, because it is what protects
// someone else's open terminal. Whatever `exec` throws passes through to the caller.
QCoro::Task<KeptTerminateOutcome> killScreen(RemoteExec exec, QString id) {
  const auto limit = KeptSessions::kCommandLimit;
  QCoro::Task<SshExecResult> asking = send(exec, RemotePersistence::screenHasSession(id), limit);
  const SshExecResult present = co_await std::move(asking);
  // A non-zero exit status means screen does not know the id, so there is nothing left to end.
  if (present.exitCode != 0) co_return KeptTerminateOutcome::gone;
  QCoro::Task<SshExecResult> askingShared = send(exec, RemotePersistence::screenHasOtherClients(id), limit);
  const SshExecResult shared = co_await std::move(askingShared);
  // The opposite reading from the step before: here exit status 0 is the answer that stops the
  // kill.
  if (shared.exitCode == 0) co_return KeptTerminateOutcome::attachedElsewhere;
  QCoro::Task<SshExecResult> killing = send(exec, RemotePersistence::screenKill(id), limit);
  co_await std::move(killing);
  co_return KeptTerminateOutcome::killed;
}

// Works like killScreen, but first has to find the socket that holds the session. The client
// listing and the kill then go to that same socket, since another tmux server would not know the
// session.
QCoro::Task<KeptTerminateOutcome> killTmux(RemoteExec exec, QString id) {
  const auto limit = KeptSessions::kCommandLimit;
  std::optional<QString> socket;
  const QStringList sockets = tmuxSockets();
  for (const QString& candidate : sockets) {
    QCoro::Task<SshExecResult> asking = send(exec, RemotePersistence::tmuxHasSession(id, candidate), limit);
    const SshExecResult has = co_await std::move(asking);
    if (has.exitCode == 0) {
      socket = candidate;
      // The first match wins, as in listOnHost, so the session ended is the one the listing would
      // have named.
      break;
    }
  }
  if (!socket) co_return KeptTerminateOutcome::gone;
  QCoro::Task<SshExecResult> listing = send(exec, RemotePersistence::tmuxListClients(id, *socket), limit);
  const SshExecResult clients = co_await std::move(listing);
  // The exit status alone does not answer the question here: a listing that succeeds with no text
  // means nobody is attached, and the kill goes ahead.
  if (clients.exitCode == 0 && holdsText(clients.stdout)) co_return KeptTerminateOutcome::attachedElsewhere;
  QCoro::Task<SshExecResult> killing = send(exec, RemotePersistence::tmuxKill(id, *socket), limit);
  co_await std::move(killing);
  co_return KeptTerminateOutcome::killed;
}

}  // namespace

QCoro::Task<std::optional<QList<RemoteSessionInfo>>> KeptSessions::listOnHost(RemoteExec exec, bool screen) {
  QList<RemoteSessionInfo> found;
  QSet<QString> ids;
  // Keeps the first entry for an id. If both the current socket and an earlier one name "a", the
  // title and creation time from the current socket stay.
  const auto add = [&](const QList<RemoteSessionInfo>& sessions) {
    for (const RemoteSessionInfo& session : sessions) {
      if (ids.contains(session.sessionId)) continue;
      ids.insert(session.sessionId);
      found.append(session);
    }
  };
  try {
    if (screen) {
      QCoro::Task<SshExecResult> listing = send(exec, RemotePersistence::screenList(), kListLimit);
      const SshExecResult listed = co_await std::move(listing);
      add(RemotePersistence::parseScreenList(listed.stdout));
    } else {
      const QStringList sockets = tmuxSockets();
      for (const QString& socket : sockets) {
        QCoro::Task<SshExecResult> listing = send(exec, RemotePersistence::tmuxListSessions(socket), kListLimit);
        const SshExecResult listed = co_await std::move(listing);
        add(RemotePersistence::parseTmuxList(listed.stdout));
      }
    }
  } catch (const std::exception&) {
    // Sessions already collected from other sockets are dropped too. reconcileFound deletes
    // records of sessions the list does not name, so a partial list could delete records of
    // running sessions. An empty list is different: it means the listing worked and found nothing.
    co_return std::nullopt;
  }
  co_return found;
}

QCoro::Task<void> KeptSessions::discoverOnHost(QString hostId, bool screen, RemoteExec exec,
                                               std::function<QSet<QString>()> openIds) {
  // Spares the host a command when the result could not be recorded. The lock state and the host
  // are checked again after the listing, as both can change meanwhile.
  if (!unlocked() || !store_.canRecordKept() || !vault_.byId<HostItem>(hostId)) co_return;
  const LifetimeGuard guard = life_.guard();
  // Must be read before the listing starts. With a count of 4 here, a forget during the listing
  // makes it 5, and the result is dropped below.
  const quint64 forgetsBefore = forgetCount_;
  QCoro::Task<std::optional<QList<RemoteSessionInfo>>> listing = listOnHost(std::move(exec), screen);
  const std::optional<QList<RemoteSessionInfo>> found = co_await std::move(listing);
  // guard.gone() has to stay first: the later conditions read members, which may no longer exist
  // once the guard is gone.
  if (guard.gone() || !found || !unlocked() || forgetCount_ != forgetsBefore) co_return;
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) co_return;
  const QString label = host->label().isEmpty() ? host->address() : host->label();
  // openIds() is called only now, so a terminal opened during the listing counts as open and gets
  // no kept record.
  reconcileFound(*found, hostId, label, openIds(), screen ? SessionPersistence::screen : SessionPersistence::tmux);
}

// Works in two passes over one snapshot of the host's records, taken before anything is written.
// Records added by the first pass are therefore not candidates for deletion in the second. Ids in
// `openIds` are left alone by both passes.
void KeptSessions::reconcileFound(const QList<RemoteSessionInfo>& found, const QString& hostId, const QString& label,
                                  const QSet<QString>& openIds, SessionPersistence persistence) {
  if (!unlocked()) return;
  const Timestamp at = now();
  QList<LiveSessionItemPtr> records;
  QSet<QString> known;
  for (const LiveSessionItemPtr& record : store_.all()) {
    if (record->hostId() != hostId) continue;
    records.append(record);
    known.insert(record->sessionId());
  }

  QSet<QString> foundIds;
  for (const RemoteSessionInfo& session : found) {
    foundIds.insert(session.sessionId);
    if (known.contains(session.sessionId) || openIds.contains(session.sessionId)) continue;
    // With label "web" and title "build" the record is called "web · build"; without a title it is
    // just "web".
    const QString title = session.title ? label + QStringLiteral(" · ") + *session.title : label;
    // Setting detachedAt marks the record as kept rather than live, which is why reconcileOwn will
    // skip it. When the host gave no creation time, the time of this run stands in for it.
    ignoringFailure(store_.upsert(
        std::make_shared<const LiveSessionItem>(VaultIds::random(), at,
                                                LiveSessionItem::Fields{.hostId = hostId,
                                                                        .sessionId = session.sessionId,
                                                                        .persistence = persistence,
                                                                        .deviceId = store_.keptDeviceId(),
                                                                        .deviceName = store_.name(),
                                                                        .title = title,
                                                                        .startedAt = session.createdAt.value_or(at),
                                                                        .lastSeenAt = at,
                                                                        .links = {},
                                                                        .address = std::nullopt,
                                                                        .detachedAt = at})));
  }

  for (const LiveSessionItemPtr& record : records) {
    if (foundIds.contains(record->sessionId()) || openIds.contains(record->sessionId())) continue;
    // `ended` is true for a kept record, which goes as soon as the listing lacks its session. A
    // live record gets 120 seconds of grace, since its session may have started after the listing:
    // at 12:00:00 one last seen at 11:58:00 is deleted, one from 11:58:01 stays.
    const bool ended = record->detachedAt().has_value();
    const bool silent = !ended && record->lastSeenAt() <= at.addSecs(-kStaleSeconds);
    if (ended || silent) erase(record->id());
  }
}

void KeptSessions::reconcileOwn(const QSet<QString>& openIds) {
  const QString deviceId = store_.deviceId();
  // Without a device id, own and foreign records cannot be told apart, so nothing is deleted.
  if (!unlocked() || deviceId.isEmpty()) return;
  const bool available = store_.available();
  const Timestamp silentSince = now().addSecs(-kForeignStaleSeconds);
  for (const LiveSessionItemPtr& record : store_.all()) {
    if (record->detachedAt()) continue;
    if (record->deviceId() == deviceId) {
      // Own records need no age limit, because `openIds` tells directly whether a session is still
      // open. While the store is not available, this device's live records go even for open
      // sessions, and other devices' records stay. A foreign record exactly 30 minutes old also
      // stays, as the comparison below is strict.
      if (!(available && openIds.contains(record->sessionId()))) erase(record->id());
    } else if (available && record->lastSeenAt() < silentSince) {
      erase(record->id());
    }
  }
}

// Anything other than screen is handled as tmux.
QCoro::Task<KeptTerminateOutcome> KeptSessions::killRemote(RemoteExec exec, LiveSessionItemPtr record) {
  if (record->persistence() == SessionPersistence::screen) {
    QCoro::Task<KeptTerminateOutcome> killing = killScreen(std::move(exec), record->sessionId());
    co_return co_await std::move(killing);
  }
  QCoro::Task<KeptTerminateOutcome> killing = killTmux(std::move(exec), record->sessionId());
  co_return co_await std::move(killing);
}

// Connects, ends the session, deletes its records and closes the connection, in that order.
// Failures come back as `unreachable` instead of as exceptions, including an error from reading
// the credentials, since credentials() is called inside the try block.
QCoro::Task<KeptTerminateOutcome> KeptSessions::terminateOnHost(LiveSessionItemPtr record, OneShotTarget target,
                                                                CredentialsReader credentials,
                                                                SshClientConnector& connector, const HostKeyStore& pins,
                                                                std::chrono::milliseconds connectTimeout) {
  const LifetimeGuard guard = life_.guard();
  std::unique_ptr<SshTransport> transport;
  // The handlers only store the reason. Writing it needs log_, which may be used only after the
  // guard has been tested.
  std::optional<QString> connectFailure;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting =
        connectOneShot(connector, pins, target, credentials(), connectTimeout);
    transport = co_await std::move(connecting);
  } catch (const SshConnectException& failure) {
    connectFailure = sshConnectFailureName(failure.kind());
  } catch (const std::exception& error) {
    connectFailure = errorTypeName(error);
  }
  // The manager went while connecting: the session is left running, its record in place.
  if (guard.gone()) {
    if (transport) {
      QCoro::Task<void> closing = closeOneShot(std::move(transport));
      co_await std::move(closing);
    }
    co_return KeptTerminateOutcome::unreachable;
  }
  if (connectFailure) {
    logOneShot(log_, target, QStringLiteral("failed"), "terminate_kept: " + *connectFailure);
    co_return KeptTerminateOutcome::unreachable;
  }

  SshTransport* connection = transport.get();
  // Captures a raw pointer, so the commands must be finished before `transport` is moved into
  // closeOneShot below.
  RemoteExec exec = [connection](QString command, std::chrono::milliseconds limit) {
    return runRemoteScript(*connection, std::move(command), limit);
  };
  KeptTerminateOutcome outcome = KeptTerminateOutcome::unreachable;
  try {
    QCoro::Task<KeptTerminateOutcome> killing = killRemote(std::move(exec), record);
    outcome = co_await std::move(killing);
    // Both `killed` and `gone` mean the session no longer runs, so its records go. The guard is
    // tested again before logging because forget suspends too.
    if (!guard.gone() && outcome != KeptTerminateOutcome::attachedElsewhere) {
      QCoro::Task<void> forgetting = forget(record->hostId(), record->sessionId());
      co_await std::move(forgetting);
    }
    if (!guard.gone()) {
      logOneShot(log_, target, QStringLiteral("disconnected"), "terminate_kept: " + nameOf(outcome));
    }
  } catch (const std::exception&) {
    outcome = KeptTerminateOutcome::unreachable;
  }
  // Stands after the try block so that it runs on success and on failure; co_await is not allowed
  // inside a handler. It uses no member, so it needs no guard.
  QCoro::Task<void> closing = closeOneShot(std::move(transport));
  co_await std::move(closing);
  co_return outcome;
}

QCoro::Task<void> KeptSessions::forget(QString hostId, QString sessionId) {
  // Counted before the lock check, so a listing under way is dropped even when no record can be
  // deleted now.
  ++forgetCount_;
  if (!unlocked()) co_return;
  const LifetimeGuard guard = life_.guard();
  // Loops over a list of its own, because the store can change while a removal is awaited.
  const QList<LiveSessionItemPtr> records = store_.all();
  for (const LiveSessionItemPtr& record : records) {
    if (guard.gone()) co_return;
    if (record->hostId() != hostId || record->sessionId() != sessionId) continue;
    try {
      QCoro::Task<void> removing = store_.remove(record->id());
      co_await std::move(removing);
    } catch (const std::exception&) {
      // The next discovery or housekeeping run tries again.
    }
  }
}

// The removal is not awaited, which lets the reconcile methods stay plain functions.
void KeptSessions::erase(const QString& id) { ignoringFailure(store_.remove(id)); }

}  // namespace quorindal
