/*
 * Turns link codes, mechanisms, target states and whole links into translated text. A reason code
 * is looked up in one table by linkReasonText, and both the state text of a target and the toast
 * after linking go through it. Nothing is kept between calls: each function works only from the
 * link data it is given, so the wording follows whatever state the caller passes in.
 */
#include "ui/screens/links/link_outcome_text.h"

#include "l10n/app_localizations.h"
#include "ui/screens/links/links_texts.h"
#include "ui/util/size_time_format.h"

#include <QStringList>

namespace quorindal {
namespace {

// linkReasonText finds a row by its key, "links.reason." followed by the code. A key changed on
// one side only no longer matches, and the user then sees the bare code.
const Text kReasons[] = {
    {"links.reason.target_not_verified", "host not verified", "hôte non vérifié"},
    {"links.reason.agent_forwarding_refused", "agent forwarding refused by the source",
     "transfert d'agent refusé par la source"},
    {"links.reason.ephemeral_key_not_allowed", "ephemeral key disabled in settings",
     "clé éphémère désactivée dans les réglages"},
    {"links.reason.local_sshd_unavailable", "no local sshd", "aucun sshd local"},
    {"links.reason.local_write_denied", "writing to ~/.ssh refused (sandbox)",
     "écriture dans ~/.ssh refusée (bac à sable)"},
    {"links.reason.install_failed", "installation failed", "installation impossible"},
    {"links.reason.unreachable", "unreachable", "injoignable"},
    {"links.reason.auth_failed", "authentication refused", "authentification refusée"},
    {"links.reason.duplicate_alias", "alias already in use", "alias déjà utilisé"},
    {"links.reason.no_target", "no target", "aucune cible"},
    {"links.reason.not_connected", "session not connected", "session non connectée"},
    {"links.reason.unknown_host", "unknown host", "hôte inconnu"},
    {"links.reason.vault_locked", "vault locked", "coffre verrouillé"},
};

bool isCode(const SessionLinkTarget& target, const char* code) { return target.errorCode == QLatin1String(code); }

}  // namespace

// The code "no_target" becomes "links.reason.no_target" and reads "no target" in English.
// "revoke_failed" has no row here; linkTargetStateText handles it before asking for a reason.
QString links::linkReasonText(const AppLocalizations& l10n, const std::optional<QString>& code) {
  if (!code) return l10n.text(links_texts::reasonUnknown);
  const QString key = QStringLiteral("links.reason.") + *code;
  for (const Text& text : kReasons) {
    if (key == QLatin1String(text.key)) return l10n.text(text);
  }
  return *code;
}

QString linkMechanismText(const AppLocalizations& l10n, LinkMechanism mechanism) {
  return l10n.text(mechanism == LinkMechanism::agent ? links_texts::agentForwarding : links_texts::ephemeralKey);
}

// The cut to five characters relies on timeOfDay starting with two-digit hours and minutes.
QString hourMinute(const QDateTime& time) { return timeOfDay(time.toLocalTime()).left(5); }

QString linkTargetStateText(const AppLocalizations& l10n, const SessionLink& link, const SessionLinkTarget& target) {
  const QString time = hourMinute(link.expiresAt);
  switch (target.state) {
    case SessionLinkState::provisioning:
      return l10n.text(links_texts::installing);
    case SessionLinkState::active:
      return l10n.text(links_texts::activeUntil, {{"time", time}});
    case SessionLinkState::revoking:
      return l10n.text(links_texts::revoking);
    case SessionLinkState::revoked:
      return l10n.text(links_texts::revoked);
    case SessionLinkState::failed:
      // A failed revocation is told by the time the link expires, not by a cause, so this test
      // must come before the general reason.
      if (isCode(target, "revoke_failed")) return l10n.text(links_texts::failedExpiresAt, {{"time", time}});
      return l10n.text(links_texts::failedBecause, {{"reason", links::linkReasonText(l10n, target.errorCode)}});
  }
  // Reached only by a value outside the cases above. Without a default label, compilers can warn
  // when a new state is left out.
  return {};
}

// Counts targets, not links: one link with two active targets and one failed target adds 2.
int activeLinkCount(const QList<SessionLink>& links) {
  int count = 0;
  for (const SessionLink& link : links) {
    for (const SessionLinkTarget& target : link.targets) {
      if (target.state == SessionLinkState::active || target.state == SessionLinkState::provisioning ||
          target.state == SessionLinkState::revoking)
        ++count;
    }
  }
  return count;
}

QString linkOutcomeToast(const AppLocalizations& l10n, const SessionLink& link) {
  // One active target is enough for the success wording; failed targets are then appended as
  // "alias: reason".
  if (link.hasActiveTargets()) {
    QString text = l10n.text(links_texts::linkActive, {{"aliases", link.activeAliases().join(QStringLiteral(", "))}});
    QStringList failed;
    for (const SessionLinkTarget& target : link.targets) {
      if (target.state == SessionLinkState::failed)
        failed << target.alias + QStringLiteral(": ") + links::linkReasonText(l10n, target.errorCode);
    }
    if (!failed.isEmpty()) text += QStringLiteral(". ") + failed.join(QStringLiteral(", "));
    return text;
  }
  // The link's own code is only the fallback. The first target that carries a code replaces it,
  // and with neither, linkReasonText gives the unknown cause.
  std::optional<QString> code = link.errorCode;
  for (const SessionLinkTarget& target : link.targets) {
    if (target.errorCode) {
      code = target.errorCode;
      break;
    }
  }
  return l10n.text(links_texts::linkFailed, {{"reason", links::linkReasonText(l10n, code)}});
}

// Two passes, so that a failed revocation in any link outranks a revoked link that stands earlier
// in the list. Merged into one loop, the first link would decide.
std::optional<QString> linkOutcomeAfterCloseText(const AppLocalizations& l10n, const QList<SessionLink>& links) {
  for (const SessionLink& link : links) {
    for (const SessionLinkTarget& target : link.targets) {
      if (target.state == SessionLinkState::failed && isCode(target, "revoke_failed"))
        return l10n.text(links_texts::revocationIncomplete, {{"time", hourMinute(link.expiresAt)}});
    }
  }
  for (const SessionLink& link : links) {
    if (link.state == SessionLinkState::revoked) return l10n.text(links_texts::linksRevoked);
  }
  return std::nullopt;
}

}  // namespace quorindal
