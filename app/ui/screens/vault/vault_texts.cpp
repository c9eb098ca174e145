#include "ui/screens/vault/vault_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/vault/vault_message.h"

namespace quorindal {

QString say(const AppLocalizations& localizations, const VaultText& text, VaultTextArgs args) {
  QString shown = QString::fromUtf8(localizations.isFrench() ? text.french : text.english);
  for (const auto& [name, value] : args) {
    shown.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), value);
  }
  return shown;
}

const AppLocalizations& localizationsFor(const QWidget* widget) {
  if (const LocalizationScope* scope = widget ? LocalizationScope::nearest(widget) : nullptr) {
    return scope->localizations();
  }
  // A widget not yet placed under the root: the platform's language.
  return lookupAppLocalizations(QLocale(resolveAppLanguage(QString(), QLocale::system().uiLanguages())));
}

QString say(const QWidget* widget, const VaultText& text, VaultTextArgs args) {
  return say(localizationsFor(widget), text, args);
}

}  // namespace quorindal

namespace quorindal::vault_texts {

const VaultText productName{"vault.productName", "quorindal", "quorindal"};
const VaultText encryptedHere{
    "vault.encryptedHere",
    "Hosts, keys and passwords are encrypted on this device with a master password Quorindal never knows.",
    "Hôtes, clés et mots de passe sont chiffrés sur cet appareil avec un mot de passe maître que Quorindal ne "
    "connaît pas."};
const VaultText lostDataWarning{
    "vault.lostDataWarning",
    "Master password and recovery key both lost: the data is lost. Nobody can recover it, "
    "not even us.",
    "Mot de passe maître et clé de récupération perdus : les données sont perdues. Personne ne "
    "peut les récupérer, pas même nous."};
const VaultText masterPassword{"vault.masterPassword", "Master password", "Mot de passe maître"};
const VaultText newMasterPassword{"vault.newMasterPassword", "New master password", "Nouveau mot de passe maître"};
const VaultText confirmMasterPassword{"vault.confirmMasterPassword", "Confirm master password",
                                      "Confirmer le mot de passe maître"};
const VaultText back{"vault.back", "Back", "Retour"};
const VaultText cancel{"vault.cancel", "Cancel", "Annuler"};
const VaultText done{"vault.done", "Done", "Terminé"};
const VaultText continueLabel{"vault.continue", "Continue", "Continuer"};
const VaultText copy{"vault.copy", "Copy", "Copier"};
const VaultText recoveryKey{"vault.recoveryKey", "Recovery key", "Clé de récupération"};
const VaultText keyShownOnce{
    "vault.keyShownOnce",
    "It is shown once. Write it down away from this device. It restores the vault if you forget "
    "the master password.",
    "Elle est affichée une seule fois. Notez-la hors de cet appareil. Elle permet de retrouver le "
    "coffre si vous oubliez le mot de passe maître."};
const VaultText keyWrittenDown{"vault.keyWrittenDown", "I wrote the recovery key down away from this device",
                               "J'ai noté la clé de récupération hors de cet appareil"};

const VaultText required{"vault.required", "Required", "Champ requis"};
const VaultText passwordTooWeak{"vault.passwordTooWeak",
                                "Password too weak. Aim for at least 12 characters or a phrase.",
                                "Mot de passe trop faible. Visez au moins 12 caractères ou une phrase."};
const VaultText entriesDiffer{"vault.entriesDiffer", "The two entries differ.", "Les deux saisies diffèrent."};
const VaultText wrongPassword{"vault.wrongPassword", "Wrong password.", "Mot de passe incorrect."};
const VaultText vaultUnreadable{"vault.vaultUnreadable", "Vault unreadable. Restore a .quorindal backup.",
                                "Coffre illisible. Restaurez une sauvegarde .quorindal."};
const VaultText somethingWentWrong{"vault.somethingWentWrong", "Something went wrong: {detail}",
                                   "Une erreur est survenue : {detail}"};
const VaultText groupMismatch{"vault.groupMismatch", "This group does not match. Check your note.",
                              "Ce groupe ne correspond pas. Vérifiez votre note."};
const VaultText quickUnlockEnabled{"vault.quickUnlockEnabled", "Quick unlock enabled", "Déverrouillage rapide activé"};
const VaultText vaultUnlocked{"vault.vaultUnlocked", "Vault unlocked", "Coffre déverrouillé"};
const VaultText keychainUnavailable{"vault.keychainUnavailable", "System keychain unavailable",
                                    "Trousseau du système indisponible"};
const VaultText authenticationCancelled{"vault.authenticationCancelled",
                                        "Authentication cancelled. Quick unlock stays off.",
                                        "Authentification annulée. Le déverrouillage rapide reste désactivé."};
const VaultText quickUnlockRefused{"vault.quickUnlockRefused", "Quick unlock refused. The master password still works.",
                                   "Déverrouillage rapide refusé. Le mot de passe maître fonctionne toujours."};
const VaultText automaticOpeningFailed{"vault.automaticOpeningFailed",
                                       "Automatic opening failed. Enter the master password.",
                                       "Ouverture automatique impossible. Saisissez le mot de passe maître."};
const VaultText keyHas13Groups{"vault.keyHas13Groups", "The key has 13 groups of 4 characters.",
                               "La clé compte 13 groupes de 4 caractères."};
const VaultText keyDoesNotOpenVault{"vault.keyDoesNotOpenVault",
                                    "This key does not open this vault. Check every group.",
                                    "Cette clé n'ouvre pas ce coffre. Vérifiez chaque groupe."};
const VaultText noRecoveryMaterial{
    "vault.noRecoveryMaterial", "No recovery material is stored on this device. Go through the account.",
    "Aucune clé de récupération n'est enregistrée sur cet appareil. Passez par le compte."};
const VaultText masterPasswordReplaced{"vault.masterPasswordReplaced", "Master password replaced.",
                                       "Mot de passe maître remplacé."};
const VaultText newPasswordNotSaved{
    "vault.newPasswordNotSaved",
    "Vault reopened, but the new password was not saved: {detail}. Press “Regain access” again.",
    "Coffre rouvert, mais le nouveau mot de passe n'a pas été enregistré : {detail}. Appuyez de nouveau sur "
    "« Retrouver l'accès »."};
const VaultText vaultLocked{
    "vault.vaultLocked",
    "No new connection while the vault is locked. Open sessions stay alive, their reconnection "
    "waits for the unlock.",
    "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent "
    "vivantes, leur reconnexion attend le déverrouillage."};
const VaultText copiedCleared{"vault.copiedCleared", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};

const VaultText createVaultTitle{"vault.createVaultTitle", "Create your vault", "Créer votre coffre"};
const VaultText createVault{"vault.createVault", "Create vault", "Créer le coffre"};
const VaultText creatingVault{"vault.creatingVault", "Creating the vault", "Création du coffre"};
const VaultText confirmKeyTitle{"vault.confirmKeyTitle", "Confirm the key", "Confirmer la clé"};
const VaultText typeGroup{"vault.typeGroup", "Type group {number} of your recovery key.",
                          "Saisissez le groupe {number} de votre clé de récupération."};
const VaultText groupField{"vault.groupField", "Recovery key · {number}", "Clé de récupération · {number}"};
const VaultText quickUnlockTitle{"vault.quickUnlockTitle", "Quick unlock", "Déverrouillage rapide"};
const VaultText quickUnlockIntro{"vault.quickUnlockIntro",
                                 "Choose how the vault opens on this device. The master password stays required for "
                                 "sensitive actions.",
                                 "Choisissez comment le coffre s'ouvre sur cet appareil. Le mot de passe maître reste "
                                 "demandé pour les actions sensibles."};
const VaultText recommended{"vault.recommended", "Recommended", "Recommandé"};
const VaultText enableAutomatic{"vault.enableAutomatic", "Enable automatic opening", "Activer l'ouverture automatique"};
const VaultText enableFaceId{"vault.enableFaceId", "Enable Face ID", "Activer Face ID"};
const VaultText enableTouchId{"vault.enableTouchId", "Enable Touch ID", "Activer Touch ID"};
const VaultText enableWindowsHello{"vault.enableWindowsHello", "Enable Windows Hello", "Activer Windows Hello"};
const VaultText enableFingerprint{"vault.enableFingerprint", "Enable fingerprint", "Activer l'empreinte"};
const VaultText enableDeviceCode{"vault.enableDeviceCode", "Enable the device code", "Activer le code de l'appareil"};
const VaultText enableQuickUnlock{"vault.enableQuickUnlock", "Enable quick unlock", "Activer le déverrouillage rapide"};
const VaultText later{"vault.later", "Later", "Plus tard"};

const VaultText openingTitle{"vault.openingTitle", "Opening the vault", "Ouverture du coffre"};
const VaultText openingBody{"vault.openingBody", "Reading the key from the system keychain.",
                            "Clé lue dans le trousseau du système."};
const VaultText unlockTitle{"vault.unlockTitle", "Unlock the vault", "Déverrouiller le coffre"};
const VaultText unlock{"vault.unlock", "Unlock", "Déverrouiller"};
const VaultText unlockWithFaceId{"vault.unlockWithFaceId", "Unlock with Face ID", "Déverrouiller avec Face ID"};
const VaultText unlockWithTouchId{"vault.unlockWithTouchId", "Unlock with Touch ID", "Déverrouiller avec Touch ID"};
const VaultText unlockWithWindowsHello{"vault.unlockWithWindowsHello", "Unlock with Windows Hello",
                                       "Déverrouiller avec Windows Hello"};
const VaultText unlockWithFingerprint{"vault.unlockWithFingerprint", "Unlock with fingerprint or face",
                                      "Déverrouiller avec l'empreinte ou le visage"};
const VaultText unlockWithDeviceCode{"vault.unlockWithDeviceCode", "Unlock with the device code",
                                     "Déverrouiller avec le code de l'appareil"};
const VaultText unlockWithBiometrics{"vault.unlockWithBiometrics", "Unlock with biometrics",
                                     "Déverrouiller avec la biométrie"};
const VaultText openVault{"vault.openVault", "Open the vault", "Ouvrir le coffre"};
const VaultText lostPassword{"vault.lostPassword", "I lost my password", "J'ai perdu mon mot de passe"};

const VaultText unlockLabel{"vault.unlockLabel", "Unlock", "Déverrouillage"};
const VaultText noAuthenticator{"vault.noAuthenticator", "No authenticator on this device",
                                "Aucun authentificateur sur cet appareil"};
const VaultText modePassword{"vault.modePassword", "Password", "Mot de passe"};
const VaultText modeAutomatic{"vault.modeAutomatic", "Automatic", "Automatique"};
const VaultText modeFaceId{"vault.modeFaceId", "Face ID", "Face ID"};
const VaultText modeTouchId{"vault.modeTouchId", "Touch ID", "Touch ID"};
const VaultText modeWindowsHello{"vault.modeWindowsHello", "Windows Hello", "Windows Hello"};
const VaultText modeFingerprint{"vault.modeFingerprint", "Fingerprint or face", "Empreinte ou visage"};
const VaultText modeDeviceCode{"vault.modeDeviceCode", "Device code", "Code de l'appareil"};
const VaultText modeBiometrics{"vault.modeBiometrics", "Biometrics", "Biométrie"};
const VaultText modeBodyOff{"vault.modeBodyOff", "The master password is asked at every opening.",
                            "Le mot de passe maître est demandé à chaque ouverture."};
const VaultText modeBodyAuthenticator{
    "vault.modeBodyAuthenticator",
    "The vault key stays in the system keychain, protected by the device authenticator. "
    "The master password still works.",
    "La clé du coffre reste dans le trousseau du système, protégée par l'authentificateur "
    "de l'appareil. Le mot de passe maître fonctionne toujours."};
const VaultText modeBodyAutomatic{
    "vault.modeBodyAutomatic",
    "The vault opens by itself on this device. Anyone opening your session will be able to "
    "open it.",
    "Le coffre s'ouvre tout seul sur cet appareil. Toute personne ouvrant votre session "
    "pourra l'ouvrir."};

const VaultText recoveryTitle{"vault.recoveryTitle", "Regain access to the vault", "Retrouver l'accès au coffre"};
const VaultText recoveryIntro{
    "vault.recoveryIntro",
    "The recovery key written down when the vault was created replaces the lost master password. "
    "You set a new one.",
    "La clé de récupération notée à la création du coffre remplace le mot de passe maître perdu. "
    "Vous en définissez un nouveau."};
const VaultText recoveryHintLocal{
    "vault.recoveryHintLocal",
    "The vault is reopened with the key, then sealed with the new password. Open sessions "
    "stay alive.",
    "Le coffre est rouvert avec la clé, puis scellé avec le nouveau mot de passe. Les "
    "sessions ouvertes restent vivantes."};
const VaultText keyCounter{"vault.keyCounter", "{groups} of 13 groups", "{groups} groupes sur 13"};
const VaultText regainAccess{"vault.regainAccess", "Regain access", "Retrouver l'accès"};

const VaultText changePasswordTitle{"vault.changePasswordTitle", "Change master password",
                                    "Changer le mot de passe maître"};
const VaultText save{"vault.save", "Save", "Enregistrer"};

const VaultText lockVault{"vault.lockVault", "Lock vault", "Verrouiller le coffre"};
const VaultText security{"vault.security", "Security", "Sécurité"};
const VaultText autoLock{"vault.autoLock", "Auto lock", "Verrouillage automatique"};
const VaultText autoLockAfter{"vault.autoLockAfter", "After {minutes} min in background",
                              "Après {minutes} min en arrière-plan"};
const VaultText autoLockNever{"vault.autoLockNever", "Never", "Jamais"};
const VaultText changeMasterPassword{"vault.changeMasterPassword", "Change master password",
                                     "Changer le mot de passe maître"};
const VaultText edit{"vault.edit", "Edit", "Modifier"};
const VaultText recoveryKeyNote{"vault.recoveryKeyNote",
                                "Kept off this device. Renew it if you doubt it stayed private.",
                                "Notée hors de cet appareil. Renouvelez-la si vous doutez qu'elle soit restée "
                                "confidentielle."};
const VaultText renew{"vault.renew", "Renew", "Renouveler"};
const VaultText renewTitle{"vault.renewTitle", "Renew the recovery key", "Renouveler la clé de récupération"};
const VaultText renewIntro{
    "vault.renewIntro",
    "The old key stops opening the vault as soon as the new one is created. The master password is "
    "required.",
    "L'ancienne clé cesse d'ouvrir le coffre dès que la nouvelle est créée. Le mot de passe maître "
    "est demandé."};
const VaultText newKeyCreated{"vault.newKeyCreated", "New key created. The old one no longer opens the vault.",
                              "Nouvelle clé créée. L'ancienne n'ouvre plus le coffre."};

const VaultText damagedTitle{"vault.damagedTitle", "The vault file cannot be read",
                             "Le fichier du coffre est illisible"};
const VaultText damagedBody{"vault.damagedBody", "Quorindal left it untouched ({reason}). Nothing is written over it.",
                            "Quorindal l'a laissé intact ({reason}). Rien n'est écrit par-dessus."};
const VaultText damagedImportHint{
    "vault.damagedImportHint",
    "To go on, move the file aside and create a new vault, then import an export (.qd or .quorindal) from the vault "
    "page.",
    "Pour continuer, mettez le fichier de côté et créez un nouveau coffre, puis importez un export (.qd ou "
    ".quorindal) depuis la page du coffre."};
const VaultText damagedStartOver{"vault.damagedStartOver", "Move the file aside and start over",
                                 "Mettre le fichier de côté et recommencer"};
const VaultText damagedMovedAside{"vault.damagedMovedAside", "The damaged file was kept as {path}",
                                  "Le fichier abîmé a été conservé sous {path}"};
const VaultText damagedConfirmTitle{"vault.damagedConfirmTitle", "Move the vault file aside?",
                                    "Mettre le fichier du coffre de côté ?"};
const VaultText damagedConfirmBody{
    "vault.damagedConfirmBody",
    "The file is renamed beside itself, not deleted. A new, empty vault can then be created.",
    "Le fichier est renommé à côté de lui-même, pas supprimé. Un nouveau coffre vide peut ensuite être créé."};

const VaultText fileSaved{"vault.fileSaved", "File saved", "Fichier enregistré"};
const VaultText notAnExport{"vault.notAnExport", "This file is not a Quorindal export.",
                            "Ce fichier n'est pas un export Quorindal."};
const VaultText fileUnreadable{"vault.fileUnreadable", "This file could not be read.",
                               "Impossible de lire ce fichier."};
const VaultText wrongExportPassphrase{"vault.wrongExportPassphrase", "Wrong export passphrase.",
                                      "Phrase d'export incorrecte."};
const VaultText unsupportedFileVersion{"vault.unsupportedFileVersion", "Unsupported file version.",
                                       "Version de fichier non prise en charge."};
const VaultText itemsImported{"vault.itemsImported", "{count} items imported", "{count} éléments importés"};
const VaultText exportWaiting{"vault.exportWaiting", "A Quorindal export is waiting: unlock the vault to import it.",
                              "Un export Quorindal attend : déverrouillez le coffre pour l'importer."};

}  // namespace quorindal::vault_texts

