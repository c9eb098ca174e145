/*
 * Opens the demo's sessions and keeps the list of those still open. Opening a saved host looks it
 * up in the vault, settles its host key, builds a fake session whose callbacks lead back here,
 * adds it to the list and then starts a simulated connection. A session that ends calls back and
 * is dropped from the list. Waiting work can outlast the manager, so a lifetime guard is taken
 * before a wait and checked after it, before the vault, the log or the list is touched again.
 * Vault changes also flow into sessions taken over from another device.
 */
#include "ui/dev/fake_session_manager.h"

#include "api/account_exception.h"
#include "core/connection_log.h"
#include "core/invalid_argument_error.h"
#include "ssh/local/pty.h"
#include "ssh/session/remote_persistence.h"
#include "ui/app/remembered_sessions.h"
#include "ui/dev/demo_data.h"
#include "ui/dev/demo_terminal_texts.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <QRegularExpression>
#include <QTimer>

namespace quorindal::demo {

using namespace std::chrono_literals;

namespace {

// A fingerprint that differs per host but stays the same across runs.
QString newHostFingerprint(const QString& hostId) {
  // 32-bit FNV-1a over the UTF-8 bytes. The cast to quint8 keeps bytes above 127 from being
  // sign-extended where char is signed, which would make the result depend on the platform.
  quint32 hash = 2166136261u;
  for (const char byte : hostId.toUtf8()) hash = (hash ^ quint8(byte)) * 16777619u;
  // A 32-bit value needs at most seven base-36 digits (4294967295 is 1z141z3), so padding to 8
  // gives every host a fingerprint of the same length.
  return QStringLiteral("SHA256:NeWh0sT") + QString::number(hash, 36).rightJustified(8, '0') +
         QStringLiteral("kL9mN1oP3qR5sT7uV9wX1yZ3aB");
}

// Turns the vault's setting into what a session reports as running. auto_ is resolved to tmux
// here, and so is a value that has no case of its own.
ActivePersistence persistenceOf(SessionPersistence persistence) {
  switch (persistence) {
    case SessionPersistence::screen:
      return ActivePersistence::screen;
    case SessionPersistence::none:
      return ActivePersistence::none;
    case SessionPersistence::auto_:
    case SessionPersistence::tmux:
      break;
  }
  return ActivePersistence::tmux;
}

// A tunnel in name only: nothing is opened behind the fixed port, and two tunnels report the same
// number. Closing has nothing to release and finishes at once.
class NoTunnel final : public LocalTunnel {
 public:
  int port() const override { return 33060; }
  QCoro::Task<void> close() override { co_return; }
};

}  // namespace

FakeSessionManager::FakeSessionManager(FakeVaultRepository& vault, ConnectionLog& log,
                                       std::optional<bool> localTerminal)
    : vault_(vault), log_(log), localTerminal_(localTerminal) {
  // sessions_ serves as the context object, so Qt drops this connection when that member is
  // destroyed and followOrigins isn't called afterwards.
  QObject::connect(&vault_.revision(), &NotifierSignals::changed, &sessions_, [this] { followOrigins(); });
}

// Ends the lifetime while the other members still exist. Sessions are shared and may live on, and
// coroutines may be suspended; their guards report the manager as gone from here on.
FakeSessionManager::~FakeSessionManager() { life_.end(); }

// The identity's name wins over the host's own, and an empty name counts as missing. With an
// identity that was deleted or has no username, a host username of "ops" gives "ops"; without that
// either, the result is "root".
QString FakeSessionManager::userOf(const HostItem& host) const {
  if (host.identityId()) {
    const auto identity = vault_.VaultRepository::byId<IdentityItem>(*host.identityId());
    if (identity && !identity->username().isEmpty()) return identity->username();
  }
  if (host.username() && !host.username()->isEmpty()) return *host.username();
  return QStringLiteral("root");
}

// Builds the links from a session back to the manager. The lambdas are stored in the session,
// which others may keep after the manager is destroyed, so those that hold a guard test it before
// they use a member.
FakeSessionCallbacks FakeSessionManager::callbacks(bool hostSession) {
  FakeSessionCallbacks callbacks;
  const LifetimeGuard guard = life_.guard();
  callbacks.onClosed = [this, guard](TerminalSession& session) {
    if (!guard.gone()) removeClosed(session);
  };
  // The revoker is copied in when the session is created. One set later reaches new sessions only,
  // so setLinkRevoker belongs before the first opening.
  if (revoker_) callbacks.revokeLinks = revoker_;
  callbacks.snippetScript = [this, guard](const QString& id) -> std::optional<QString> {
    if (guard.gone()) return std::nullopt;
    const auto snippet = vault_.VaultRepository::byId<SnippetItem>(id);
    return snippet ? std::optional<QString>(snippet->script()) : std::nullopt;
  };
  // Only sessions of saved hosts can be kept. Without these two callbacks a session still closes
  // normally, but no live-session record is written for it.
  if (hostSession) {
    callbacks.closeKeepsSession = [this, guard] {
      // Keeping the session is the default when the manager is gone or the vault has no settings
      // item.
      if (guard.gone()) return true;
      const SettingsItemPtr settings = vault_.settings();
      return settings ? settings->closeKeepsSession() : true;
    };
    callbacks.recordKept = [this](TerminalSession& session) { return recordKept(session); };
  }
  return callbacks;
}

// Builds the session and adds it to the list, but leaves its link alone: the caller decides
// whether it connects or fails. A given persistence overrides the host's setting, as when another
// device's session is taken over.
FakeSessionManager::FakeSessionPtr FakeSessionManager::createFor(const HostItem& host, const QString& user,
                                                                 std::optional<ActivePersistence> persistence,
                                                                 std::optional<HostPath> requested) {
  const QList<HostPath> paths = host.accessPaths();
  // The host must have at least one access path, since first() on an empty list is undefined. The
  // first path is the one used unless the request matches another by endpoint.
  HostPath inUse = paths.first();
  if (requested) {
    for (const HostPath& path : paths) {
      if (path.sameEndpoint(*requested)) {
        inUse = path;
        break;
      }
    }
  }
  FakeSessionSetup setup;
  setup.id = nextId();
  setup.hostId = host.id();
  setup.label = host.label();
  setup.user = user;
  setup.promptHost = host.label();
  setup.endpoint = user + '@' + inUse.address() + ':' + QString::number(inUse.port());
  setup.palette = host.terminalPaletteId();
  setup.persistence = persistence.value_or(persistenceOf(host.persistence()));
  setup.paths = paths;
  // Set only on request, so that a session on its default path doesn't appear to be pinned to it.
  if (requested) setup.forcedPath = inUse;
  setup.callbacks = callbacks(true);
  auto session = std::make_shared<FakeTerminalSession>(std::move(setup), log_, vault_.clock());
  append(session);
  return session;
}

void FakeSessionManager::append(const TerminalSessionPtr& session) {
  sessions_.set(sessions_.value() + TerminalSessions{session});
}

// Reached through onClosed. The local `closed` holds a reference while the list is replaced;
// without it, setting the new list could destroy the session whose code is still running. A
// session that is no longer listed leaves the list untouched.
void FakeSessionManager::removeClosed(TerminalSession& session) {
  TerminalSessions kept;
  TerminalSessionPtr closed;
  for (const TerminalSessionPtr& open : sessions_.value()) {
    if (open.get() == &session) {
      closed = open;
    } else {
      kept << open;
    }
  }
  liveOrigins_.remove(session.id());
  if (!closed) return;
  sessions_.set(kept);
  // The session may be closing from inside its own input handling: it goes on the next turn.
  QTimer::singleShot(0, &sessions_, [closed] {});
}

// Three ways lead on from here. A host tagged "key-changed" with a pinned key asks about the new
// key, a host without a pin asks about its first key, and otherwise, or when no decider is set,
// the session opens without a question.
QCoro::Task<TerminalSessionPtr> FakeSessionManager::openHost(QString hostId, std::optional<HostPath> viaPath) {
  const HostItemPtr host = vault_.VaultRepository::byId<HostItem>(hostId);
  if (!host) throw VaultException(QStringLiteral("locked"));
  const QString user = userOf(*host);
  const QString endpoint = user + '@' + host->address() + ':' + QString::number(host->port());
  KnownHostItemPtr known;
  for (const KnownHostItemPtr& pin : vault_.allOf<KnownHostItem>()) {
    // Address and port must both match, so a key pinned for port 22 doesn't count for the same
    // machine on port 2222. If several pins match, the last one is used.
    if (pin->address() == host->address() && pin->port() == host->port()) known = pin;
  }
  const LifetimeGuard guard = life_.guard();
  if (decider_ && host->tags().contains(QLatin1String("key-changed")) && known) {
    const HostKeyPrompt prompt{host->address(),
                               host->port(),
                               QStringLiteral("ssh-ed25519"),
                               QStringLiteral("SHA256:NEWkEy9cD1eF3gH5iJ7kL9mN1oP3qR5sT7uV9wX1yZ3"),
                               known->fingerprintSha256(),
                               known->firstSeenAt()};
    QCoro::Task<bool> asking = decider_(prompt);
    const bool trusted = co_await std::move(asking);
    // The question can stay open for long. If the manager went away meanwhile, log_ and vault_ are
    // dangling references, so this test has to come before both.
    if (guard.gone()) throw VaultException(QStringLiteral("locked"));
    if (!trusted) {
      log_.add(LogNote{.endpoint = endpoint,
                       .event = QStringLiteral("host_key_blocked"),
                       .hostId = host->id(),
                       .detail = QStringLiteral("ssh-ed25519 SHA256:NEWkEy9c")});
      // Refusing a changed key still yields a session, shown in the list as failed, so the user
      // can see why. Refusing a first key throws instead and leaves no session behind.
      const FakeSessionPtr session = createFor(*host, user, std::nullopt, std::nullopt);
      session->driveLink();
      co_return session;
    }
  } else if (decider_ && !known) {
    const QString fingerprint = newHostFingerprint(host->id());
    const HostKeyPrompt prompt{host->address(), host->port(), QStringLiteral("ssh-ed25519"),
                               fingerprint,     std::nullopt, std::nullopt};
    QCoro::Task<bool> asking = decider_(prompt);
    const bool trusted = co_await std::move(asking);
    if (guard.gone()) throw VaultException(QStringLiteral("locked"));
    if (!trusted) throw AccountException(QStringLiteral("host_key_refused"));
    const Timestamp now = Timestamp::fromDateTime(vault_.clock().now());
    // The accepted key is pinned before the session is created, so the next opening finds it and
    // asks nothing. The same `now` serves as the item's time and in its fields.
    vault_.put(std::make_shared<const KnownHostItem>(
        VaultIds::random(), now,
        KnownHostItem::Fields{host->address(), host->port(), QStringLiteral("ssh-ed25519"), fingerprint, now}));
    log_.add(LogNote{.endpoint = endpoint, .event = QStringLiteral("host_key_added"), .hostId = host->id()});
  }
  const FakeSessionPtr session = createFor(*host, user, std::nullopt, viaPath);
  session->simulateConnect();
  co_return session;
}

// A typed address has no vault record behind it: no host id, no key question and an unknown
// persistence. The missing host id also means that closing can't keep the session.
QCoro::Task<TerminalSessionPtr> FakeSessionManager::openDirect(QString address, int port, QString username) {
  FakeSessionSetup setup;
  setup.id = nextId();
  setup.label = address;
  setup.user = username;
  setup.promptHost = address;
  setup.endpoint = username + '@' + address + ':' + QString::number(port);
  setup.persistence = ActivePersistence::unknown;
  setup.callbacks = callbacks(false);
  auto session = std::make_shared<FakeTerminalSession>(std::move(setup), log_, vault_.clock());
  append(session);
  session->simulateConnect();
  co_return session;
}

// Takes over a session recorded in the vault. The record and its host must both still exist; each
// has its own error.
QCoro::Task<TerminalSessionPtr> FakeSessionManager::openLiveSession(QString liveSessionId) {
  const LiveSessionItemPtr record = vault_.VaultRepository::byId<LiveSessionItem>(liveSessionId);
  if (!record) throw VaultException(QStringLiteral("locked"));
  const HostItemPtr host = vault_.VaultRepository::byId<HostItem>(record->hostId());
  if (!host) throw InvalidArgumentError(QStringLiteral("hostId"), QStringLiteral("host removed"));
  const QString user = userOf(*host);
  // The record tells which multiplexer holds the session, so the host's current setting is passed
  // over. Anything but screen is taken as tmux.
  const FakeSessionPtr session = createFor(
      *host, user,
      record->persistence() == SessionPersistence::screen ? ActivePersistence::screen : ActivePersistence::tmux,
      std::nullopt);
  // followOrigins finds the record again through this entry, and removeClosed deletes it.
  liveOrigins_.insert(session->id(), record->id());
  // Closing this session later records it under the same id; without this, recordKept would invent
  // a new one.
  session->setKeptSessionId(record->sessionId());
  // Must precede simulateConnect: prefill marks the banner as shown, so the connection made 900 ms
  // later doesn't print a login banner below the old output.
  session->prefill(fakeHandoffScrollback(user, host->label()).join(QString()));
  session->driveAlsoOpenOn({record->deviceName()});
  session->simulateConnect();
  co_return session;
}

// A session already open on that host with that id is returned as it is, so reattaching twice
// gives no duplicate. Otherwise this is a normal openHost, with its key questions and errors, and
// the id is attached afterwards.
QCoro::Task<TerminalSessionPtr> FakeSessionManager::reattachHost(QString hostId, QString sessionId) {
  for (const TerminalSessionPtr& open : sessions_.value()) {
    if (open->hostId() == hostId && open->persistentSessionId() == sessionId) co_return open;
  }
  QCoro::Task<TerminalSessionPtr> opening = openHost(hostId);
  TerminalSessionPtr session = co_await std::move(opening);
  if (auto* fake = dynamic_cast<FakeTerminalSession*>(session.get())) fake->setKeptSessionId(sessionId);
  co_return session;
}

QCoro::Task<std::shared_ptr<LocalTerminalSession>> FakeSessionManager::openLocalTerminal(
    std::optional<QString> sessionId) {
  if (localTerminal_ && !*localTerminal_) {
    throw UnsupportedOperation(QStringLiteral("local terminal not supported on this device"));
  }
  FakeSessionCallbacks localCallbacks = callbacks(false);
  // Cleared because callbacks() fills it in whenever a revoker is set, and this computer's
  // terminal is not to revoke links on closing.
  localCallbacks.revokeLinks = nullptr;
  const ActivePersistence persistence = localMultiplexer_ ? localMultiplexer_() : ActivePersistence::screen;
  auto session = std::make_shared<FakeLocalTerminalSession>(nextId(), persistence, std::move(sessionId),
                                                            std::move(localCallbacks), log_, vault_.clock());
  append(session);
  session->start();
  co_return session;
}

// Answers after a pause on the vault's clock, with exit code 0 for each known host. The timeout
// plays no part. The host is looked up after the pause, so one deleted meanwhile is reported as
// not found.
QCoro::Task<CommandResult> FakeSessionManager::runCommand(QString hostId, QString command, std::chrono::milliseconds) {
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), 150ms);
  co_await waiting;
  if (guard.gone()) throw CommandRunException(QStringLiteral("host_not_found"));
  const HostItemPtr host = vault_.VaultRepository::byId<HostItem>(hostId);
  if (!host) throw CommandRunException(QStringLiteral("host_not_found"));
  // Only the first word selects the answer: "  df -h /" gives "df". An empty command splits into
  // one empty string, so first() has an element and the answer is "ok".
  const QString word = command.trimmed().split(QRegularExpression(QStringLiteral("\\s+"))).first();
  QString out = QStringLiteral("ok\n");
  if (word == QLatin1String("uptime")) {
    out = QStringLiteral(" 09:41:07 up 12 days,  3:02,  1 user,  load average: 0.08, 0.11, 0.09\n");
  } else if (word == QLatin1String("hostname")) {
    out = host->label() + '\n';
  } else if (word == QLatin1String("df")) {
    out = QStringLiteral("Filesystem      Size  Used Avail Use% Mounted on\n/dev/sda1        79G   31G   45G  41% /\n");
  } else if (word == QLatin1String("whoami")) {
    out = host->username().value_or(QStringLiteral("ops")) + '\n';
  }
  co_return CommandResult{out, QString(), 0, false, std::chrono::milliseconds(150)};
}

