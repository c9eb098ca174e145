#pragma once

// The words for a session's link: its state, the reason of a failure and the access path in use.

#include "core/timestamp.h"
#include "ssh/session/link_status.h"
#include "vault/host_path.h"

#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

// "Connecting", "Connected", "Reconnecting, attempt 2", "Failed: host unreachable" …
QString linkStatusText(const AppLocalizations& l10n, const LinkStatus& status);
// The text of a reason code; an unknown code or none reads "unknown cause".
QString linkReasonText(const AppLocalizations& l10n, const std::optional<QString>& code);
// Reconnecting, or connecting after a failed attempt.
bool isRetrying(const LinkStatus& status);
// Whole seconds until the next retry, rounded up (0 once it is due); none without a retry time.
std::optional<qint64> linkRetrySecondsLeft(const LinkStatus& status, Timestamp now);
// The state text, and while retrying the reason and the countdown at `now`:
// "Reconnecting, attempt 3 · host unreachable · retrying in 4 s".
QString linkStatusDetailText(const AppLocalizations& l10n, const LinkStatus& status, Timestamp now);
// The VPN hint for a Tailscale address that cannot be reached; none otherwise.
std::optional<QString> linkHintText(const AppLocalizations& l10n, const LinkStatus& status, const QString& address);
// "via office" while connected through a forced path, "trying office…" while connecting or
// reconnecting through it; none otherwise.
std::optional<QString> linkPathText(const AppLocalizations& l10n, const LinkStatus& status);
// The trimmed label, or address:port when the label is blank.
QString pathDisplayName(const HostPath& path);

}  // namespace quorindal
