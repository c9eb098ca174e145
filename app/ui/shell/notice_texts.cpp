#include "ui/shell/notice_texts.h"

#include "l10n/app_localizations.h"
#include "ui/util/link_status_text.h"

namespace quorindal {
namespace {

// Where the account's web application lives; named in the "web_login" title.
const QString kWebAppHost = QStringLiteral("app.quorindal.com");

QString argOf(const NoticeArgs& args, const QString& name) {
  for (const auto& [key, value] : args) {
    if (key == name) return value;
  }
  return {};
}

std::optional<QString> optionalArg(const NoticeArgs& args, const QString& name) {
  for (const auto& [key, value] : args) {
    if (key == name) return value;
  }
  return std::nullopt;
}

QString syncErrorBody(const AppLocalizations& l10n, const std::optional<QString>& code) {
  if (!code) {
    return l10n.choose(QStringLiteral("The sync stopped on an unexpected error. The detail is below."),
                       QStringLiteral("La synchronisation s'est arrêtée sur une erreur inattendue. Le détail est en "
                                      "dessous."));
  }
  if (*code == QLatin1String("validation_failed")) {
    return l10n.choose(
        QStringLiteral("The server refused some of the items sent (validation_failed). Your data stays on this "
                       "device; a local change or Sync now sends it again."),
        QStringLiteral("Le serveur a refusé des éléments envoyés (validation_failed). Vos données restent sur cet "
                       "appareil ; une modification locale ou « Synchroniser » relance l'envoi."));
  }
  if (*code == QLatin1String("payload_too_large")) {
    return l10n.choose(QStringLiteral("An item exceeds the size the server allows (payload_too_large)."),
                       QStringLiteral("Un élément dépasse la taille autorisée par le serveur (payload_too_large)."));
  }
  if (*code == QLatin1String("quota_exceeded")) {
    return l10n.choose(QStringLiteral("The vault quota is reached on the server (quota_exceeded)."),
                       QStringLiteral("Le quota du coffre est atteint sur le serveur (quota_exceeded)."));
  }
  return l10n.choose(QStringLiteral("Sync error ("), QStringLiteral("Erreur de synchronisation (")) + *code +
         QLatin1Char(')');
}

QString updateNotes(const AppLocalizations& l10n, const NoticeArgs& args) {
  const QString french = argOf(args, QStringLiteral("notes_fr"));
  const QString english = argOf(args, QStringLiteral("notes_en"));
  const bool wantsFrench = l10n.localeName().startsWith(QLatin1String("fr"));
  QString notes = wantsFrench ? french : english;
  if (notes.trimmed().isEmpty()) notes = wantsFrench ? english : french;
  notes = notes.trimmed();
  if (!notes.isEmpty()) return notes;
  return l10n.choose(QStringLiteral("Fixes and improvements."), QStringLiteral("Corrections et améliorations."));
}

}  // namespace

QString noticeTitle(const AppLocalizations& l10n, const VoNotice& notice) {
  const NoticeArgs& args = notice.args;
  const QString& code = notice.code;
  const auto arg = [&](const char* name) { return argOf(args, QString::fromLatin1(name)); };
  if (code == QLatin1String("sync_error")) {
    return l10n.choose(QStringLiteral("Sync error"), QStringLiteral("Erreur de synchronisation"));
  }
  if (code == QLatin1String("session_expired")) {
    return l10n.choose(QStringLiteral("Sign in again"), QStringLiteral("Reconnexion requise"));
  }
  if (code == QLatin1String("host_failed")) {
    return l10n.choose(QStringLiteral("Connection given up: "), QStringLiteral("Connexion abandonnée : ")) +
           arg("host");
  }
  if (code == QLatin1String("host_key_changed")) {
    return l10n.choose(QStringLiteral("Host key changed: "), QStringLiteral("Clé d'hôte différente : ")) + arg("host");
  }
  if (code == QLatin1String("file_failed")) {
    return l10n.choose(QStringLiteral("File transfer failed"), QStringLiteral("Transfert de fichier échoué"));
  }
  if (code == QLatin1String("editor_save_failed")) {
    return l10n.choose(QStringLiteral("Could not save"), QStringLiteral("Enregistrement impossible"));
  }
  if (code == QLatin1String("link_revoked")) {
    return l10n.choose(QStringLiteral("Link revoked"), QStringLiteral("Liaison révoquée"));
  }
  if (code == QLatin1String("update_available")) {
    return l10n.choose(QStringLiteral("Update available: Quorindal "),
                       QStringLiteral("Mise à jour disponible : Quorindal ")) +
           arg("version");
  }
  if (code == QLatin1String("mcp_command")) {
    return l10n.choose(QStringLiteral("Claude asks for a command on "),
                       QStringLiteral("Claude demande une commande sur ")) +
           arg("host");
  }
  if (code == QLatin1String("mcp_command_auto")) {
    return l10n.choose(QStringLiteral("Claude ran a command on "),
                       QStringLiteral("Claude a exécuté une commande sur ")) +
           arg("host");
  }
  if (code == QLatin1String("trusted_device_added")) {
    return l10n.choose(QStringLiteral("New trusted device: "), QStringLiteral("Nouvel appareil de confiance : ")) +
           arg("device");
  }
  if (code == QLatin1String("remote_terminal_opened")) {
    return arg("device") +
           l10n.choose(QStringLiteral(" opened a terminal here"), QStringLiteral(" a ouvert un terminal ici"));
  }
  if (code == QLatin1String("account_event")) return accountEventTitle(l10n, arg("event"), args);
  return code;
}

QString noticeBody(const AppLocalizations& l10n, const VoNotice& notice) {
  const NoticeArgs& args = notice.args;
  const QString& code = notice.code;
  const auto arg = [&](const char* name) { return argOf(args, QString::fromLatin1(name)); };
  if (code == QLatin1String("sync_error")) return syncErrorBody(l10n, optionalArg(args, QStringLiteral("code")));
  if (code == QLatin1String("session_expired")) {
    return l10n.choose(
        QStringLiteral("Session expired on this device: the server no longer recognizes it. Sign in again to resume "
                       "sync. Your local data is intact."),
        QStringLiteral("Session expirée sur cet appareil : le serveur ne le reconnaît plus. Reconnectez-vous pour "
                       "reprendre la synchronisation. Vos données locales sont intactes."));
  }
  if (code == QLatin1String("host_failed")) {
    return l10n.choose(QStringLiteral("Last attempt: "), QStringLiteral("Dernière tentative : ")) +
           linkReasonText(l10n, optionalArg(args, QStringLiteral("reason"))) + QLatin1Char('.');
  }
  if (code == QLatin1String("host_key_changed")) {
    return l10n.choose(QStringLiteral("The key presented does not match the stored one. Check the server before "
                                      "connecting again."),
                       QStringLiteral("La clé présentée ne correspond pas à celle enregistrée. Vérifiez le serveur "
                                      "avant de vous reconnecter."));
  }
  if (code == QLatin1String("file_failed") || code == QLatin1String("editor_save_failed")) return arg("path");
  if (code == QLatin1String("link_revoked")) return arg("target");
  if (code == QLatin1String("update_available")) return updateNotes(l10n, args);
  if (code == QLatin1String("mcp_command") || code == QLatin1String("mcp_command_auto")) return arg("command");
  if (code == QLatin1String("trusted_device_added")) {
    return l10n.choose(QStringLiteral("It joined your account. If it was not you, revoke it in Settings › Account and "
                                      "change your password."),
                       QStringLiteral("Il a rejoint votre compte. Si ce n'est pas vous, révoquez-le dans Réglages › "
                                      "Compte et changez votre mot de passe."));
  }
  if (code == QLatin1String("remote_terminal_opened")) {
    return l10n.choose(
        QStringLiteral("It shows in the right pane: you see everything and can take the keyboard."),
        QStringLiteral("Il s'affiche dans le panneau de droite : vous voyez tout et pouvez prendre la main."));
  }
  if (code == QLatin1String("account_event")) return accountEventBody(l10n, args);
  return {};
}

QString accountEventTitle(const AppLocalizations& l10n, const QString& event, const NoticeArgs& args) {
  const auto arg = [&](const char* name) { return argOf(args, QString::fromLatin1(name)); };
  const auto is = [&](const char* name) { return event == QLatin1String(name); };
  const auto text = [&](const char* english, const char* french) {
    return l10n.choose(QString::fromUtf8(english), QString::fromUtf8(french));
  };
  if (is("new_device")) return text("New device: ", "Nouvel appareil : ") + arg("device");
  if (is("new_country")) {
    return text("Sign-in from a new country: ", "Connexion depuis un nouveau pays : ") + arg("place");
  }
  if (is("web_login")) return text("Sign-in to ", "Connexion à ") + kWebAppHost;
  if (is("admin_web_login")) return text("Sign-in to the administration", "Connexion à l'administration");
  if (is("password_changed")) return text("Master password changed", "Mot de passe maître modifié");
  if (is("totp_enabled")) return text("Two-factor authentication enabled", "Double authentification activée");
  if (is("totp_disabled")) return text("Two-factor authentication disabled", "Double authentification désactivée");
  if (is("totp_recovery_code_used")) return text("Backup code used", "Code de secours utilisé");
  if (is("account_locked")) return text("Account temporarily locked", "Compte temporairement verrouillé");
  if (is("device_revoked")) return text("Device signed out: ", "Appareil déconnecté : ") + arg("device");
  if (is("google_linked")) return text("Google account linked", "Compte Google lié");
  if (is("google_unlinked")) return text("Google account removed", "Compte Google retiré");
  if (is("mcp_authorized")) return text("Claude authorised: ", "Claude autorisé : ") + arg("client");
  if (is("mcp_revoked_all"))
    return text("All Claude authorisations revoked", "Toutes les autorisations Claude révoquées");
  if (is("trusted_device_added")) {
    return text("New trusted device: ", "Nouvel appareil de confiance : ") + arg("device");
  }
  if (is("recovery_key_rotated")) return text("Recovery key regenerated", "Clé de récupération régénérée");
  return event;
}

QString accountEventBody(const AppLocalizations& l10n, const NoticeArgs& args) {
  const QString event = argOf(args, QStringLiteral("event"));
  const QString device = argOf(args, QStringLiteral("device"));
  const QString place = argOf(args, QStringLiteral("place"));
  QStringList parts;
  if (!device.isEmpty() && event != QLatin1String("new_device") && event != QLatin1String("device_revoked")) {
    parts << device;
  }
  if (!place.isEmpty()) parts << place;
  if (argOf(args, QStringLiteral("this_device")) == QLatin1String("true")) {
    parts << l10n.choose(QStringLiteral("this device"), QStringLiteral("cet appareil"));
  }
  if (parts.isEmpty()) {
    return l10n.choose(QStringLiteral("A security e-mail was sent."),
                       QStringLiteral("Un e-mail de sécurité a été envoyé."));
  }
  return parts.join(QStringLiteral(" · "));
}

QString noticeActionLabel(const AppLocalizations& l10n, VoNoticeAction action, const VoNotice& notice) {
  switch (action) {
    case VoNoticeAction::openAccount:
      return l10n.choose(QStringLiteral("Account and sync"), QStringLiteral("Compte et synchronisation"));
    case VoNoticeAction::retrySync:
      return l10n.choose(QStringLiteral("Sync now"), QStringLiteral("Synchroniser maintenant"));
    case VoNoticeAction::openHost:
      return l10n.choose(QStringLiteral("Show the host"), QStringLiteral("Voir l'hôte"));
    case VoNoticeAction::downloadUpdate:
      return updateActionLabel(l10n, notice.arg(QStringLiteral("channel")).value_or(QStringLiteral("direct")));
  }
  return {};
}

QString updateActionLabel(const AppLocalizations& l10n, const QString& channel) {
  if (channel == QLatin1String("direct")) return l10n.choose(QStringLiteral("Download"), QStringLiteral("Télécharger"));
  return l10n.choose(QStringLiteral("Update"), QStringLiteral("Mettre à jour"));
}

}  // namespace quorindal