QCoro::Task<std::shared_ptr<LocalTunnel>> FakeSessionManager::openTunnel(QString hostId, QString, int) {
  if (!vault_.VaultRepository::byId<HostItem>(hostId)) throw CommandRunException(QStringLiteral("host_not_found"));
  co_return std::make_shared<NoTunnel>();
}

// Ends a kept session wherever it is open here, then removes its records. Both steps go by the
// session id, as one session may have several records.
QCoro::Task<KeptTerminateOutcome> FakeSessionManager::terminateKeptSession(QString liveSessionId) {
  const LiveSessionItemPtr record = vault_.VaultRepository::byId<LiveSessionItem>(liveSessionId);
  if (!record) throw InvalidArgumentError(QStringLiteral("liveSessionId"), QStringLiteral("unknown live session"));
  const LifetimeGuard guard = life_.guard();
  for (const TerminalSessionPtr& open : sessions_.value()) {
    // Closed sessions are skipped. terminate() closes without keeping, so it writes no new record
    // that the loop below would have to remove.
    if (open->persistentSessionId() != record->sessionId() || open->state() == LinkState::closed) continue;
    QCoro::Task<void> ending = open->terminate();
    co_await std::move(ending);
    if (guard.gone()) co_return KeptTerminateOutcome::gone;
  }
  SleepAwaiter waiting = sleepFor(vault_.clock(), 120ms);
  co_await waiting;
  if (guard.gone()) co_return KeptTerminateOutcome::gone;
  for (const LiveSessionItemPtr& item : vault_.allOf<LiveSessionItem>()) {
    if (item->hostId() == record->hostId() && item->sessionId() == record->sessionId()) vault_.erase(item->id());
  }
  co_return KeptTerminateOutcome::killed;
}

