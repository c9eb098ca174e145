/*
 * Holds the open sessions as pairs of connection id and owned session, and tells listeners when
 * the list or a session changes. sessionFor looks the id up before it makes a session, so an id
 * has at most one entry, and it passes the new session's signal on as the manager's own.
 * closeSession takes one session out and waits for its close, while dispose ends them all without
 * waiting.
 */
#include "db/db_manager.h"

#include <algorithm>

namespace quorindal {

DbManager::DbManager(DbSessionDeps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

DbManager::~DbManager() {
  // Ended first, so a closeSession still waiting finds its guard gone and does not emit from a
  // destroyed manager.
  life_.end();
  dispose();
}

DbSession* DbManager::sessionFor(const DbConnectionItemPtr& connection) {
  if (DbSession* existing = sessionOf(connection->id())) {
    existing->setConnection(connection);
    return existing;
  }
  auto session = std::make_unique<DbSession>(connection, deps_);
  DbSession* made = session.get();
  connect(made, &DbSession::changed, this, &DbManager::changed);
  sessions_.emplace_back(connection->id(), std::move(session));
  Q_EMIT changed();
  return made;
}

DbSession* DbManager::sessionOf(const QString& id) const {
  const auto found = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.first == id; });
  return found == sessions_.end() ? nullptr : found->second.get();
}

std::vector<DbSession*> DbManager::sessions() const {
  std::vector<DbSession*> out;
  for (const auto& s : sessions_) out.push_back(s.second.get());
  return out;
}

QCoro::Task<void> DbManager::closeSession(QString id) {
  const auto found = std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& s) { return s.first == id; });
  if (found == sessions_.end()) co_return;
  // The coroutine owns the session from here and the entry goes before the wait, so sessionFor
  // with the same id meanwhile makes a new session.
  std::unique_ptr<DbSession> session = std::move(found->second);
  sessions_.erase(found);
  disconnect(session.get(), nullptr, this, nullptr);
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> closing = session->close();
  co_await std::move(closing);
  session->dispose();
  if (!guard.gone()) Q_EMIT changed();
}

void DbManager::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (auto& [id, session] : sessions_) {
    disconnect(session.get(), nullptr, this, nullptr);
    session->dispose();
  }
  sessions_.clear();
}

}  // namespace quorindal
