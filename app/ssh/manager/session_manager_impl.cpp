/*
 * Opens terminals, keeps the list of those that are open, and passes application events on to the
 * SSH ones. Every SSH opening builds a spec, creates the session with createSsh() and hands it to
 * registerSsh(), which lists it, watches it and starts it. When the link closes, the watcher tells
 * the link manager and takes the session off the list. The shared state is sessions_, which is
 * replaced by a new list on each change, so loops and waits work on copies of it.
 */
#include "ssh/manager/session_manager_impl.h"

#include "core/invalid_argument_error.h"
#include "ssh/links/local_host_publisher.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"
#include "vault/vault_exception.h"

#include <exception>

namespace quorindal {
namespace {

// Read when the session asks, so each connection attempt sees the vault as it is then.
QCoro::Task<SshCredentials> readCredentials(std::function<SshCredentials()> read) { co_return read(); }

}  // namespace

// Members are built in the order the header declares them, and later ones are given earlier ones:
// linkHosts_ takes specs_, kept_ takes liveSessions_. Keep that order when adding or moving a
// member. The link manager is made in the body, once linkHosts_ exists.
SessionManagerImpl::SessionManagerImpl(Services services)
    : accountSignedIn_(*services.accountSignedIn),
      connectTimeout_(services.connectTimeout),
      connector_(*services.connector),
      deviceName_(services.deviceName),
      localShare_(services.localShare),
      localTerminalTitle_(services.localTerminalTitle),
      log_(*services.log),
      network_(*services.network),
      ptySpawner_(*services.ptySpawner),
      suspendThreshold_(services.suspendThreshold),
      vault_(*services.vault),
      clock_(*services.clock),
      random_(services.random),
      tuning_(std::move(services.tuning)),
      hostKeyDecider_(refusingHostKeyDecider()),
      specs_(vault_, services.deviceKeys),
      hostKeys_(vault_),
      liveSessions_(accountSignedIn_, std::move(services.deviceId), deviceName_, vault_),
      linkHosts_(vault_, specs_),
      kept_(vault_, liveSessions_, log_, clock_),
      commands_(connector_, hostKeys_, log_, services.tunnelConnectTimeout) {
  QObject::connect(&network_, &NetworkMonitor::changes, &context_, [this] { onNetworkChanged(); });
  QObject::connect(&liveSessions_, &LiveSessionStore::changed, &context_, [this] { reconcileOwnLiveItems(); });
  if (services.linkManager) links_ = services.linkManager(linkHosts_);
  if (localShare_) {
    QObject::connect(localShare_, &LocalHostPublisher::changed, &context_, [this] { onLocalShareChanged(); });
  }
}

SessionManagerImpl::~SessionManagerImpl() {
  // A tab or its own retry may keep a session after the manager: it must not reach for the
  // services that go now.
  for (const SshSessionPtr& session : sshSessions()) session->managerGone();
}

// --- Opening

QCoro::Task<TerminalSessionPtr> SessionManagerImpl::openHost(QString hostId, std::optional<HostPath> viaPath) {
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  // A locked vault can also be why the host is not found, so the lock is checked before the id is
  // called unknown.
  if (!host) {
    if (!unlocked()) throw VaultException(QStringLiteral("locked"));
    throw InvalidArgumentError(QStringLiteral("hostId"), QStringLiteral("unknown host"), hostId);
  }
  SessionSpec spec = specs_.specOf(*host);
  if (viaPath) spec = spec.copyWith(viaPath);
  const SshSessionPtr session = createSsh(std::move(spec), credentialsOf(hostId));
  registerSsh(session);
  co_return session;
}

QCoro::Task<TerminalSessionPtr> SessionManagerImpl::openDirect(QString address, int port, QString username) {
  SessionSpec spec;
  spec.endpoint = {address, port, username};
  spec.label = address;
  spec.persistence = SessionPersistence::auto_;
  const Notifier<VaultStatus>& status = vault_.status();
  // Captures the vault's status notifier instead of the manager, so a later connection attempt
  // needs only the vault to be alive. An uninitialized vault is accepted as well as an unlocked
  // one; the credentials are empty either way, since a typed address has no vault host to read
  // them from.
  const SshSessionPtr session = createSsh(std::move(spec), [&status] {
    const VaultStatus now = status.value();
    if (now != VaultStatus::unlocked && now != VaultStatus::uninitialized) {
      throw VaultException(QStringLiteral("locked"));
    }
    return SshCredentials{};
  });
  registerSsh(session);
  co_return session;
}

QCoro::Task<TerminalSessionPtr> SessionManagerImpl::openLiveSession(QString liveSessionId) {
  if (!unlocked()) throw VaultException(QStringLiteral("locked"));
  const LiveSessionItemPtr record = vault_.byId<LiveSessionItem>(liveSessionId);
  if (!record) {
    throw InvalidArgumentError(QStringLiteral("liveSessionId"), QStringLiteral("unknown live session"), liveSessionId);
  }
  const HostItemPtr host = vault_.byId<HostItem>(record->hostId());
  if (!host) throw InvalidArgumentError(QStringLiteral("hostId"), QStringLiteral("host removed"), record->hostId());

  if (isLocalRecord(*record)) {
    for (const LocalSessionPtr& open : localSessions()) {
      // The state is compared too, because a session can be closed and still listed until its
      // linkChanged signal reaches the watcher.
      if (open->sessionId() == record->sessionId() && open->state() != LinkState::closed) co_return open;
    }
    QCoro::Task<LocalSessionPtr> opening = openLocalTerminal(record->sessionId());
    const LocalSessionPtr terminal = co_await std::move(opening);
    // Only a title that differs from the default is carried over: a record titled "build" renames
    // the terminal, while an empty title or the current default leaves it alone.
    if (!record->title().isEmpty() && record->title() != localTerminalTitle_) terminal->rename(record->title());
    co_return terminal;
  }

  for (const SshSessionPtr& open : sshSessions()) {
    if (open->id() == record->sessionId() && open->state() != LinkState::closed) co_return open;
  }
  SessionSpec spec = specs_.specOf(*host);
  // Anything but screen becomes tmux, so a record that says auto_ is attached with tmux.
  spec.persistence =
      record->persistence() == SessionPersistence::screen ? SessionPersistence::screen : SessionPersistence::tmux;
  // The session taken over has had its start already, so the host's startup snippet is not run in
  // it a second time.
  spec.startupSnippetId.reset();
  spec.viaPath.reset();
  // A kept record this device wrote is taken over, so publishing replaces it.
  std::optional<QString> liveItemId;
  // A record without a detach time, or one written under another device's id, leaves this empty.
  if (record->detachedAt() && record->deviceId() == liveSessions_.keptDeviceId()) liveItemId = record->id();
  const QString label = spec.label;
  const SshSessionPtr session =
      createSsh(std::move(spec), credentialsOf(host->id()), /*handoff=*/true, liveItemId, record->sessionId());
  // Renamed before registerSsh(), so the session already has its title when it is listed and
  // started.
  if (!record->title().isEmpty() && record->title() != label) session->rename(record->title());
  registerSsh(session);
  co_return session;
}

// Unlike openLiveSession(), this needs no live-session record: the host and the id are enough, and
// the persistence stays as the host's spec has it. The open sessions are searched before the
// vault, so one that is already open is returned even while the vault is locked.
QCoro::Task<TerminalSessionPtr> SessionManagerImpl::reattachHost(QString hostId, QString sessionId) {
  if (!RemotePersistence::isValidSessionId(sessionId)) {
    throw InvalidArgumentError(QStringLiteral("sessionId"), QStringLiteral("not a session id"), sessionId);
  }
  for (const SshSessionPtr& open : sshSessions()) {
    if (open->id() == sessionId && open->state() != LinkState::closed) co_return open;
  }
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) {
    if (!unlocked()) throw VaultException(QStringLiteral("locked"));
    throw InvalidArgumentError(QStringLiteral("hostId"), QStringLiteral("unknown host"), hostId);
  }
  SessionSpec spec = specs_.specOf(*host);
  spec.startupSnippetId.reset();
  spec.viaPath.reset();
  // This device's kept record of it is taken over, so publishing replaces it.
  std::optional<QString> liveItemId;
  // The loop runs to the end, so if several records match, the last one is taken.
  for (const LiveSessionItemPtr& record : vault_.allOf<LiveSessionItem>()) {
    if (record->sessionId() == sessionId && record->detachedAt() &&
        record->deviceId() == liveSessions_.keptDeviceId()) {
      liveItemId = record->id();
    }
  }
  const SshSessionPtr session =
      createSsh(std::move(spec), credentialsOf(hostId), /*handoff=*/true, liveItemId, sessionId);
  registerSsh(session);
  co_return session;
}

