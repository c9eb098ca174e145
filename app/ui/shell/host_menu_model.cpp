/*
 * Decides which entries a saved host's menu has, in which order, and what they are called.
 * hostMenuActions looks only at the host and two flags and touches no widget, so the view merely
 * draws the result. The texts come in English and French and are resolved through AppLocalizations
 * when asked for.
 */
#include "ui/shell/host_menu_model.h"

#include "l10n/app_localizations.h"
#include "vault/vault_item_codec.h"

namespace quorindal {

// A plain host with one path and both flags off gives seven items: connect, new session,
// duplicate, move, copy command, divider, delete. A conflict copy with several paths and both
// flags on gives thirteen.
std::vector<std::optional<HostMenuAction>> hostMenuActions(const HostItem& host, bool canLink, bool canEdit) {
  using A = HostMenuAction;
  std::vector<std::optional<A>> items;
  if (VaultItemCodec::isConflictCopy(host)) {
    // The choice between the versions comes first, with its own divider. The usual entries still
    // follow, so a conflict copy can also be connected to or deleted with the last entry.
    items.insert(items.end(), {A::keepConflict, A::deleteConflict, std::nullopt});
  }
  items.push_back(A::connect);
  if (host.hasMultiplePaths()) items.push_back(A::connectVia);
  items.push_back(A::newSession);
  if (canLink) items.push_back(A::linkToSession);
  if (canEdit) items.push_back(A::edit);
  items.insert(items.end(), {A::duplicate, A::moveToGroup, A::copyCommand, std::nullopt, A::delete_});
  return items;
}

namespace {

const Text kKeepConflict{"hostMenu.keepConflict", "Keep this version", "Conserver cette version"};
const Text kDeleteConflict{"hostMenu.deleteConflict", "Delete this copy", "Supprimer cette copie"};
const Text kConnect{"hostMenu.connect", "Connect", "Connecter"};
const Text kConnectVia{"hostMenu.connectVia", "Connect via…", "Se connecter via…"};
const Text kNewSession{"hostMenu.newSession", "New session", "Nouvelle session"};
const Text kLinkToSession{"hostMenu.linkToSession", "Link to the current session", "Lier à la session courante"};
const Text kEdit{"hostMenu.edit", "Edit", "Modifier"};
const Text kDuplicate{"hostMenu.duplicate", "Duplicate", "Dupliquer"};
const Text kMoveToGroup{"hostMenu.moveToGroup", "Move to group", "Déplacer vers un groupe"};
const Text kCopyCommand{"hostMenu.copyCommand", "Copy SSH command", "Copier la commande SSH"};
const Text kDelete{"hostMenu.delete", "Delete", "Supprimer"};
// The name between braces must match the key that deleteHostTitle passes, in both languages;
// kCopyOf and duplicateHostLabel are tied together in the same way.
const Text kDeleteTitle{"hostMenu.deleteTitle", "Delete \"{label}\"? Irreversible.",
                        "Supprimer « {label} » ? Irréversible."};
const Text kCopyOf{"hostMenu.copyOf", "{label} (copy)", "{label} (copie)"};

// A new action needs a case here, or it falls through to the last line and shows as "Connect".
const Text& labelOf(HostMenuAction action) {
  switch (action) {
    case HostMenuAction::keepConflict:
      return kKeepConflict;
    case HostMenuAction::deleteConflict:
      return kDeleteConflict;
    case HostMenuAction::connect:
      return kConnect;
    case HostMenuAction::connectVia:
      return kConnectVia;
    case HostMenuAction::newSession:
      return kNewSession;
    case HostMenuAction::linkToSession:
      return kLinkToSession;
    case HostMenuAction::edit:
      return kEdit;
    case HostMenuAction::duplicate:
      return kDuplicate;
    case HostMenuAction::moveToGroup:
      return kMoveToGroup;
    case HostMenuAction::copyCommand:
      return kCopyCommand;
    case HostMenuAction::delete_:
      return kDelete;
  }
  return kConnect;
}

}  // namespace

QString hostMenuLabel(const AppLocalizations& l10n, HostMenuAction action) { return l10n.text(labelOf(action)); }

QString deleteHostTitle(const AppLocalizations& l10n, const QString& label) {
  return l10n.text(kDeleteTitle, {{"label", label}});
}

QString duplicateHostLabel(const AppLocalizations& l10n, const QString& label) {
  return l10n.text(kCopyOf, {{"label", label}});
}

}  // namespace quorindal
