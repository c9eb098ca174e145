#include "ui/util/link_status_text.h"

#include "l10n/app_localizations.h"

#include <QHash>

namespace quorindal {
namespace {

struct Texts {
  const char* english;
  const char* french;
};

const QHash<QString, Texts>& reasonTexts() {
  static const QHash<QString, Texts> kTexts{
      {reasons::authFailed, {"authentication refused", "authentification refusée"}},
      {reasons::hostKeyChanged, {"host key differs", "clé d'hôte différente"}},
      {reasons::vaultLocked, {"vault locked", "coffre verrouillé"}},
      {reasons::unreachable, {"host unreachable", "hôte injoignable"}},
      {reasons::timeout, {"timed out", "délai dépassé"}},
      {reasons::closedByHost, {"closed by host", "fermé par l'hôte"}},
      {reasons::suspended, {"cut while the device slept", "coupé pendant la mise en veille"}},
      {reasons::pathSwitch, {"path switch", "changement de chemin"}},
      {reasons::localShellFailed, {"the local shell could not start", "la coquille locale n'a pas pu démarrer"}},
      {reasons::deviceNotListening,
       {"the computer does not accept remote access: open Quorindal on it (version 1.0.7 or later) and check "
        "Settings › Sessions › Remote access",
        "l'ordinateur n'accepte pas l'accès à distance : ouvrez Quorindal dessus (version 1.0.7 ou plus) et "
        "vérifiez Réglages › Sessions › Accès à distance"}},
      {reasons::deviceKeyRefused,
       {"key refused by the computer: allow this device in Quorindal on the computer (banner « asks to open a "
        "terminal »)",
        "clé refusée par l'ordinateur : autorisez cet appareil dans Quorindal sur l'ordinateur (bandeau « demande "
        "à ouvrir un terminal »)"}},
      {reasons::relayTotpRequired,
       {"turn on two-factor authentication (Settings › Account) for remote access",
        "activez la double authentification (Réglages › Compte) pour l'accès à distance"}},
      {reasons::relayNotConfirmed,
       {"Face ID / Touch ID confirmation refused or cancelled on this device",
        "confirmation Face ID / Touch ID refusée ou annulée sur cet appareil"}},
      {reasons::relayTicketRefused,
       {"the relay refuses the ticket (server configuration)",
        "le relais refuse le ticket (configuration du serveur)"}},
      {reasons::relaySessionExpired,
       {"account session expired on this device: sign in again in Settings › Account",
        "session du compte expirée sur cet appareil : reconnectez-vous dans Réglages › Compte"}},
      {reasons::relayNetwork,
       {"Quorindal server unreachable from this device", "serveur Quorindal injoignable depuis cet appareil"}},
      {reasons::relayPresenceError,
       {"Face ID / Touch ID could not confirm (see the log)",
        "Face ID / Touch ID n'a pas pu confirmer (voir le journal)"}},
      {reasons::relayWsError,
       {"the relay did not accept the connection (see the log)",
        "le relais n'a pas accepté la connexion (voir le journal)"}},
      {reasons::relayApiError,
       {"the Quorindal server refused the request (see the log)",
        "le serveur Quorindal a refusé la demande (voir le journal)"}},
      {reasons::relayUnavailable,
       {"Quorindal relay unavailable for now", "relais Quorindal indisponible pour le moment"}},
      {reasons::relayNoAnswer, {"the computer did not answer the relay", "l'ordinateur n'a pas répondu au relais"}},
      {reasons::relayTooMany,
       {"too many remote sessions open at once", "trop de sessions à distance ouvertes en même temps"}},
  };
  return kTexts;
}

QString pick(const AppLocalizations& l10n, const Texts& texts) {
  return l10n.choose(QString::fromUtf8(texts.english), QString::fromUtf8(texts.french));
}

}  // namespace

QString linkReasonText(const AppLocalizations& l10n, const std::optional<QString>& code) {
  const auto it = code ? reasonTexts().constFind(*code) : reasonTexts().constEnd();
  return pick(l10n, it == reasonTexts().constEnd() ? Texts{"unknown cause", "cause inconnue"} : *it);
}

QString linkStatusText(const AppLocalizations& l10n, const LinkStatus& status) {
  const QString attempt = QString::number(status.attempt);
  switch (status.state) {
    case LinkState::connecting:
      if (status.attempt < 1) return l10n.choose(QStringLiteral("Connecting"), QStringLiteral("Connexion"));
      return l10n.choose(QStringLiteral("Connecting, attempt "), QStringLiteral("Connexion, tentative ")) + attempt;
    case LinkState::connected:
      return l10n.choose(QStringLiteral("Connected"), QStringLiteral("Connecté"));
    case LinkState::reconnecting:
      return l10n.choose(QStringLiteral("Reconnecting, attempt "), QStringLiteral("Reconnexion, tentative ")) + attempt;
    case LinkState::offline:
      return l10n.choose(QStringLiteral("Offline, resumes automatically"),
                         QStringLiteral("Hors ligne, reprise automatique"));
    case LinkState::failed:
      return l10n.choose(QStringLiteral("Failed: "), QStringLiteral("Échec : ")) + linkReasonText(l10n, status.reason);
    case LinkState::closed:
      return l10n.choose(QStringLiteral("Closed"), QStringLiteral("Fermé"));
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
      return l10n.choose(QStringLiteral("trying "), QStringLiteral("essai ")) + name + QChar(0x2026);
    default:
      return std::nullopt;
  }
}

}  // namespace quorindal
