#pragma once

// The words the link screens put on link codes, mechanisms, target states and outcomes.

#include "ssh/links/session_link.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

namespace links {

// The text of a link or plan code; an unknown code is shown as it is, none is "unknown cause".
// (The session status texts have a function of the same name for connection reasons.)
QString linkReasonText(const AppLocalizations& l10n, const std::optional<QString>& code);

}  // namespace links

QString linkMechanismText(const AppLocalizations& l10n, LinkMechanism mechanism);
// "hh:mm" of the time in local time.
QString hourMinute(const QDateTime& time);
QString linkTargetStateText(const AppLocalizations& l10n, const SessionLink& link, const SessionLinkTarget& target);
// The targets, over all links, that are active, being set up or being revoked.
int activeLinkCount(const QList<SessionLink>& links);
// The toast after a link was asked for: the active aliases and each failed target's reason, or
// why the whole link failed.
QString linkOutcomeToast(const AppLocalizations& l10n, const SessionLink& link);
// The toast after a session with links was closed; none when there is nothing to say.
std::optional<QString> linkOutcomeAfterCloseText(const AppLocalizations& l10n, const QList<SessionLink>& links);

}  // namespace quorindal
