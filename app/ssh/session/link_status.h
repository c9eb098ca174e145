#pragma once

// What a terminal session publishes about its connection: the link state and the reason
// codes of failures and losses.

#include "core/link_state.h"
#include "core/timestamp.h"
#include "vault/host_path.h"

#include <QString>

#include <optional>

namespace quorindal {

// One published state of a session's link. Every status a session sets is announced, even
// one equal to the last.
struct LinkStatus {
  LinkState state = LinkState::connecting;
  int attempt = 0;
  std::optional<QString> reason;
  std::optional<Timestamp> nextRetryAt;
  bool waiting = false;
  // The path tried or in use, only for hosts with two or more paths.
  std::optional<HostPath> forcedPath;

  // A copy on `path`; none keeps the current path.
  LinkStatus copyWith(const std::optional<HostPath>& path) const;

  bool operator==(const LinkStatus&) const = default;
};

// Reason codes of a failed attempt or a lost link.
namespace reasons {
inline const QString authFailed = QStringLiteral("auth_failed");
inline const QString deviceKeyRefused = QStringLiteral("device_key_refused");
inline const QString hostKeyChanged = QStringLiteral("host_key_changed");
inline const QString hostKeyRejected = QStringLiteral("host_key_rejected");
inline const QString vaultLocked = QStringLiteral("vault_locked");
inline const QString unreachable = QStringLiteral("unreachable");
inline const QString timeout = QStringLiteral("timeout");
inline const QString closedByHost = QStringLiteral("closed_by_host");
inline const QString pathSwitch = QStringLiteral("path_switch");
inline const QString suspended = QStringLiteral("suspended");
inline const QString shellExited = QStringLiteral("shell_exited");
inline const QString relayTicketRefused = QStringLiteral("relay_ticket_refused");
inline const QString deviceNotListening = QStringLiteral("device_not_listening");
inline const QString relayNoAnswer = QStringLiteral("relay_no_answer");
inline const QString relayTooMany = QStringLiteral("relay_too_many");
inline const QString relayTotpRequired = QStringLiteral("relay_totp_required");
inline const QString relayNotConfirmed = QStringLiteral("relay_not_confirmed");
inline const QString relayPresenceError = QStringLiteral("relay_presence_error");
inline const QString relaySessionExpired = QStringLiteral("relay_session_expired");
inline const QString relayNetwork = QStringLiteral("relay_network");
inline const QString relayUnavailable = QStringLiteral("relay_unavailable");
inline const QString relayWsError = QStringLiteral("relay_ws_error");
inline const QString relayApiError = QStringLiteral("relay_api_error");
inline const QString localShellFailed = QStringLiteral("local_shell_failed");
// The host was deleted from the vault while its session was open.
inline const QString hostRemoved = QStringLiteral("host_removed");
inline const QString notOnLan = QStringLiteral("not_on_lan");
}  // namespace reasons

// What a session does after a failure with a given reason code.
enum class ReasonEffect {
  fail,          // the failed state, until the user acts
  close,         // the closed state
  retry,         // the next attempt after the backoff
  attemptNow,    // a new attempt at once
  waitForVault,  // connecting or reconnecting until the vault is unlocked
};

// Unknown codes retry, as an unexpected error does.
ReasonEffect reasonEffect(const QString& reason);

}  // namespace quorindal
