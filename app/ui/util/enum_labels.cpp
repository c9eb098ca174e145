#include "ui/util/enum_labels.h"

#include "ui/util/ui_language.h"

namespace quorindal {

namespace {

struct Words {
  const char* english;
  const char* french;
};

QString pick(UiLanguage language, const Words& words) {
  return QString::fromUtf8(language == UiLanguage::french ? words.french : words.english);
}

}  // namespace

QString logEventLabel(UiLanguage language, const QString& code) {
  static const std::pair<const char*, Words> kEvents[] = {
      {"connected", {"connected", "connecté"}},
      {"reconnected", {"reconnected", "reconnecté"}},
      {"disconnected", {"disconnected", "déconnecté"}},
      {"failed", {"failed", "échec"}},
      {"host_key_added", {"host key added", "clé d'hôte ajoutée"}},
      {"host_key_blocked", {"host key blocked", "clé d'hôte bloquée"}},
      {"link_created", {"link created", "liaison créée"}},
      {"link_revoked", {"link revoked", "liaison révoquée"}},
      {"link_failed", {"link failed", "liaison en échec"}},
      {"attempt_failed", {"attempt failed", "tentative échouée"}},
      {"waiting_network", {"waiting for the network", "attente du réseau"}},
      {"resumed", {"app resumed", "reprise de l'app"}},
      {"path_forced", {"path forced", "chemin forcé"}},
      {"mcp_command", {"Claude command", "Commande Claude"}},
  };
  for (const auto& [key, words] : kEvents) {
    if (code == QLatin1String(key)) return pick(language, words);
  }
  return code;
}

QString sectionLabel(UiLanguage language, ParcSection section) {
  switch (section) {
    case ParcSection::hosts:
      return pick(language, {"Hosts", "Hôtes"});
    case ParcSection::keychain:
      return pick(language, {"Keychain", "Trousseau"});
    case ParcSection::forwards:
      return pick(language, {"Forwards", "Redirections"});
    case ParcSection::snippets:
      return pick(language, {"Snippets", "Snippets"});
    case ParcSection::knownHosts:
      return pick(language, {"Known hosts", "Hôtes connus"});
    case ParcSection::logs:
      return pick(language, {"Logs", "Journaux"});
  }
  return {};
}

QString forwardKindLabel(UiLanguage language, PortForwardKind kind) {
  switch (kind) {
    case PortForwardKind::local:
      return pick(language, {"Local", "Locale"});
    case PortForwardKind::remote:
      return pick(language, {"Remote", "Distante"});
    case PortForwardKind::dynamic:
      return pick(language, {"Dynamic (SOCKS)", "Dynamique (SOCKS)"});
  }
  return {};
}

QString activePersistenceLabel(UiLanguage language, ActivePersistence persistence) {
  switch (persistence) {
    case ActivePersistence::tmux:
      return QStringLiteral("tmux");
    case ActivePersistence::screen:
      return QStringLiteral("screen");
    case ActivePersistence::none:
      return pick(language, {"no persistence", "sans persistance"});
    case ActivePersistence::unknown:
      return pick(language, {"persistence unknown", "persistance inconnue"});
  }
  return {};
}

QString syncErrorLabel(UiLanguage language, const std::optional<QString>& code) {
  if (!code || *code == QLatin1String("unexpected")) {
    return pick(language, {"Sync error", "Erreur de synchronisation"});
  }
  static const std::pair<const char*, Words> kCodes[] = {
      {"validation_failed",
       {"The server refused some of the items sent (validation_failed). Your data stays on this device; a local "
        "change or Sync now sends it again.",
        "Le serveur a refusé des éléments envoyés (validation_failed). Vos données restent sur cet appareil ; une "
        "modification locale ou « Synchroniser » relance l'envoi."}},
      {"payload_too_large",
       {"An item exceeds the size the server allows (payload_too_large).",
        "Un élément dépasse la taille autorisée par le serveur (payload_too_large)."}},
      {"quota_exceeded",
       {"The vault quota is reached on the server (quota_exceeded).",
        "Le quota du coffre est atteint sur le serveur (quota_exceeded)."}},
      {"device_other_account",
       {"Vault of another account: sync stopped", "Coffre d'un autre compte : synchronisation arrêtée"}},
  };
  for (const auto& [key, words] : kCodes) {
    if (*code == QLatin1String(key)) return pick(language, words);
  }
  return language == UiLanguage::french ? QStringLiteral("Erreur de synchronisation (%1)").arg(*code)
                                        : QStringLiteral("Sync error (%1)").arg(*code);
}

}  // namespace quorindal