bool SessionManagerImpl::localTerminalSupported() const { return ptySpawner_.supported(); }

void SessionManagerImpl::setHostKeyDecider(HostKeyDecider decider) { hostKeyDecider_ = std::move(decider); }

// --- Registration and close watching

std::function<SshCredentials()> SessionManagerImpl::credentialsOf(const QString& hostId) const {
  return [this, hostId] { return specs_.credentialsOf(hostId); };
}

// Only builds the session; nothing lists or starts it until registerSsh(). The plain reader is
// wrapped in a coroutine, so an exception such as "locked" travels in the task to whoever awaits
// the credentials.
SessionManagerImpl::SshSessionPtr SessionManagerImpl::createSsh(SessionSpec spec,
                                                                std::function<SshCredentials()> credentials,
                                                                bool handoff, std::optional<QString> liveItemId,
                                                                std::optional<QString> sessionId) {
  ResilientSession::CredentialsProvider provider = [read = std::move(credentials)] { return readCredentials(read); };
  return owned(new ResilientSession(
      std::move(provider), environment(), std::move(spec),
      {.handoff = handoff, .liveItemId = std::move(liveItemId), .sessionId = std::move(sessionId)}));
}

// start() comes last: attached() looks the session up in the list and does nothing for one it
// cannot find, and a close during the start must already have its watcher.
void SessionManagerImpl::registerSsh(const SshSessionPtr& session) {
  if (links_) links_->attachSession(*session);
  add(session);
  // The watcher gets a raw pointer because a shared one, stored in the session's own signal
  // connection, would keep the session alive for as long as that connection exists.
  ResilientSession* raw = session.get();
  watchClose(raw, [this, raw] {
    if (links_) links_->forget(*raw);
  });
  session->start();
}

