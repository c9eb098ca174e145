#pragma once

// The rail's Account entry: it opens the vault page, where the account section is, and says in
// its icon, subtitle and hint how the account's sync stands.

#include "api/account_service.h"
#include "core/timestamp.h"
#include "ui/shell/workspace_screens.h"

#include <QDateTime>

namespace quorindal {

class AppLocalizations;

struct RailAccountLook {
  QString subtitle;
  QString hint;
  enum class Icon { done, off, syncing, plain } icon;
  bool operator==(const RailAccountLook&) const = default;
};

// `now`: the moment the last sync's age is read against.
RailAccountLook railAccountLook(const AppLocalizations& t, AccountStatus status, SyncStatus sync,
                                const std::optional<QString>& errorCode, const std::optional<QDateTime>& lastSyncedAt,
                                Timestamp now);

// Shown only where the engine has an account service.
WorkspaceRailEntry railAccountEntry();

}  // namespace quorindal