namespace quorindal {

QString messageText(const AppLocalizations& t, const ScreenMessage& message) {
  using namespace vault_texts;
  switch (message.id) {
    case VaultMessage::required:
      return say(t, required);
    case VaultMessage::passwordTooWeak:
      return say(t, passwordTooWeak);
    case VaultMessage::entriesDiffer:
      return say(t, entriesDiffer);
    case VaultMessage::wrongPassword:
      return say(t, wrongPassword);
    case VaultMessage::vaultUnreadable:
      return say(t, vaultUnreadable);
    case VaultMessage::somethingWentWrong:
      return say(t, vault_texts::somethingWentWrong, {{"detail", message.detail}});
    case VaultMessage::groupMismatch:
      return say(t, groupMismatch);
    case VaultMessage::quickUnlockEnabled:
      return say(t, quickUnlockEnabled);
    case VaultMessage::vaultUnlocked:
      return say(t, vaultUnlocked);
    case VaultMessage::keychainUnavailable:
      return say(t, keychainUnavailable);
    case VaultMessage::authenticationCancelled:
      return say(t, authenticationCancelled);
    case VaultMessage::quickUnlockRefused:
      return say(t, quickUnlockRefused);
    case VaultMessage::automaticOpeningFailed:
      return say(t, automaticOpeningFailed);
    case VaultMessage::keyHas13Groups:
      return say(t, keyHas13Groups);
    case VaultMessage::keyDoesNotOpenVault:
      return say(t, keyDoesNotOpenVault);
    case VaultMessage::noRecoveryMaterial:
      return say(t, noRecoveryMaterial);
    case VaultMessage::masterPasswordReplaced:
      return say(t, masterPasswordReplaced);
    case VaultMessage::newPasswordNotSaved:
      return say(t, newPasswordNotSaved, {{"detail", message.detail}});
    case VaultMessage::vaultLocked:
      return say(t, vaultLocked);
    case VaultMessage::done:
      return say(t, done);
    case VaultMessage::fileSaved:
      return say(t, fileSaved);
    case VaultMessage::notAnExport:
      return say(t, notAnExport);
    case VaultMessage::fileUnreadable:
      return say(t, fileUnreadable);
    case VaultMessage::wrongExportPassphrase:
      return say(t, wrongExportPassphrase);
    case VaultMessage::unsupportedFileVersion:
      return say(t, unsupportedFileVersion);
    case VaultMessage::itemsImported:
      return say(t, itemsImported, {{"count", QString::number(message.count)}});
    case VaultMessage::exportWaiting:
      return say(t, exportWaiting);
    case VaultMessage::copiedCleared:
      return say(t, copiedCleared);
  }
  return QString();
}

QString messageText(const QWidget* widget, const ScreenMessage& message) {
  return messageText(localizationsFor(widget), message);
}

}  // namespace quorindal
