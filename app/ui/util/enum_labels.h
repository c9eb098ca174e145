#pragma once

#include "core/parc_section.h"
#include "ssh/session/active_persistence.h"
#include "vault/vault_enums.h"

#include <QString>

#include <optional>

namespace quorindal {

enum class UiLanguage;

// Connection-log event codes in words; an unknown code is returned as it is.
QString logEventLabel(UiLanguage language, const QString& code);
QString sectionLabel(UiLanguage language, ParcSection section);
QString forwardKindLabel(UiLanguage language, PortForwardKind kind);
QString activePersistenceLabel(UiLanguage language, ActivePersistence persistence);
// The account sync's last error code in words.
QString syncErrorLabel(UiLanguage language, const std::optional<QString>& code);

}  // namespace quorindal