// Called by a closing session before it leaves the list. The id is created only if there is none
// yet, which keeps a resumed session's identity and lets the dereference below rely on a value.
QCoro::Task<void> FakeSessionManager::recordKept(TerminalSession& session) {
  auto* fake = dynamic_cast<FakeTerminalSession*>(&session);
  if (!fake) co_return;
  if (!fake->keptSessionId()) fake->setKeptSessionId(RemotePersistence::newSessionId());
  const Timestamp now = Timestamp::fromDateTime(vault_.clock().now());
  LiveSessionItem::Fields f;
  f.hostId = session.hostId().value_or(QString());
  f.sessionId = *fake->keptSessionId();
  f.persistence =
      session.persistence() == ActivePersistence::screen ? SessionPersistence::screen : SessionPersistence::tmux;
  f.deviceId = kThisDeviceId;
  f.deviceName = kThisDeviceName;
  f.title = session.title();
  // The demo makes up a start three minutes back: a session closed at 12:00:00 is recorded as
  // started at 11:57:00.
  f.startedAt = now.addSecs(-180);
  f.lastSeenAt = now;
  f.detachedAt = now;
  QCoro::Task<void> writing =
      vault_.upsert(std::make_shared<const LiveSessionItem>(VaultIds::random(), now, std::move(f)));
  co_await std::move(writing);
}

