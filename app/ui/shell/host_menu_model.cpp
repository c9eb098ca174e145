#include "ui/shell/host_menu_model.h"

#include "l10n/app_localizations.h"
#include "vault/vault_item_codec.h"

namespace quorindal {

std::vector<std::optional<HostMenuAction>> hostMenuActions(const HostItem& host, bool canLink, bool canEdit) {
  using A = HostMenuAction;
  std::vector<std::optional<A>> items;
  if (VaultItemCodec::isConflictCopy(host)) {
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

QString hostMenuLabel(const AppLocalizations& l10n, HostMenuAction action) {
  const auto text = [&](const char* english, const char* french) {
    return l10n.choose(QString::fromUtf8(english), QString::fromUtf8(french));
  };
  switch (action) {
    case HostMenuAction::keepConflict:
      return text("Keep this version", "Conserver cette version");
    case HostMenuAction::deleteConflict:
      return text("Delete this copy", "Supprimer cette copie");
    case HostMenuAction::connect:
      return text("Connect", "Connecter");
    case HostMenuAction::connectVia:
      return text("Connect via…", "Se connecter via…");
    case HostMenuAction::newSession:
      return text("New session", "Nouvelle session");
    case HostMenuAction::linkToSession:
      return text("Link to the current session", "Lier à la session courante");
    case HostMenuAction::edit:
      return text("Edit", "Modifier");
    case HostMenuAction::duplicate:
      return text("Duplicate", "Dupliquer");
    case HostMenuAction::moveToGroup:
      return text("Move to group", "Déplacer vers un groupe");
    case HostMenuAction::copyCommand:
      return text("Copy SSH command", "Copier la commande SSH");
    case HostMenuAction::delete_:
      return text("Delete", "Supprimer");
  }
  return {};
}

QString deleteHostTitle(const AppLocalizations& l10n, const QString& label) {
  return l10n.choose(QStringLiteral("Delete \"") + label + QStringLiteral("\"? Irreversible."),
                     QStringLiteral("Supprimer « ") + label + QStringLiteral(" » ? Irréversible."));
}

QString duplicateHostLabel(const AppLocalizations& l10n, const QString& label) {
  return label + QLatin1Char(' ') + l10n.choose(QStringLiteral("(copy)"), QStringLiteral("(copie)"));
}

}  // namespace quorindal
