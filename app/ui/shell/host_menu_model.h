#pragma once

// The entries of a saved host's context menu, and the texts they show.

#include "vault/host_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorindal {

class AppLocalizations;

enum class HostMenuAction {
  keepConflict,
  deleteConflict,
  connect,
  connectVia,
  newSession,
  linkToSession,
  edit,
  duplicate,
  moveToGroup,
  copyCommand,
  delete_,
};

// The menu's entries in order, std::nullopt for a divider. `canLink`: a session to which hosts
// can be linked exists; `canEdit`: the host editor exists.
std::vector<std::optional<HostMenuAction>> hostMenuActions(const HostItem& host, bool canLink, bool canEdit);

QString hostMenuLabel(const AppLocalizations& l10n, HostMenuAction action);
// "Delete "web"? Irreversible." / "Supprimer « web » ? Irréversible."
QString deleteHostTitle(const AppLocalizations& l10n, const QString& label);
// label + " (copy)" / label + " (copie)".
QString duplicateHostLabel(const AppLocalizations& l10n, const QString& label);

}  // namespace quorindal
