#pragma once

// "Synced 3 min ago" of the account's last sync, as the account section and the rail's Account
// entry both say it: against the same moment (`wallMinuteProvider`), so that they agree.

#include "core/timestamp.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

QString syncedAgoLabel(const AppLocalizations& t, const std::optional<QDateTime>& lastSyncedAt, Timestamp now);

}  // namespace quorindal
