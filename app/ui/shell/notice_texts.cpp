/*
 * Maps a notice's code and arguments to English or French text. Each sentence is a constant
 * holding a key and both languages, and AppLocalizations picks one and fills the {placeholders}.
 * noticeTitle and noticeBody branch on the same codes, so a new code needs a branch in both.
 * Account events and sync errors go through tables instead, searched by a key made of a prefix and
 * the code. What has no text of its own falls back to the raw code, a general sentence or an empty
 * string.
 */
#include "ui/shell/notice_texts.h"

#include "l10n/app_localizations.h"
#include "ui/util/link_status_text.h"

namespace quorindal {
namespace {

// Where the account's web application lives; named in the "web_login" title.
const QString kWebAppHost = QStringLiteral("app.quorindal.com");

// The first pair with this name wins. A missing argument reads as an empty string, so callers that
// must tell the two apart use optionalArg.
QString argOf(const NoticeArgs& args, const QString& name) {
  for (const auto& [key, value] : args) {
    if (key == name) return value;
  }
  return {};
}

// Like argOf, but none when the argument is missing: syncErrorBody and linkReasonText are handed
// that difference.
std::optional<QString> optionalArg(const NoticeArgs& args, const QString& name) {
  for (const auto& [key, value] : args) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Titles, keyed "notice." and the notice's code.
const Text kSyncErrorTitle{"notice.sync_error", "Sync error", "Erreur de synchronisation"};
const Text kSessionExpiredTitle{"notice.session_expired", "Sign in again", "Reconnexion requise"};
// The name in braces must be the one noticeTitle passes for this code, here "host"; renaming one
// side means renaming the other, in both languages.
const Text kHostFailedTitle{"notice.host_failed", "Connection given up: {host}", "Connexion abandonnée : {host}"};
const Text kHostKeyChangedTitle{"notice.host_key_changed", "Host key changed: {host}",
                                "Clé d'hôte différente : {host}"};
const Text kFileFailedTitle{"notice.file_failed", "File transfer failed", "Transfert de fichier échoué"};
const Text kEditorSaveFailedTitle{"notice.editor_save_failed", "Could not save", "Enregistrement impossible"};
const Text kLinkRevokedTitle{"notice.link_revoked", "Link revoked", "Liaison révoquée"};
const Text kUpdateTitle{"notice.update_available", "Update available: Quorindal {version}",
                        "Mise à jour disponible : Quorindal {version}"};
const Text kMcpCommandTitle{"notice.mcp_command", "Claude asks for a command on {host}",
                            "Claude demande une commande sur {host}"};
// Same command text in the body as "mcp_command"; this title alone tells the user that the command
// has already run.
const Text kMcpCommandAutoTitle{"notice.mcp_command_auto", "Claude ran a command on {host}",
                                "Claude a exécuté une commande sur {host}"};
const Text kTrustedDeviceTitle{"notice.trusted_device_added", "New trusted device: {device}",
                               "Nouvel appareil de confiance : {device}"};
const Text kRemoteTerminalTitle{"notice.remote_terminal_opened", "{device} opened a terminal here",
                                "{device} a ouvert un terminal ici"};

// Bodies.
const Text kSyncErrorUnexpected{"notice.body.sync_error",
                                "The sync stopped on an unexpected error. The detail is below.",
                                "La synchronisation s'est arrêtée sur une erreur inattendue. Le détail est en "
                                "dessous."};
// For a code without a row in kSyncErrors: "server_busy" reads "Sync error (server_busy)".
const Text kSyncErrorOther{"notice.body.sync_error.other", "Sync error ({code})", "Erreur de synchronisation ({code})"};
// The sync's error codes with a text of their own, keyed "notice.body.sync_error." and the code.
const Text kSyncErrors[] = {
    {"notice.body.sync_error.validation_failed",
     "The server refused some of the items sent (validation_failed). Your data stays on this device; a local change "
     "or Sync now sends it again.",
     "Le serveur a refusé des éléments envoyés (validation_failed). Vos données restent sur cet appareil ; une "
     "modification locale ou « Synchroniser » relance l'envoi."},
    {"notice.body.sync_error.payload_too_large", "An item exceeds the size the server allows (payload_too_large).",
     "Un élément dépasse la taille autorisée par le serveur (payload_too_large)."},
    {"notice.body.sync_error.quota_exceeded", "The vault quota is reached on the server (quota_exceeded).",
     "Le quota du coffre est atteint sur le serveur (quota_exceeded)."},
};
const Text kSessionExpiredBody{"notice.body.session_expired",
                               "Session expired on this device: the server no longer recognizes it. Sign in again to "
                               "resume sync. Your local data is intact.",
                               "Session expirée sur cet appareil : le serveur ne le reconnaît plus. Reconnectez-vous "
                               "pour reprendre la synchronisation. Vos données locales sont intactes."};
// The reason lands inside the sentence, which brings its own full stop.
const Text kHostFailedBody{"notice.body.host_failed", "Last attempt: {reason}.", "Dernière tentative : {reason}."};
const Text kHostKeyChangedBody{"notice.body.host_key_changed",
                               "The key presented does not match the stored one. Check the server before connecting "
                               "again.",
                               "La clé présentée ne correspond pas à celle enregistrée. Vérifiez le serveur avant de "
                               "vous reconnecter."};
const Text kTrustedDeviceBody{"notice.body.trusted_device_added",
                              "It joined your account. If it was not you, revoke it in Settings › Account and change "
                              "your password.",
                              "Il a rejoint votre compte. Si ce n'est pas vous, révoquez-le dans Réglages › Compte et "
                              "changez votre mot de passe."};
const Text kRemoteTerminalBody{"notice.body.remote_terminal_opened",
                               "It shows in the right pane: you see everything and can take the keyboard.",
                               "Il s'affiche dans le panneau de droite : vous voyez tout et pouvez prendre la main."};
// Shown when the notice carries release notes in neither language.
const Text kNoReleaseNotes{"notice.body.update_available", "Fixes and improvements.", "Corrections et améliorations."};

// Account events, keyed "accountEvent." and the event; {device}, {place} and {host} come from the
// notice.
const Text kAccountEvents[] = {
    {"accountEvent.new_device", "New device: {device}", "Nouvel appareil : {device}"},
    {"accountEvent.new_country", "Sign-in from a new country: {place}", "Connexion depuis un nouveau pays : {place}"},
    {"accountEvent.web_login", "Sign-in to {host}", "Connexion à {host}"},
    {"accountEvent.admin_web_login", "Sign-in to the administration", "Connexion à l'administration"},
    {"accountEvent.password_changed", "Master password changed", "Mot de passe maître modifié"},
    {"accountEvent.totp_enabled", "Two-factor authentication enabled", "Double authentification activée"},
    {"accountEvent.totp_disabled", "Two-factor authentication disabled", "Double authentification désactivée"},
    {"accountEvent.totp_recovery_code_used", "Backup code used", "Code de secours utilisé"},
    {"accountEvent.account_locked", "Account temporarily locked", "Compte temporairement verrouillé"},
    {"accountEvent.device_revoked", "Device signed out: {device}", "Appareil déconnecté : {device}"},
    {"accountEvent.google_linked", "Google account linked", "Compte Google lié"},
    {"accountEvent.google_unlinked", "Google account removed", "Compte Google retiré"},
    {"accountEvent.mcp_authorized", "Claude authorised: {client}", "Claude autorisé : {client}"},
    {"accountEvent.mcp_revoked_all", "All Claude authorisations revoked", "Toutes les autorisations Claude révoquées"},
    {"accountEvent.trusted_device_added", "New trusted device: {device}", "Nouvel appareil de confiance : {device}"},
    {"accountEvent.recovery_key_rotated", "Recovery key regenerated", "Clé de récupération régénérée"},
};
// One part of the line accountEventBody joins, hence the lower case. It shares the "accountEvent."
// prefix but stays out of kAccountEvents, so no event can match it by name.
const Text kThisDevice{"accountEvent.thisDevice", "this device", "cet appareil"};
// The body of an account event that names no device or place and is not marked as coming from this
// device.
const Text kSecurityEmailSent{"accountEvent.securityEmailSent", "A security e-mail was sent.",
                              "Un e-mail de sécurité a été envoyé."};

const Text kOpenAccount{"noticeAction.openAccount", "Account and sync", "Compte et synchronisation"};
const Text kRetrySync{"noticeAction.retrySync", "Sync now", "Synchroniser maintenant"};
const Text kOpenHost{"noticeAction.openHost", "Show the host", "Voir l'hôte"};
// updateActionLabel chooses between this label and the next by the update channel.
const Text kDownload{"noticeAction.download", "Download", "Télécharger"};
const Text kUpdate{"noticeAction.update", "Update", "Mettre à jour"};

// The text of a table whose key is `prefix` and `code`, or null.
template <size_t N>
const Text* byCode(const Text (&table)[N], const char* prefix, const QString& code) {
  // The table keys are whole, so the lookup builds one: "accountEvent." and "web_login" give
  // "accountEvent.web_login".
  const QString key = QLatin1String(prefix) + code;
  for (const Text& text : table) {
    // The pointer leads into a constant table of this file, so it stays valid after the call.
    if (key == QLatin1String(text.key)) return &text;
  }
  // The caller decides what an unknown code shows: accountEventTitle gives the event itself,
  // syncErrorBody a general sentence.
  return nullptr;
}

// Three cases: no code means an unexpected error, a code found in kSyncErrors gets its own
// explanation, and another code is quoted as it is. An argument that is present but empty counts
// as a code and ends in the last case.
QString syncErrorBody(const AppLocalizations& l10n, const std::optional<QString>& code) {
  if (!code) return l10n.text(kSyncErrorUnexpected);
  if (const Text* text = byCode(kSyncErrors, "notice.body.sync_error.", *code)) return l10n.text(*text);
  return l10n.text(kSyncErrorOther, {{"code", *code}});
}

// Prefers the notes in the user's language, then those in the other language, then the general
// sentence: foreign notes still say more than none.
QString updateNotes(const AppLocalizations& l10n, const NoticeArgs& args) {
  const QString french = argOf(args, QStringLiteral("notes_fr"));
  const QString english = argOf(args, QStringLiteral("notes_en"));
  // Matches by prefix, so regional names such as "fr_CA" get the French notes as well. Every other
  // locale counts as English.
  const bool wantsFrench = l10n.localeName().startsWith(QLatin1String("fr"));
  QString notes = wantsFrench ? french : english;
  // Notes made of spaces or line breaks count as missing, which is why the test trims first.
  if (notes.trimmed().isEmpty()) notes = wantsFrench ? english : french;
  // Trimmed again because the notes may have been replaced just above; the result carries no blank
  // lines at either end.
  notes = notes.trimmed();
  if (!notes.isEmpty()) return notes;
  return l10n.text(kNoReleaseNotes);
}

}  // namespace

// Compares the code with each known one in turn and fills in the arguments that title needs. The
// text is made anew at each call, so a change of language shows at the next one. An argument the
// notice lacks leaves its place in the title empty.
QString noticeTitle(const AppLocalizations& l10n, const VoNotice& notice) {
  const NoticeArgs& args = notice.args;
  const QString& code = notice.code;
  const auto arg = [&](const char* name) { return argOf(args, QString::fromLatin1(name)); };
  const auto is = [&](const char* name) { return code == QLatin1String(name); };
  if (is("sync_error")) return l10n.text(kSyncErrorTitle);
  if (is("session_expired")) return l10n.text(kSessionExpiredTitle);
  if (is("host_failed")) return l10n.text(kHostFailedTitle, {{"host", arg("host")}});
  if (is("host_key_changed")) return l10n.text(kHostKeyChangedTitle, {{"host", arg("host")}});
  if (is("file_failed")) return l10n.text(kFileFailedTitle);
  if (is("editor_save_failed")) return l10n.text(kEditorSaveFailedTitle);
  if (is("link_revoked")) return l10n.text(kLinkRevokedTitle);
  if (is("update_available")) return l10n.text(kUpdateTitle, {{"version", arg("version")}});
  if (is("mcp_command")) return l10n.text(kMcpCommandTitle, {{"host", arg("host")}});
  if (is("mcp_command_auto")) return l10n.text(kMcpCommandAutoTitle, {{"host", arg("host")}});
  if (is("trusted_device_added")) return l10n.text(kTrustedDeviceTitle, {{"device", arg("device")}});
  if (is("remote_terminal_opened")) return l10n.text(kRemoteTerminalTitle, {{"device", arg("device")}});
  // The account events share one notice code; the "event" argument says which one it is.
  if (is("account_event")) return accountEventTitle(l10n, arg("event"), args);
  // A code without a branch is shown as it stands, so the row still has a title.
  return code;
}

// Follows the same codes as noticeTitle. Some bodies are a fixed explanation, others are just an
// argument, such as the path or the command, shown untranslated.
QString noticeBody(const AppLocalizations& l10n, const VoNotice& notice) {
  const NoticeArgs& args = notice.args;
  const QString& code = notice.code;
  const auto arg = [&](const char* name) { return argOf(args, QString::fromLatin1(name)); };
  const auto is = [&](const char* name) { return code == QLatin1String(name); };
  // Passed as an optional: a missing "code" selects the text for an unexpected error, which an
  // empty string would not.
  if (is("sync_error")) return syncErrorBody(l10n, optionalArg(args, QStringLiteral("code")));
  if (is("session_expired")) return l10n.text(kSessionExpiredBody);
  if (is("host_failed")) {
    // The stored reason is turned into words here, at display time, so it follows the language
    // like the rest of the notice.
    return l10n.text(kHostFailedBody, {{"reason", linkReasonText(l10n, optionalArg(args, QStringLiteral("reason")))}});
  }
  if (is("host_key_changed")) return l10n.text(kHostKeyChangedBody);
  // The title says which operation failed, the body which file. Without a "path" argument the body
  // is empty.
  if (is("file_failed") || is("editor_save_failed")) return arg("path");
  if (is("link_revoked")) return arg("target");
  if (is("update_available")) return updateNotes(l10n, args);
  // The command is the same argument whether it is asked for or has run.
  if (is("mcp_command") || is("mcp_command_auto")) return arg("command");
  if (is("trusted_device_added")) return l10n.text(kTrustedDeviceBody);
  if (is("remote_terminal_opened")) return l10n.text(kRemoteTerminalBody);
  if (is("account_event")) return accountEventBody(l10n, args);
  // A code without a branch has no body, and the notice row then takes no height for one.
  return {};
}

// Hands the same four values to whichever row is found, so a new event may use {device}, {place},
// {client} or {host} without a change here. A fifth placeholder would have to be added to this
// list.
QString accountEventTitle(const AppLocalizations& l10n, const QString& event, const NoticeArgs& args) {
  const Text* text = byCode(kAccountEvents, "accountEvent.", event);
  // An event without a row shows its own name; without an "event" argument the title is empty.
  if (!text) return event;
  return l10n.text(*text, {{"device", argOf(args, QStringLiteral("device"))},
                           {"place", argOf(args, QStringLiteral("place"))},
                           {"client", argOf(args, QStringLiteral("client"))},
                           {"host", kWebAppHost}});
}

// Joins the details the notice holds in a fixed order: device, place, then whether it was this
// device. For "password_changed" with device "Laptop", place "Lyon" and this_device "true", the
// English body is "Laptop · Lyon · this device".
QString accountEventBody(const AppLocalizations& l10n, const NoticeArgs& args) {
  const QString event = argOf(args, QStringLiteral("event"));
  const QString device = argOf(args, QStringLiteral("device"));
  const QString place = argOf(args, QStringLiteral("place"));
  QStringList parts;
  // The titles of these two events already name the device, so the body leaves it out.
  if (!device.isEmpty() && event != QLatin1String("new_device") && event != QLatin1String("device_revoked")) {
    parts << device;
  }
  if (!place.isEmpty()) parts << place;
  // Arguments are text, so the flag is the exact word "true"; "1", "True" or a missing argument
  // count as no.
  if (argOf(args, QStringLiteral("this_device")) == QLatin1String("true")) {
    parts << l10n.text(kThisDevice);
  }
  // Tested after all the parts are gathered, so this sentence never stands beside a detail.
  if (parts.isEmpty()) return l10n.text(kSecurityEmailSent);
  return parts.join(QStringLiteral(" · "));
}

// The label depends on the action alone, except for an update, where the notice's channel has its
// say.
QString noticeActionLabel(const AppLocalizations& l10n, VoNoticeAction action, const VoNotice& notice) {
  switch (action) {
    case VoNoticeAction::openAccount:
      return l10n.text(kOpenAccount);
    case VoNoticeAction::retrySync:
      return l10n.text(kRetrySync);
    case VoNoticeAction::openHost:
      return l10n.text(kOpenHost);
    case VoNoticeAction::downloadUpdate:
      // A notice without a "channel" argument is treated as a direct download.
      return updateActionLabel(l10n, notice.arg(QStringLiteral("channel")).value_or(QStringLiteral("direct")));
  }
  // Reached only by a value outside the enumerators; the button would then have no label.
  return {};
}

// Anything but the exact word "direct" gives "Update", an empty channel included.
QString updateActionLabel(const AppLocalizations& l10n, const QString& channel) {
  return l10n.text(channel == QLatin1String("direct") ? kDownload : kUpdate);
}

}  // namespace quorindal
