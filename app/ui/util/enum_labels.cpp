#include "ui/util/enum_labels.h"

#include "l10n/app_localizations.h"

namespace quorindal {

namespace {

// Connection-log events, keyed "logEvent." and the event code.
const Text kLogEvents[] = {
    {"logEvent.connected", "connected", "connecté"},
    {"logEvent.reconnected", "reconnected", "reconnecté"},
    {"logEvent.disconnected", "disconnected", "déconnecté"},
    {"logEvent.failed", "failed", "échec"},
    {"logEvent.host_key_added", "host key added", "clé d'hôte ajoutée"},
    {"logEvent.host_key_blocked", "host key blocked", "clé d'hôte bloquée"},
    {"logEvent.link_created", "link created", "liaison créée"},
    {"logEvent.link_revoked", "link revoked", "liaison révoquée"},
    {"logEvent.link_failed", "link failed", "liaison en échec"},
    {"logEvent.attempt_failed", "attempt failed", "tentative échouée"},
    {"logEvent.waiting_network", "waiting for the network", "attente du réseau"},
    {"logEvent.resumed", "app resumed", "reprise de l'app"},
    {"logEvent.path_forced", "path forced", "chemin forcé"},
    {"logEvent.mcp_command", "Claude command", "Commande Claude"},
};

const Text kSectionHosts{"section.hosts", "Hosts", "Hôtes"};
const Text kKeychain{"section.keychain", "Keychain", "Trousseau"};
const Text kForwards{"section.forwards", "Forwards", "Redirections"};
const Text kSnippets{"section.snippets", "Snippets", "Snippets"};
const Text kKnownHosts{"section.knownHosts", "Known hosts", "Hôtes connus"};
const Text kLogs{"section.logs", "Logs", "Journaux"};

const Text kLocalForward{"forwardKind.local", "Local", "Locale"};
const Text kRemoteForward{"forwardKind.remote", "Remote", "Distante"};
const Text kDynamicForward{"forwardKind.dynamic", "Dynamic (SOCKS)", "Dynamique (SOCKS)"};

const Text kNoPersistence{"persistence.none", "no persistence", "sans persistance"};
const Text kUnknownPersistence{"persistence.unknown", "persistence unknown", "persistance inconnue"};

// The account sync's error codes, keyed "syncError." and the code.
const Text kSyncError{"syncError.unexpected", "Sync error", "Erreur de synchronisation"};
const Text kSyncErrorWithCode{"syncError.other", "Sync error ({code})", "Erreur de synchronisation ({code})"};
const Text kLabelSyncErrors[] = {
    {"syncError.validation_failed",
     "The server refused some of the items sent (validation_failed). Your data stays on this device; a local "
     "change or Sync now sends it again.",
     "Le serveur a refusé des éléments envoyés (validation_failed). Vos données restent sur cet appareil ; une "
     "modification locale ou « Synchroniser » relance l'envoi."},
    {"syncError.payload_too_large", "An item exceeds the size the server allows (payload_too_large).",
     "Un élément dépasse la taille autorisée par le serveur (payload_too_large)."},
    {"syncError.quota_exceeded", "The vault quota is reached on the server (quota_exceeded).",
     "Le quota du coffre est atteint sur le serveur (quota_exceeded)."},
    {"syncError.device_other_account", "Vault of another account: sync stopped",
     "Coffre d'un autre compte : synchronisation arrêtée"},
};

// The text of a table whose key ends with `code`, or null.
template <size_t N>
const Text* labelByCode(const Text (&table)[N], const char* prefix, const QString& code) {
  const QString key = QLatin1String(prefix) + code;
  for (const Text& text : table) {
    if (key == QLatin1String(text.key)) return &text;
  }
  return nullptr;
}

}  // namespace

QString logEventLabel(const AppLocalizations& t, const QString& code) {
  const Text* text = labelByCode(kLogEvents, "logEvent.", code);
  return text ? t.text(*text) : code;
}

QString sectionLabel(const AppLocalizations& t, ParcSection section) {
  switch (section) {
    case ParcSection::hosts:
      return t.text(kSectionHosts);
    case ParcSection::keychain:
      return t.text(kKeychain);
    case ParcSection::forwards:
      return t.text(kForwards);
    case ParcSection::snippets:
      return t.text(kSnippets);
    case ParcSection::knownHosts:
      return t.text(kKnownHosts);
    case ParcSection::logs:
      return t.text(kLogs);
  }
  return {};
}

QString forwardKindLabel(const AppLocalizations& t, PortForwardKind kind) {
  switch (kind) {
    case PortForwardKind::local:
      return t.text(kLocalForward);
    case PortForwardKind::remote:
      return t.text(kRemoteForward);
    case PortForwardKind::dynamic:
      return t.text(kDynamicForward);
  }
  return {};
}

QString activePersistenceLabel(const AppLocalizations& t, ActivePersistence persistence) {
  switch (persistence) {
    case ActivePersistence::tmux:
      return QStringLiteral("tmux");
    case ActivePersistence::screen:
      return QStringLiteral("screen");
    case ActivePersistence::none:
      return t.text(kNoPersistence);
    case ActivePersistence::unknown:
      return t.text(kUnknownPersistence);
  }
  return {};
}

QString syncErrorLabel(const AppLocalizations& t, const std::optional<QString>& code) {
  if (!code || *code == QLatin1String("unexpected")) return t.text(kSyncError);
  if (const Text* text = labelByCode(kLabelSyncErrors, "syncError.", *code)) return t.text(*text);
  return t.text(kSyncErrorWithCode, {{"code", *code}});
}

}  // namespace quorindal
