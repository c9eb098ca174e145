#pragma once

// Persistent shells left running on a host with no device attached, as the rail offers them:
// derived from the vault's live-session records and the sessions open here.

#include "core/timestamp.h"
#include "ssh/manager/session_manager.h"
#include "vault/host_item.h"
#include "vault/live_session_item.h"

#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace quorindal {

struct KeptSession {
  LiveSessionItemPtr record;
  HostItemPtr host;  // none when the host left the vault
};

// A record without a detach time seen this recently means a device is attached to the session.
inline constexpr qint64 kAttachedWithinSeconds = 180;

// The persistent session ids of the sessions open here that are not closed: an SSH session's
// id, a local terminal's session id only when a local multiplexer keeps it.
QSet<QString> persistentSessionsOpenHere(const TerminalSessions& sessions);

// The detached records (of one host when given) that no device is attached to and that are not
// open here; one per host and session (the latest detach wins), newest detach first.
QList<KeptSession> keptSessionsOf(const QList<LiveSessionItemPtr>& records, const QSet<QString>& openHere,
                                  Timestamp now, const std::function<HostItemPtr(const QString&)>& hostOf,
                                  const std::optional<QString>& hostId = std::nullopt);

}  // namespace quorindal
