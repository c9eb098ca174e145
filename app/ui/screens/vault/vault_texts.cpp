/*
 * Holds the wording of the vault screens in two languages and turns a controller's report into a
 * displayable sentence. Each entry gives an identifier starting with "vault.", then the English,
 * then the French. Widgets read the entries directly through say(), while controllers send a
 * ScreenMessage that messageText() maps to an entry, filling in its detail or count where the
 * sentence has room for one. The entries are constants shared by both routes, so rewording one
 * changes every place that shows it. Placeholders in braces are matched by name, so both languages
 * and the calling code must spell them alike.
 */
#include "ui/screens/vault/vault_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/vault/vault_message.h"

namespace quorindal::vault_texts {

// The name is written the same in both languages, and still given twice because an entry carries
// one wording per language. Sentences below spell the name out themselves, so changing this entry
// does not change them.
const Text productName{"vault.productName", "quorindal", "quorindal"};
// Adjacent string literals are joined with nothing between them, so each piece that breaks inside
// a sentence ends with its own space. Without the one after "ne", the French would read "neconnaît
// pas".
const Text encryptedHere{
    "vault.encryptedHere",
    "Hosts, keys and passwords are encrypted on this device with a master password Quorindal never knows.",
    "Hôtes, clés et mots de passe sont chiffrés sur cet appareil avec un mot de passe maître que Quorindal ne "
    "connaît pas."};
const Text lostDataWarning{"vault.lostDataWarning",
                           "Master password and recovery key both lost: the data is lost. Nobody can recover it, "
                           "not even us.",
                           "Mot de passe maître et clé de récupération perdus : les données sont perdues. Personne ne "
                           "peut les récupérer, pas même nous."};
const Text masterPassword{"vault.masterPassword", "Master password", "Mot de passe maître"};
const Text newMasterPassword{"vault.newMasterPassword", "New master password", "Nouveau mot de passe maître"};
const Text confirmMasterPassword{"vault.confirmMasterPassword", "Confirm master password",
                                 "Confirmer le mot de passe maître"};
const Text back{"vault.back", "Back", "Retour"};
const Text cancel{"vault.cancel", "Cancel", "Annuler"};
// Serves two purposes: a shared label for the screens, and the sentence messageText() returns for
// VaultMessage::done. Rewording it for a button also rewords that report.
const Text done{"vault.done", "Done", "Terminé"};
// The constant cannot be called continue, which is a C++ keyword, so its name differs from its
// identifier "vault.continue". Elsewhere in this list the two match, which makes an entry easy to
// find from its identifier.
const Text continueLabel{"vault.continue", "Continue", "Continuer"};
const Text copy{"vault.copy", "Copy", "Copier"};
const Text recoveryKey{"vault.recoveryKey", "Recovery key", "Clé de récupération"};
// The sentences start with "It" and "Elle", so they only make sense beside something that names
// the recovery key, such as the recoveryKey label. The French pronoun is feminine to agree with
// "clé" and would have to change with that noun.
const Text keyShownOnce{"vault.keyShownOnce",
                        "It is shown once. Write it down away from this device. It restores the vault if you forget "
                        "the master password.",
                        "Elle est affichée une seule fois. Notez-la hors de cet appareil. Elle permet de retrouver le "
                        "coffre si vous oubliez le mot de passe maître."};
const Text keyWrittenDown{"vault.keyWrittenDown", "I wrote the recovery key down away from this device",
                          "J'ai noté la clé de récupération hors de cet appareil"};

const Text required{"vault.required", "Required", "Champ requis"};
// The figure 12 is plain wording, repeated in each language, and not taken from the check that
// rejects a password. If the advice changes, both sentences have to be edited by hand.
const Text passwordTooWeak{"vault.passwordTooWeak", "Password too weak. Aim for at least 12 characters or a phrase.",
                           "Mot de passe trop faible. Visez au moins 12 caractères ou une phrase."};
const Text entriesDiffer{"vault.entriesDiffer", "The two entries differ.", "Les deux saisies diffèrent."};
const Text wrongPassword{"vault.wrongPassword", "Wrong password.", "Mot de passe incorrect."};
const Text vaultUnreadable{"vault.vaultUnreadable", "Vault unreadable. Restore a .quorindal backup.",
                           "Coffre illisible. Restaurez une sauvegarde .quorindal."};
// {detail} is filled from ScreenMessage::detail in messageText(). The French has a space before
// the colon and the English has none, so punctuation belongs inside each sentence and should not
// be added by the caller.
const Text somethingWentWrong{"vault.somethingWentWrong", "Something went wrong: {detail}",
                              "Une erreur est survenue : {detail}"};
const Text groupMismatch{"vault.groupMismatch", "This group does not match. Check your note.",
                         "Ce groupe ne correspond pas. Vérifiez votre note."};
const Text quickUnlockEnabled{"vault.quickUnlockEnabled", "Quick unlock enabled", "Déverrouillage rapide activé"};
const Text vaultUnlocked{"vault.vaultUnlocked", "Vault unlocked", "Coffre déverrouillé"};
const Text keychainUnavailable{"vault.keychainUnavailable", "System keychain unavailable",
                               "Trousseau du système indisponible"};
// Speaks of quick unlock being turned on: the user backed out, so the setting stays off.
// quickUnlockRefused below covers a refusal and points to the master password instead, so the two
// are not interchangeable.
const Text authenticationCancelled{"vault.authenticationCancelled", "Authentication cancelled. Quick unlock stays off.",
                                   "Authentification annulée. Le déverrouillage rapide reste désactivé."};
const Text quickUnlockRefused{"vault.quickUnlockRefused", "Quick unlock refused. The master password still works.",
                              "Déverrouillage rapide refusé. Le mot de passe maître fonctionne toujours."};
const Text automaticOpeningFailed{"vault.automaticOpeningFailed",
                                  "Automatic opening failed. Enter the master password.",
                                  "Ouverture automatique impossible. Saisissez le mot de passe maître."};
// The format is part of the wording: 13 groups of 4 make 52 characters. The number 13 is written
// again in keyCounter, so a change of key format has to reach both entries, in both languages.
const Text keyHas13Groups{"vault.keyHas13Groups", "The key has 13 groups of 4 characters.",
                          "La clé compte 13 groupes de 4 caractères."};
const Text keyDoesNotOpenVault{"vault.keyDoesNotOpenVault", "This key does not open this vault. Check every group.",
                               "Cette clé n'ouvre pas ce coffre. Vérifiez chaque groupe."};
const Text noRecoveryMaterial{"vault.noRecoveryMaterial",
                              "No recovery material is stored on this device. Go through the account.",
                              "Aucune clé de récupération n'est enregistrée sur cet appareil. Passez par le compte."};
const Text masterPasswordReplaced{"vault.masterPasswordReplaced", "Master password replaced.",
                                  "Mot de passe maître remplacé."};
// Quotes the label of the button to press again, so the words inside the quotation marks must stay
// equal to regainAccess in each language: "Regain access" and "Retrouver l'accès". The vault is
// already open when this shows, and {detail} carries the reason why only the saving failed.
const Text newPasswordNotSaved{
    "vault.newPasswordNotSaved",
    "Vault reopened, but the new password was not saved: {detail}. Press “Regain access” again.",
    "Coffre rouvert, mais le nouveau mot de passe n'a pas été enregistré : {detail}. Appuyez de nouveau sur "
    "« Retrouver l'accès »."};
const Text vaultLocked{"vault.vaultLocked",
                       "No new connection while the vault is locked. Open sessions stay alive, their reconnection "
                       "waits for the unlock.",
                       "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent "
                       "vivantes, leur reconnexion attend le déverrouillage."};
// The 30 seconds are fixed text with no placeholder. Whatever delay the clipboard is cleared after
// has to be kept equal to this number by hand, in both languages.
const Text copiedCleared{"vault.copiedCleared", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};

const Text createVaultTitle{"vault.createVaultTitle", "Create your vault", "Créer votre coffre"};
const Text createVault{"vault.createVault", "Create vault", "Créer le coffre"};
const Text creatingVault{"vault.creatingVault", "Creating the vault", "Création du coffre"};
const Text confirmKeyTitle{"vault.confirmKeyTitle", "Confirm the key", "Confirmer la clé"};
// {number} is the group the user is asked for, and groupField below uses the same placeholder for
// the field's label. With 7, the pair reads "Type group 7 of your recovery key." and "Recovery key
// · 7", so both should receive the same value.
const Text typeGroup{"vault.typeGroup", "Type group {number} of your recovery key.",
                     "Saisissez le groupe {number} de votre clé de récupération."};
const Text groupField{"vault.groupField", "Recovery key · {number}", "Clé de récupération · {number}"};
const Text quickUnlockTitle{"vault.quickUnlockTitle", "Quick unlock", "Déverrouillage rapide"};
const Text quickUnlockIntro{"vault.quickUnlockIntro",
                            "Choose how the vault opens on this device. The master password stays required for "
                            "sensitive actions.",
                            "Choisissez comment le coffre s'ouvre sur cet appareil. Le mot de passe maître reste "
                            "demandé pour les actions sensibles."};
const Text recommended{"vault.recommended", "Recommended", "Recommandé"};
// The labels from here to enableQuickUnlock differ only in the method they name. Each is a whole
// sentence per method, because the French article changes with the noun ("l'empreinte", "le code")
// and is absent before product names, which a single sentence with a placeholder could not
// express.
const Text enableAutomatic{"vault.enableAutomatic", "Enable automatic opening", "Activer l'ouverture automatique"};
const Text enableFaceId{"vault.enableFaceId", "Enable Face ID", "Activer Face ID"};
const Text enableTouchId{"vault.enableTouchId", "Enable Touch ID", "Activer Touch ID"};
const Text enableWindowsHello{"vault.enableWindowsHello", "Enable Windows Hello", "Activer Windows Hello"};
const Text enableFingerprint{"vault.enableFingerprint", "Enable fingerprint", "Activer l'empreinte"};
const Text enableDeviceCode{"vault.enableDeviceCode", "Enable the device code", "Activer le code de l'appareil"};
const Text enableQuickUnlock{"vault.enableQuickUnlock", "Enable quick unlock", "Activer le déverrouillage rapide"};
const Text later{"vault.later", "Later", "Plus tard"};

const Text openingTitle{"vault.openingTitle", "Opening the vault", "Ouverture du coffre"};
const Text openingBody{"vault.openingBody", "Reading the key from the system keychain.",
                       "Clé lue dans le trousseau du système."};
const Text unlockTitle{"vault.unlockTitle", "Unlock the vault", "Déverrouiller le coffre"};
// The verb, for a button. unlockLabel further down is also "Unlock" in English but a noun in
// French, "Déverrouillage" against "Déverrouiller", so merging the two would put the wrong word on
// one of the French screens.
const Text unlock{"vault.unlock", "Unlock", "Déverrouiller"};
const Text unlockWithFaceId{"vault.unlockWithFaceId", "Unlock with Face ID", "Déverrouiller avec Face ID"};
const Text unlockWithTouchId{"vault.unlockWithTouchId", "Unlock with Touch ID", "Déverrouiller avec Touch ID"};
const Text unlockWithWindowsHello{"vault.unlockWithWindowsHello", "Unlock with Windows Hello",
                                  "Déverrouiller avec Windows Hello"};
const Text unlockWithFingerprint{"vault.unlockWithFingerprint", "Unlock with fingerprint or face",
                                 "Déverrouiller avec l'empreinte ou le visage"};
const Text unlockWithDeviceCode{"vault.unlockWithDeviceCode", "Unlock with the device code",
                                "Déverrouiller avec le code de l'appareil"};
// Names no particular method, unlike the entries above it, so it also fits a device whose
// biometric method has no wording of its own here.
const Text unlockWithBiometrics{"vault.unlockWithBiometrics", "Unlock with biometrics",
                                "Déverrouiller avec la biométrie"};
const Text openVault{"vault.openVault", "Open the vault", "Ouvrir le coffre"};
const Text lostPassword{"vault.lostPassword", "I lost my password", "J'ai perdu mon mot de passe"};

// The noun, naming a setting and not an action; see unlock above for the verb that shares its
// English wording.
const Text unlockLabel{"vault.unlockLabel", "Unlock", "Déverrouillage"};
const Text noAuthenticator{"vault.noAuthenticator", "No authenticator on this device",
                           "Aucun authentificateur sur cet appareil"};
const Text modePassword{"vault.modePassword", "Password", "Mot de passe"};
const Text modeAutomatic{"vault.modeAutomatic", "Automatic", "Automatique"};
// Product names stay untranslated, so this entry and the next two repeat the same string for both
// languages. The repetition is intended to be kept: each entry needs a French wording, even an
// identical one.
const Text modeFaceId{"vault.modeFaceId", "Face ID", "Face ID"};
const Text modeTouchId{"vault.modeTouchId", "Touch ID", "Touch ID"};
const Text modeWindowsHello{"vault.modeWindowsHello", "Windows Hello", "Windows Hello"};
const Text modeFingerprint{"vault.modeFingerprint", "Fingerprint or face", "Empreinte ou visage"};
const Text modeDeviceCode{"vault.modeDeviceCode", "Device code", "Code de l'appareil"};
const Text modeBiometrics{"vault.modeBiometrics", "Biometrics", "Biométrie"};
// First of three descriptions that between them cover the modes: password only, key held behind an
// authenticator, and opening without any prompt. They state different levels of protection, so
// each must be shown with its own mode.
const Text modeBodyOff{"vault.modeBodyOff", "The master password is asked at every opening.",
                       "Le mot de passe maître est demandé à chaque ouverture."};
// Says "the device authenticator" without naming one, so a single description can stand under Face
// ID, Windows Hello, a fingerprint or the device code. It also tells the user that the master
// password remains usable beside it.
const Text modeBodyAuthenticator{"vault.modeBodyAuthenticator",
                                 "The vault key stays in the system keychain, protected by the device authenticator. "
                                 "The master password still works.",
                                 "La clé du coffre reste dans le trousseau du système, protégée par l'authentificateur "
                                 "de l'appareil. Le mot de passe maître fonctionne toujours."};
// Carries the warning that goes with this mode: whoever can open the user's session can open the
// vault. Shortening the text should not lose that second sentence, since the other descriptions do
// not mention it.
const Text modeBodyAutomatic{"vault.modeBodyAutomatic",
                             "The vault opens by itself on this device. Anyone opening your session will be able to "
                             "open it.",
                             "Le coffre s'ouvre tout seul sur cet appareil. Toute personne ouvrant votre session "
                             "pourra l'ouvrir."};

const Text createYourAccount{"vault.createYourAccount", "Create your account", "Créer votre compte"};
const Text accountReusesPassword{"vault.accountReusesPassword",
                                 "The account reuses the master password you just chose.",
                                 "Le compte réutilise le mot de passe maître que vous venez de choisir."};
const Text continueWithoutAccount{"vault.continueWithoutAccount", "Continue without an account for now",
                                  "Continuer sans compte pour l'instant"};

const Text recoveryTitle{"vault.recoveryTitle", "Regain access to the vault", "Retrouver l'accès au coffre"};
const Text recoveryIntro{"vault.recoveryIntro",
                         "The recovery key written down when the vault was created replaces the lost master password. "
                         "You set a new one.",
                         "La clé de récupération notée à la création du coffre remplace le mot de passe maître perdu. "
                         "Vous en définissez un nouveau."};
// One of two hints, chosen by the way of recovery. This one describes recovery on the device,
// where the key reopens the vault and open sessions survive; recoveryHintAccount describes the
// e-mailed code and the sign-out of other devices. Showing the wrong one would announce
// consequences that belong to the other way.
const Text recoveryHintLocal{"vault.recoveryHintLocal",
                             "The vault is reopened with the key, then sealed with the new password. Open sessions "
                             "stay alive.",
                             "Le coffre est rouvert avec la clé, puis scellé avec le nouveau mot de passe. Les "
                             "sessions ouvertes restent vivantes."};
const Text recoveryHintAccount{"vault.recoveryHintAccount",
                               "A code is sent by e-mail. Once the password is replaced, every other device is signed "
                               "out.",
                               "Un code est envoyé par e-mail. Une fois le mot de passe remplacé, tous les autres "
                               "appareils sont déconnectés."};
const Text recoveryModeLocal{"vault.recoveryModeLocal", "This device", "Cet appareil"};
const Text recoveryModeAccount{"vault.recoveryModeAccount", "Quorindal account", "Compte Quorindal"};
const Text sendCode{"vault.sendCode", "Send the code", "Envoyer le code"};
// {email} receives the address the code went to. The lifetime is left as "a few minutes" in both
// languages, so no figure here has to follow the real one.
const Text recoveryCodeNote{"vault.recoveryCodeNote", "Code sent to {email}, valid for a few minutes.",
                            "Code envoyé à {email}, valable quelques minutes."};
// Listed with the recovery texts but also returned by messageText(), unlike its neighbours here.
// One sentence covers both a wrong and an expired code, so the user is not told which of the two
// it was.
const Text wrongOrExpiredCode{"vault.wrongOrExpiredCode", "Wrong or expired code.", "Code incorrect ou expiré."};
// Only the first number is a placeholder: with {groups} at 5 it reads "5 of 13 groups". The total
// is fixed text and must agree with keyHas13Groups.
const Text keyCounter{"vault.keyCounter", "{groups} of 13 groups", "{groups} groupes sur 13"};
const Text regainAccess{"vault.regainAccess", "Regain access", "Retrouver l'accès"};

// Has the same wording as changeMasterPassword below under a different identifier, one for a title
// and one for the vault page. Rewording one leaves the other as it was.
const Text changePasswordTitle{"vault.changePasswordTitle", "Change master password", "Changer le mot de passe maître"};
const Text save{"vault.save", "Save", "Enregistrer"};

const Text lockVault{"vault.lockVault", "Lock vault", "Verrouiller le coffre"};
const Text security{"vault.security", "Security", "Sécurité"};
const Text autoLock{"vault.autoLock", "Auto lock", "Verrouillage automatique"};
// The abbreviation "min" does not change with the number, so "After 1 min" and "After 15 min" both
// read correctly from one sentence. Spelling the word out would call for singular and plural
// forms, as in itemsImported. autoLockNever stands in where there is no number to show.
const Text autoLockAfter{"vault.autoLockAfter", "After {minutes} min in background",
                         "Après {minutes} min en arrière-plan"};
const Text autoLockNever{"vault.autoLockNever", "Never", "Jamais"};
const Text changeMasterPassword{"vault.changeMasterPassword", "Change master password",
                                "Changer le mot de passe maître"};
const Text edit{"vault.edit", "Edit", "Modifier"};
const Text recoveryKeyNote{"vault.recoveryKeyNote", "Kept off this device. Renew it if you doubt it stayed private.",
                           "Notée hors de cet appareil. Renouvelez-la si vous doutez qu'elle soit restée "
                           "confidentielle."};
const Text renew{"vault.renew", "Renew", "Renouveler"};
const Text renewTitle{"vault.renewTitle", "Renew the recovery key", "Renouveler la clé de récupération"};
// Warns before the renewal what newKeyCreated confirms after it: the old key stops working. The
// two sentences describe the same effect and have to stay in agreement if the renewal changes.
const Text renewIntro{"vault.renewIntro",
                      "The old key stops opening the vault as soon as the new one is created. The master password is "
                      "required.",
                      "L'ancienne clé cesse d'ouvrir le coffre dès que la nouvelle est créée. Le mot de passe maître "
                      "est demandé."};
const Text newKeyCreated{"vault.newKeyCreated", "New key created. The old one no longer opens the vault.",
                         "Nouvelle clé créée. L'ancienne n'ouvre plus le coffre."};

const Text damagedTitle{"vault.damagedTitle", "The vault file cannot be read", "Le fichier du coffre est illisible"};
// {reason} sits inside parentheses in the middle of the sentence, so it should be a short phrase
// without a final full stop. The text also promises that nothing is written over the file, which
// any code acting on a damaged vault has to respect.
const Text damagedBody{"vault.damagedBody", "Quorindal left it untouched ({reason}). Nothing is written over it.",
                       "Quorindal l'a laissé intact ({reason}). Rien n'est écrit par-dessus."};
// Spells out the accepted file extensions and the order of the steps: move the file, create a
// vault, then import. The extensions are plain text in both languages and have to follow any
// change to the export formats.
const Text damagedImportHint{
    "vault.damagedImportHint",
    "To go on, move the file aside and create a new vault, then import an export (.qd or .quorindal) from the vault "
    "page.",
    "Pour continuer, mettez le fichier de côté et créez un nouveau coffre, puis importez un export (.qd ou "
    ".quorindal) depuis la page du coffre."};
const Text damagedStartOver{"vault.damagedStartOver", "Move the file aside and start over",
                            "Mettre le fichier de côté et recommencer"};
// {path} is the new name of the renamed file, which the user needs in order to find it again, so
// it must be the path after the move and not the original one.
const Text damagedMovedAside{"vault.damagedMovedAside", "The damaged file was kept as {path}",
                             "Le fichier abîmé a été conservé sous {path}"};
const Text damagedConfirmTitle{"vault.damagedConfirmTitle", "Move the vault file aside?",
                               "Mettre le fichier du coffre de côté ?"};
// The user agrees to the operation on the strength of this sentence: a rename in the same folder,
// with nothing deleted. Code behind the confirmation has to keep to exactly that.
const Text damagedConfirmBody{
    "vault.damagedConfirmBody",
    "The file is renamed beside itself, not deleted. A new, empty vault can then be created.",
    "Le fichier est renommé à côté de lui-même, pas supprimé. Un nouveau coffre vide peut ensuite être créé."};

const Text fileSaved{"vault.fileSaved", "File saved", "Fichier enregistré"};
// The import failures have separate sentences because the user's next step differs: pick another
// file here, retry the passphrase for wrongExportPassphrase, or look at the version for
// unsupportedFileVersion.
const Text notAnExport{"vault.notAnExport", "This file is not a Quorindal export.",
                       "Ce fichier n'est pas un export Quorindal."};
const Text fileUnreadable{"vault.fileUnreadable", "This file could not be read.", "Impossible de lire ce fichier."};
const Text wrongExportPassphrase{"vault.wrongExportPassphrase", "Wrong export passphrase.",
                                 "Phrase d'export incorrecte."};
const Text unsupportedFileVersion{"vault.unsupportedFileVersion", "Unsupported file version.",
                                  "Version de fichier non prise en charge."};
// Has a singular and a plural form per language, and is resolved by AppLocalizations::count()
// instead of say(). In English, a count of 1 gives "1 item imported" and 3 gives "3 items
// imported". {count} has to appear in every form.
const CountedText itemsImported{"vault.itemsImported",
                                {.one = "{count} item imported", .other = "{count} items imported"},
                                {.one = "{count} élément importé", .other = "{count} éléments importés"}};
const Text exportWaiting{"vault.exportWaiting", "A Quorindal export is waiting: unlock the vault to import it.",
                         "Un export Quorindal attend : déverrouillez le coffre pour l'importer."};

}  // namespace quorindal::vault_texts