// Only offline sessions react; one that is connecting, already retrying or failed keeps its state.
// Resuming the app comes through here too.
void FakeSessionManager::onNetworkChanged() {
  for (const TerminalSessionPtr& open : sessions_.value()) {
    auto* fake = dynamic_cast<FakeTerminalSession*>(open.get());
    if (fake && fake->state() == LinkState::offline) fake->simulateReconnect();
  }
}

// Closes one session at a time, each with its own choice of keeping or ending. closingAll() is
// true for the whole run, and the guard test prevents a write to the flag after the manager is
// gone.
QCoro::Task<void> FakeSessionManager::closeAll() {
  closingAll_ = true;
  const LifetimeGuard guard = life_.guard();
  for (const TerminalSessionPtr& open : sessions_.value()) {
    QCoro::Task<void> closing = open->close();
    co_await std::move(closing);
    if (guard.gone()) co_return;
  }
  closingAll_ = false;
}

// Runs on each vault change and refreshes which other device still shows a session that was taken
// over. Sessions without a recorded origin are passed over.
void FakeSessionManager::followOrigins() {
  const Timestamp now = Timestamp::fromDateTime(vault_.clock().now());
  for (const TerminalSessionPtr& open : sessions_.value()) {
    const auto origin = liveOrigins_.constFind(open->id());
    if (origin == liveOrigins_.cend()) continue;
    auto* fake = dynamic_cast<FakeTerminalSession*>(open.get());
    if (!fake) continue;
    const LiveSessionItemPtr record = vault_.VaultRepository::byId<LiveSessionItem>(*origin);
    QStringList names;
    // A detached record names its device regardless of age; otherwise it must have been seen
    // within 180 seconds. Last seen at 12:00:00, it still counts at 12:03:00 but not a second
    // later. A deleted record leaves the list empty, which clears the display.
    if (record && (record->detachedAt() || record->lastSeenAt().addSecs(180) >= now)) names << record->deviceName();
    fake->driveAlsoOpenOn(names);
  }
}

}  // namespace quorindal::demo
