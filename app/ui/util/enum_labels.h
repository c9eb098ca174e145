#pragma once

#include "core/parc_section.h"
#include "ssh/session/active_persistence.h"
#include "vault/vault_enums.h"

#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

// Connection-log event codes in words; an unknown code is returned as it is.
QString logEventLabel(const AppLocalizations& t, const QString& code);
QString sectionLabel(const AppLocalizations& t, ParcSection section);
QString forwardKindLabel(const AppLocalizations& t, PortForwardKind kind);
QString activePersistenceLabel(const AppLocalizations& t, ActivePersistence persistence);
// The account sync's last error code in words.
QString syncErrorLabel(const AppLocalizations& t, const std::optional<QString>& code);

}  // namespace quorindal