namespace quorindal {

// Maps the message's id to an entry and resolves it in the language of t. The detail field is read
// for two ids and the count field for one; for the others both are ignored, so a controller that
// sets them there sees no effect.
QString messageText(const AppLocalizations& t, const ScreenMessage& message) {
  using namespace vault_texts;
  // There is no default case, so a compiler that checks enum switches can point out an id added to
  // VaultMessage without a sentence here. A default would silence that hint.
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
      // The name "detail" has to match the {detail} placeholder in both languages of the entry.
      // The controller's text is put in as it is, not translated here.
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
    case VaultMessage::invalidEmail:
      // The e-mail, rate limit, network and credential messages come from account_texts, so the
      // vault screens and the account screens say the same thing. The using directive above covers
      // vault_texts only, hence the qualified names.
      return say(t, account_texts::invalidEmail);
    case VaultMessage::wrongOrExpiredCode:
      return say(t, wrongOrExpiredCode);
    case VaultMessage::rateLimited:
      return say(t, account_texts::rateLimited);
    case VaultMessage::networkUnavailable:
      return say(t, account_texts::networkUnavailable);
    case VaultMessage::wrongCredentials:
      return say(t, account_texts::wrongCredentials);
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
      // The only id that goes through count(), since the number both selects the form and appears
      // in the sentence. say() takes a Text, and itemsImported is a CountedText.
      return t.count(itemsImported, message.count);
    case VaultMessage::exportWaiting:
      return say(t, exportWaiting);
    case VaultMessage::copiedCleared:
      return say(t, copiedCleared);
  }
  // Reached only by an id that has no case above. The caller then gets a null QString, which is
  // also empty, so nothing readable would be shown for that message.
  return QString();
}

QString messageText(const QWidget* widget, const ScreenMessage& message) {
  // The language is looked up again on every call, so calling this once more after a language
  // change gives the new wording. A string returned earlier keeps the old one.
  return messageText(AppLocalizations::inEffect(widget), message);
}

}  // namespace quorindal
