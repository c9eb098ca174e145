#include "ui/util/link_status_text.h"

#include "core/tailscale.h"
#include "l10n/app_localizations.h"

#include <QStringList>

namespace quorindal {
namespace {

// The reasons' texts, keyed "linkReason." and the reason code.
const Text kReasons[] = {
    {"linkReason.auth_failed", "authentication refused", "authentification refusée"},
    {"linkReason.host_key_changed", "host key differs", "clé d'hôte différente"},
    {"linkReason.host_key_rejected", "host key refused", "clé d'hôte refusée"},
    {"linkReason.host_removed", "host deleted from the vault", "hôte supprimé du coffre"},
    {"linkReason.vault_locked", "vault locked", "coffre verrouillé"},
    {"linkReason.unreachable", "host unreachable", "hôte injoignable"},
    {"linkReason.timeout", "timed out", "délai dépassé"},
    {"linkReason.closed_by_host", "closed by host", "fermé par l'hôte"},
    {"linkReason.suspended", "cut while the device slept", "coupé pendant la mise en veille"},
    {"linkReason.path_switch", "path switch", "changement de chemin"},
    {"linkReason.local_shell_failed", "the local shell could not start", "la coquille locale n'a pas pu démarrer"},
    {"linkReason.device_not_listening",
     "the computer does not accept remote access: open Quorindal on it (version 1.0.7 or later) and check "
     "Settings › Sessions › Remote access",
     "l'ordinateur n'accepte pas l'accès à distance : ouvrez Quorindal dessus (version 1.0.7 ou plus) et "
     "vérifiez Réglages › Sessions › Accès à distance"},
    {"linkReason.device_key_refused",
     "key refused by the computer: allow this device in Quorindal on the computer (banner « asks to open a "
     "terminal »)",
     "clé refusée par l'ordinateur : autorisez cet appareil dans Quorindal sur l'ordinateur (bandeau « demande "
     "à ouvrir un terminal »)"},
    {"linkReason.relay_totp_required", "turn on two-factor authentication (Settings › Account) for remote access",
     "activez la double authentification (Réglages › Compte) pour l'accès à distance"},
    {"linkReason.relay_not_confirmed", "Face ID / Touch ID confirmation refused or cancelled on this device",
     "confirmation Face ID / Touch ID refusée ou annulée sur cet appareil"},
    {"linkReason.relay_ticket_refused", "the relay refuses the ticket (server configuration)",
     "le relais refuse le ticket (configuration du serveur)"},
    {"linkReason.relay_session_expired", "account session expired on this device: sign in again in Settings › Account",
     "session du compte expirée sur cet appareil : reconnectez-vous dans Réglages › Compte"},
    {"linkReason.relay_network", "Quorindal server unreachable from this device",
     "serveur Quorindal injoignable depuis cet appareil"},
    {"linkReason.relay_presence_error", "Presence could not be confirmed (see the log)",
     "La présence n'a pas pu être confirmée (voir le journal)"},
    {"linkReason.relay_ws_error", "the relay did not accept the connection (see the log)",
     "le relais n'a pas accepté la connexion (voir le journal)"},
    {"linkReason.relay_api_error", "the Quorindal server refused the request (see the log)",
     "le serveur Quorindal a refusé la demande (voir le journal)"},
    {"linkReason.relay_unavailable", "Quorindal relay unavailable for now",
     "relais Quorindal indisponible pour le moment"},
    {"linkReason.relay_no_answer", "the computer did not answer the relay", "l'ordinateur n'a pas répondu au relais"},
    {"linkReason.relay_too_many", "too many remote sessions open at once",
     "trop de sessions à distance ouvertes en même temps"},
};
const Text kUnknownCause{"linkReason.unknown", "unknown cause", "cause inconnue"};

const Text kConnecting{"linkStatus.connecting", "Connecting", "Connexion"};
const Text kConnectingAttempt{"linkStatus.connectingAttempt", "Connecting, attempt {attempt}",
                              "Connexion, tentative {attempt}"};
const Text kConnected{"linkStatus.connected", "Connected", "Connecté"};
const Text kReconnecting{"linkStatus.reconnecting", "Reconnecting, attempt {attempt}",
                         "Reconnexion, tentative {attempt}"};
const Text kOffline{"linkStatus.offline", "Offline, resumes automatically", "Hors ligne, reprise automatique"};
const Text kLinkFailed{"linkStatus.failed", "Failed: {reason}", "Échec : {reason}"};
const Text kClosed{"linkStatus.closed", "Closed", "Fermé"};
const Text kTrying{"linkStatus.trying", "trying {path}…", "essai {path}…"};
const Text kWaitingForNetwork{"linkStatus.waitingForNetwork", "Waiting for the network…", "Attente du réseau…"};
const Text kRetryingIn{"linkStatus.retryingIn", "retrying in {seconds} s", "nouvel essai dans {seconds} s"};
const Text kRetryingNow{"linkStatus.retryingNow", "retrying now", "nouvel essai en cours"};
const Text kTailscaleHint{"linkStatus.tailscaleHint", "Tailscale address: check that the VPN is on for this device.",
                          "Adresse Tailscale : vérifiez que le VPN est actif sur cet appareil."};

}  // namespace

QString linkReasonText(const AppLocalizations& l10n, const std::optional<QString>& code) {
  if (code) {
    const QString key = QStringLiteral("linkReason.") + *code;
    for (const Text& text : kReasons) {
      if (key == QLatin1String(text.key)) return l10n.text(text);
    }
  }
  return l10n.text(kUnknownCause);
}

QString linkStatusText(const AppLocalizations& l10n, const LinkStatus& status) {
  const QString attempt = QString::number(status.attempt);
  switch (status.state) {
    case LinkState::connecting:
      if (status.attempt < 1) return l10n.text(kConnecting);
      return l10n.text(kConnectingAttempt, {{"attempt", attempt}});
    case LinkState::connected:
      return l10n.text(kConnected);
    case LinkState::reconnecting:
      return l10n.text(kReconnecting, {{"attempt", attempt}});
    case LinkState::offline:
      return l10n.text(kOffline);
    case LinkState::failed:
      return l10n.text(kLinkFailed, {{"reason", linkReasonText(l10n, status.reason)}});
    case LinkState::closed:
      return l10n.text(kClosed);
  }
  return {};
}

QString pathDisplayName(const HostPath& path) {
  const QString label = path.label().trimmed();
  return label.isEmpty() ? path.key() : label;
}

std::optional<QString> linkPathText(const AppLocalizations& l10n, const LinkStatus& status) {
  if (!status.forcedPath) return std::nullopt;
  const QString name = pathDisplayName(*status.forcedPath);
  switch (status.state) {
    case LinkState::connected:
      return QStringLiteral("via ") + name;
    case LinkState::connecting:
    case LinkState::reconnecting:
      return l10n.text(kTrying, {{"path", name}});
    default:
      return std::nullopt;
  }
}

bool isRetrying(const LinkStatus& status) {
  return status.state == LinkState::reconnecting || (status.state == LinkState::connecting && status.attempt > 0);
}

std::optional<qint64> linkRetrySecondsLeft(const LinkStatus& status, Timestamp now) {
  if (!status.nextRetryAt) return std::nullopt;
  const qint64 millis = (status.nextRetryAt->micros() - now.micros()) / 1000;
  return millis > 0 ? (millis + 999) / 1000 : 0;
}

QString linkStatusDetailText(const AppLocalizations& l10n, const LinkStatus& status, Timestamp now) {
  if (!isRetrying(status)) return linkStatusText(l10n, status);
  QStringList parts;
  if (status.waiting) {
    parts << l10n.text(kWaitingForNetwork);
    if (status.reason) parts << linkReasonText(l10n, status.reason);
  } else {
    parts << linkStatusText(l10n, status);
    if (status.reason) parts << linkReasonText(l10n, status.reason);
    const std::optional<qint64> seconds = linkRetrySecondsLeft(status, now);
    parts << (seconds ? l10n.text(kRetryingIn, {{"seconds", QString::number(*seconds)}}) : l10n.text(kRetryingNow));
  }
  return parts.join(QStringLiteral(" · "));
}

std::optional<QString> linkHintText(const AppLocalizations& l10n, const LinkStatus& status, const QString& address) {
  if (!isRetrying(status) && status.state != LinkState::failed) return std::nullopt;
  if (status.reason != reasons::unreachable && status.reason != reasons::timeout) return std::nullopt;
  if (!isTailscaleAddress(address)) return std::nullopt;
  return l10n.text(kTailscaleHint);
}

}  // namespace quorindal