void SessionManagerImpl::add(TerminalSessionPtr session) {
  TerminalSessions list = sessions_.value();
  list.append(std::move(session));
  sessions_.set(std::move(list));
}

// Runs onClosed and then drop() once, at the first linkChanged that finds the session closed. The
// connection handle is shared with the lambda because it gets its value only after connect()
// returns, and the lambda needs it to disconnect itself. onClosed goes first, while the list still
// holds the session.
void SessionManagerImpl::watchClose(TerminalSession* session, std::function<void()> onClosed) {
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection =
      QObject::connect(session, &TerminalSession::linkChanged, &context_, [this, session, connection, onClosed] {
        if (session->state() != LinkState::closed) return;
        QObject::disconnect(*connection);
        if (onClosed) onClosed();
        drop(session);
      });
}

void SessionManagerImpl::drop(TerminalSession* session) {
  TerminalSessions list = sessions_.value();
  list.removeIf([session](const TerminalSessionPtr& open) { return open.get() == session; });
  sessions_.set(std::move(list));
}

// Turns a raw pointer into a shared owner, or null once the session has left the list.
TerminalSessionPtr SessionManagerImpl::find(const TerminalSession* session) const {
  for (const TerminalSessionPtr& open : sessions_.value()) {
    if (open.get() == session) return open;
  }
  return nullptr;
}

// The result holds its own references, so a caller can loop over it while sessions close and leave
// sessions_.
QList<SessionManagerImpl::SshSessionPtr> SessionManagerImpl::sshSessions() const {
  QList<SshSessionPtr> result;
  for (const TerminalSessionPtr& open : sessions_.value()) {
    if (auto ssh = std::dynamic_pointer_cast<ResilientSession>(open)) result.append(ssh);
  }
  return result;
}

QList<SessionManagerImpl::LocalSessionPtr> SessionManagerImpl::localSessions() const {
  QList<LocalSessionPtr> result;
  for (const TerminalSessionPtr& open : sessions_.value()) {
    if (auto local = std::dynamic_pointer_cast<LocalTerminalSession>(open)) result.append(local);
  }
  return result;
}

// --- Closing and application events

QCoro::Task<void> SessionManagerImpl::closeAll() {
  closingAll_ = true;
  // Each close changes sessions_, so the loop walks a copy. The first failure ends it: if the
  // second of three sessions throws, the third is not asked to close. The exception is held back
  // until closingAll_ is false again, and then goes to the caller.
  const TerminalSessions snapshot = sessions_.value();
  std::exception_ptr failure;
  for (const TerminalSessionPtr& session : snapshot) {
    try {
      QCoro::Task<void> closing = session->close();
      co_await std::move(closing);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
  }
  closingAll_ = false;
  if (failure) std::rethrow_exception(failure);
}

void SessionManagerImpl::onAppPaused() {
  for (const SshSessionPtr& session : sshSessions()) session->onAppPaused();
}

void SessionManagerImpl::onAppResumed() {
  for (const SshSessionPtr& session : sshSessions()) session->onAppResumed();
  reconcileOwnLiveItems();
}

void SessionManagerImpl::onNetworkChanged() {
  for (const SshSessionPtr& session : sshSessions()) session->onNetworkChanged();
}

}  // namespace quorindal
