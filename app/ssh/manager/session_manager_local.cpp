/*
 * Opens terminals on this device and finds multiplexer sessions of this device that are still
 * running. An opened session is registered and watched before its start begins, and the caller
 * gets it back without waiting for that start. Once started, it triggers a discovery that lists
 * the local sessions and reconciles them with the kept-session records. The optional publisher
 * `localShare_` supplies the multiplexer, the host id and the listing. The code after a wait in
 * the start and in the discovery first checks a lifetime guard, because the manager may have gone
 * meanwhile.
 */
#include "ssh/links/local_host_publisher.h"
#include "ssh/local/local_terminal.h"
#include "ssh/manager/session_manager_impl.h"

#include <QHash>

namespace quorindal {

QCoro::Task<std::shared_ptr<LocalTerminalSession>> SessionManagerImpl::openLocalTerminal(
    std::optional<QString> sessionId) {
  if (!ptySpawner_.supported()) {
    throw UnsupportedOperation(QStringLiteral("local terminal not supported on this device"));
  }
  // The multiplexer is copied into the options below, so an unresolved one is refreshed first;
  // otherwise the session would be built from the unresolved answer.
  if (localShare_ && localShare_->supported() && !localShare_->multiplexerResolved()) {
    QCoro::Task<void> refreshing = localShare_->refresh();
    co_await std::move(refreshing);
  }
  LocalTerminalSessionImpl::Options options{.spawner = ptySpawner_,
                                            .defaultTitle = localTerminalTitle_,
                                            .sessionId = std::move(sessionId),
                                            .random = random_,
                                            .snippetById = [this](const QString& id) -> SnippetItemPtr {
                                              // Looked up at the time of the call, so a vault
                                              // locked after the terminal opened gives null here.
                                              return unlocked() ? vault_.byId<SnippetItem>(id) : nullptr;
                                            },
                                            .closeKeepsSession = [this] { return closeKeepsSession(); }};
  // Without a publisher these options keep their defaults. The callbacks hold the raw pointer, so
  // the publisher must outlive every call the session makes through them.
  if (LocalHostPublisher* share = localShare_) {
    options.multiplexer = share->localMultiplexer();
    options.liveSessions = &liveSessions_;
    options.publishedHostId = [share] { return share->publishedHostId(); };
    options.killLocalSession = [share](QString id) { return share->killLocalSession(std::move(id)); };
    options.hasOtherLocalClients = [share](QString id) { return share->hasOtherLocalClients(std::move(id)); };
  }
  options.clock = &clock_;
  const std::shared_ptr<LocalTerminalSessionImpl> session = owned(new LocalTerminalSessionImpl(std::move(options)));
  // Added and watched before the start, so that a close during the start is already noticed. The
  // start's task is not awaited: it runs on by itself and holds its own shared pointer to the
  // session.
  add(session);
  watchClose(session.get(), {});
  startLocal(session);
  co_return session;
}

QCoro::Task<void> SessionManagerImpl::startLocal(LocalSessionPtr session) {
  const LifetimeGuard guard = life_.guard();
  // The static cast relies on the caller passing a LocalTerminalSessionImpl, as openLocalTerminal
  // does.
  const auto impl = std::static_pointer_cast<LocalTerminalSessionImpl>(session);
  QCoro::Task<void> starting = impl->start();
  co_await std::move(starting);
  if (guard.gone()) co_return;
  QCoro::Task<void> discovering = discoverLocalKept();
  co_await std::move(discovering);
}

void SessionManagerImpl::onLocalShareChanged() {
  for (const LocalSessionPtr& session : localSessions()) {
    // Sessions of another implementation are skipped.
    if (auto impl = std::dynamic_pointer_cast<LocalTerminalSessionImpl>(session)) impl->onShareChanged();
  }
}

QCoro::Task<void> SessionManagerImpl::discoverLocalKept() {
  if (!localShare_) co_return;
  const std::optional<QString> hostId = localShare_->publishedHostId();
  const std::optional<LocalMultiplexer> multiplexer = localShare_->localMultiplexer();
  // Without a published host, a multiplexer, an unlocked vault and leave to record, there is
  // nothing to file the sessions under, so the records stay untouched.
  if (!hostId || !multiplexer || !unlocked() || !liveSessions_.canRecordKept()) co_return;
  const HostItemPtr host = vault_.byId<HostItem>(*hostId);
  if (!host) co_return;

  const LifetimeGuard guard = life_.guard();
  const quint64 forgetsBefore = kept_.forgetCount();
  QList<RemoteSessionInfo> listed;
  try {
    QCoro::Task<QList<RemoteSessionInfo>> listing = localShare_->listLocalSessions();
    listed = co_await std::move(listing);
  } catch (const std::exception&) {
    // A failed listing is not an empty one: reconciling with nothing found could drop records of
    // sessions that still run.
    co_return;
  }
  // Must come before the next test, which already reads a member of the manager.
  if (guard.gone()) co_return;
  // A session ended while the listing ran may still be in it; the next discovery sees it gone.
  if (kept_.forgetCount() != forgetsBefore) co_return;
  // By id; a later duplicate replaces an earlier one in its place.
  QList<RemoteSessionInfo> found;
  // Maps a session id to its index in `found`. Listing a, b, a gives a at 0 and b at 1; the third
  // entry then overwrites index 0, leaving two entries in the order a, b.
  QHash<QString, qsizetype> at;
  for (const RemoteSessionInfo& session : listed) {
    if (at.contains(session.sessionId)) {
      found[at[session.sessionId]] = session;
    } else {
      at.insert(session.sessionId, found.size());
      found.append(session);
    }
  }
  const QString label = host->label().isEmpty() ? host->address() : host->label();
  kept_.reconcileFound(
      found, *hostId, label, openLocalIds(),
      multiplexer->kind() == ActivePersistence::screen ? SessionPersistence::screen : SessionPersistence::tmux);
}

}  // namespace quorindal
