/*
 * Answers link and revoke requests by the kind of session. The cast to ResilientSession decides:
 * an SSH session is passed on to the link manager and its answer awaited, while for another
 * session link builds a failed result here and revoke does nothing.
 */
#include "engine/engine_session_linker.h"

#include "ssh/session/resilient_session.h"

namespace quorindal {

QCoro::Task<SessionLink> EngineSessionLinker::link(TerminalSession& session, QList<LinkTargetRequest> requests,
                                                   std::chrono::milliseconds duration) {
  if (auto* ssh = qobject_cast<ResilientSession*>(&session)) {
    QCoro::Task<SessionLink> linking = manager_.link(*ssh, std::move(requests), duration);
    co_return co_await std::move(linking);
  }
  // One clock reading serves both createdAt and expiresAt, so the failed link has no lifetime at
  // all.
  const QDateTime now = clock_.now().toUTC();
  const QString notConnected = QStringLiteral("not_connected");
  SessionLink failed{.id = QStringLiteral("none"),
                     .sessionId = session.id(),
                     .createdAt = now,
                     .expiresAt = now,
                     .state = SessionLinkState::failed,
                     .errorCode = notConnected};
  // One failed target per request, in the requests' order; an empty list gives a failed link
  // without targets.
  for (const LinkTargetRequest& request : requests) {
    failed.targets.append({.alias = request.alias,
                           .mechanism = LinkMechanism::ephemeralKey,
                           .hostId = request.hostId,
                           .state = SessionLinkState::failed,
                           .errorCode = notConnected});
  }
  co_return failed;
}

QCoro::Task<void> EngineSessionLinker::revoke(TerminalSession& session, QString linkId, std::optional<QString> alias) {
  if (auto* ssh = qobject_cast<ResilientSession*>(&session)) {
    QCoro::Task<std::optional<SessionLink>> revoking = manager_.revoke(*ssh, std::move(linkId), std::move(alias));
    co_await std::move(revoking);
  }
}

}  // namespace quorindal
