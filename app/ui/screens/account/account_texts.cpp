/*
 * Holds the wording of the account screens, from the sign-up form to the two-factor dialogs, as
 * constants that each pair a key with an English and a French text. The key is "account." plus the
 * constant's name, continueLabel excepted. Marks in braces, such as {email}, {time} and {detail},
 * stand for values put in when the text is shown and are spelled alike in both languages. Several
 * texts quote other labels or state what the code does, so a change there has to be carried over
 * here.
 */
#include "ui/screens/account/account_texts.h"

namespace quorindal::account_texts {

// The section and its forms.
const Text title{"account.title", "Account and sync", "Compte et synchronisation"};
const Text optionalBadge{"account.optionalBadge", "optional", "facultatif"};
// Adjacent literals join into one string, so the blank before a closing quote keeps the words
// apart: "your " and "devices." give "your devices." Only the comma after the English part divides
// the languages; without it both would run together.
const Text intro{"account.intro",
                 "Optional. Quorindal works fully without an account. An account adds encrypted sync between your "
                 "devices.",
                 "Facultatif. Quorindal fonctionne entièrement sans compte. Un compte ajoute la synchronisation "
                 "chiffrée entre vos appareils."};
// A promise about what leaves the device, to be reworded in both languages if what is sent ever
// changes.
const Text serverNote{"account.serverNote",
                      "The server only receives encrypted blobs. It sees neither your master password nor your hosts.",
                      "Le serveur ne reçoit que des blocs chiffrés. Il ne voit ni votre mot de passe maître ni vos "
                      "hôtes."};
// This and signIn name the two things submit can do: register while createMode is set, sign in
// otherwise.
const Text createAccount{"account.createAccount", "Create account", "Créer un compte"};
const Text signIn{"account.signIn", "Sign in", "Se connecter"};
// Tells the user why the form asks for the master password instead of a new one for the account.
const Text derivationNote{"account.derivationNote",
                          "The account reuses your master password. The server only receives an authentication "
                          "derivation of it.",
                          "Le compte réutilise votre mot de passe maître. Le serveur n'en reçoit qu'une dérivation "
                          "d'authentification."};
const Text email{"account.email", "E-mail", "E-mail"};
const Text masterPassword{"account.masterPassword", "Master password", "Mot de passe maître"};
// The code that goes along with a sign-in when two-factor authentication is on. It isn't the
// e-mailed one, which has its own label in emailCode and goes through verify.
const Text sixDigitCode{"account.sixDigitCode", "Six digit code", "Code à six chiffres"};
// Suits the one failure submit raises itself, before any request: "a@b" is refused on the device
// because its domain has no dot.
const Text invalidEmail{"account.invalidEmail", "Invalid e-mail address", "Adresse e-mail invalide"};
// The mark stays {email} in the French text too; a translated mark would no longer match the
// value's name.
const Text codeSentTo{"account.codeSentTo", "Code sent to {email}", "Code envoyé à {email}"};
const Text emailCode{"account.emailCode", "Code received by e-mail", "Code reçu par e-mail"};
const Text verify{"account.verify", "Verify", "Vérifier"};
// Resending reports neither success nor failure, so no text for either outcome goes with this
// label.
const Text resendCode{"account.resendCode", "Resend code", "Renvoyer le code"};
const Text lostPassword{"account.lostPassword", "I lost my password", "J'ai perdu mon mot de passe"};
const Text cancel{"account.cancel", "Cancel", "Annuler"};
// Gives the cause, the remedy and the assurance that local data is untouched, in that order. The
// matching status also switches the form to sign-in, which is what the text asks for.
const Text sessionExpired{"account.sessionExpired",
                          "Session expired on this device: the server no longer recognizes it. Sign in again to resume "
                          "sync. Your local data is intact.",
                          "Session expirée sur cet appareil : le serveur ne le reconnaît plus. Reconnectez-vous pour "
                          "reprendre la synchronisation. Vos données locales sont intactes."};

// What a failure tells the user.
const Text wrongCredentials{"account.wrongCredentials", "Wrong e-mail or master password.",
                            "E-mail ou mot de passe maître incorrect."};
// Asks for something more instead of calling the credentials wrong: on "totp_required" the
// controller sets needsCode, and the user submits again with the code.
const Text codeRequired{"account.codeRequired", "A six digit code is required.", "Un code à six chiffres est requis."};
// The minute is part of the wording, not a filled-in value, so the text stays the same however
// long the wait really is.
const Text rateLimited{"account.rateLimited", "Too many attempts. Try again in a minute.",
                       "Trop de tentatives. Réessayez dans une minute."};
const Text networkUnavailable{"account.networkUnavailable", "Network unavailable.", "Réseau indisponible."};
const Text required{"account.required", "Required", "Champ requis"};
// The remedy lies on another device, which is why the path is spelled out. Its last step repeats
// railAccount, "Account" and "Compte", and has to follow if that entry is renamed.
const Text totpSetupRequired{"account.totpSetupRequired",
                             "To add a device, first turn on two-factor authentication from a device already signed "
                             "in (Settings › Account).",
                             "Pour ajouter un appareil, activez d'abord la double authentification depuis un appareil "
                             "déjà connecté (Réglages › Compte)."};
// Names the case in which submit turns to the wipe offer instead of showing a plain refusal. The
// longer explanation is in otherAccountBody.
const Text otherAccountData{"account.otherAccountData", "This device holds another account's data",
                            "Cet appareil contient les données d'un autre compte"};
// Separates what stops from what goes on: new connections are refused and reconnections wait, but
// sessions already open keep running.
const Text vaultLocked{"account.vaultLocked",
                       "No new connection while the vault is locked. Open sessions stay alive, their reconnection "
                       "waits for the unlock.",
                       "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent "
                       "vivantes, leur reconnexion attend le déverrouillage."};
// The general wording for a failure without a sentence of its own; {detail} carries the particular
// cause.
const Text somethingWentWrong{"account.somethingWentWrong", "Something went wrong: {detail}",
                              "Une erreur est survenue : {detail}"};
// Can blame the password alone, as where a signed-in user confirms an action with it.
// wrongCredentials leaves open whether the e-mail or the password was wrong.
const Text wrongPassword{"account.wrongPassword", "Wrong password.", "Mot de passe incorrect."};
// Mentions the clock because authenticator codes are computed from the current time. With the
// usual 30 second step, a clock two minutes off is four steps away, and a correctly typed code is
// still refused.
const Text codeRefused{"account.codeRefused", "Code refused. Check the device clock and try again.",
                       "Code refusé. Vérifiez l'heure de l'appareil et réessayez."};

// The signed-in view.
const Text signedInAs{"account.signedInAs", "Signed in as {email}", "Connecté en tant que {email}"};
const Text signOut{"account.signOut", "Sign out", "Se déconnecter"};
const Text syncNow{"account.syncNow", "Sync now", "Synchroniser maintenant"};
const Text syncDisabled{"account.syncDisabled", "Sync disabled", "Synchronisation désactivée"};
// A separate text, since syncedAgo has no sensible {time} before the first sync.
const Text neverSynced{"account.neverSynced", "Never synced", "Jamais synchronisé"};
// {time} has to bring the whole expression, "ago" included: "5 min ago" gives "Synced 5 min ago",
// and "il y a 5 min" gives "Synchronisé il y a 5 min". The same holds for seen.
const Text syncedAgo{"account.syncedAgo", "Synced {time}", "Synchronisé {time}"};
const Text syncing{"account.syncing", "Syncing", "Synchronisation"};
// Worded as a delay, not as a failure: the sync is still due and waits for the connection.
// railSyncError is the text for a real error.
const Text offline{"account.offline", "Offline, sync pending", "Hors ligne, synchronisation en attente"};
const Text notifications{"account.notifications", "Notifications", "Notifications"};
// Says "always" because these alerts are no choice of the user's, unlike productNews below. The
// brackets list the events that cause one, so a new kind of alert belongs there in both languages.
const Text securityAlerts{"account.securityAlerts",
                          "Security alerts: always sent by e-mail and in the bell (new device, new country, password, "
                          "two-factor, Claude).",
                          "Alertes de sécurité : toujours envoyées par e-mail et dans la cloche (nouvel appareil, "
                          "nouveau pays, mot de passe, double authentification, Claude)."};
// Labels the choice that setProductUpdates saves. When the stored choice can't be read it shows as
// off and can still be changed.
const Text productNews{"account.productNews", "Product news by e-mail", "Nouveautés produit par e-mail"};
const Text productNewsNote{"account.productNewsNote",
                           "One announcement per new version, with its notes. One-click unsubscribe in every message.",
                           "Une annonce à chaque nouvelle version, avec ses notes. Désabonnement en un clic dans "
                           "chaque message."};
const Text devices{"account.devices", "Devices", "Appareils"};
const Text thisDevice{"account.thisDevice", "This device", "Cet appareil"};
const Text seen{"account.seen", "Seen {time}", "Vu {time}"};
// A successful revocation reloads the device list; a failed one leaves it as it was, with no
// message of its own here.
const Text revoke{"account.revoke", "Revoke", "Révoquer"};
// The reverse of eraseNote: here the server's copy goes and the local data stays, there the local
// vault goes and the synced copy stays. The two must not be swapped.
const Text deleteNote{"account.deleteNote",
                      "Deletes the account and the synced vault on the server. Local data on this device stays. "
                      "Irreversible.",
                      "Supprime le compte et le coffre synchronisé sur le serveur. Les données locales de cet "
                      "appareil restent. Irréversible."};
const Text deleteAccount{"account.deleteAccount", "Delete account", "Supprimer le compte"};
// The typed password is handed to deleteAccount, so it serves as proof for the request as well as
// a pause before an irreversible step.
const Text deletePasswordLabel{"account.deletePasswordLabel", "Type your master password to confirm.",
                               "Saisissez votre mot de passe maître pour confirmer."};
const Text noAccount{"account.noAccount", "No account", "Sans compte"};

// The two-factor block of the signed-in view.
const Text totpTitle{"account.totpTitle", "Two-factor authentication", "Double authentification"};
const Text totpNote{"account.totpNote",
                    "A six-digit code from an authenticator app is required at every account sign-in.",
                    "Un code à six chiffres d'une application d'authentification est demandé à chaque connexion au "
                    "compte."};
// With totpDisabled and stateUnknown this covers the three values of the controller's totpEnabled:
// true, false and empty. A failed load must not read as "Disabled", hence the third text.
const Text totpEnabled{"account.totpEnabled", "Enabled", "Activée"};
const Text totpDisabled{"account.totpDisabled", "Disabled", "Désactivée"};
const Text stateUnknown{"account.stateUnknown", "State unknown, network unavailable",
                        "État inconnu, réseau indisponible"};
// The button names the action, not the state, so it is the opposite of the text beside it:
// "Enabled" goes with "Disable", "Disabled" with "Enable".
const Text enable{"account.enable", "Enable", "Activer"};
const Text disable{"account.disable", "Disable", "Désactiver"};
// Belongs to the unknown state. The controller also asks again by itself when sync comes back from
// offline.
const Text retry{"account.retry", "Retry", "Réessayer"};
// This and totpNowEnabled word the two results of totpToggled, false and true, once a change has
// been made; a cancelled dialog emits nothing.
const Text totpNowDisabled{"account.totpNowDisabled", "Two-factor authentication disabled",
                           "Double authentification désactivée"};
const Text totpNowEnabled{"account.totpNowEnabled", "Two-factor authentication enabled",
                          "Double authentification activée"};
// Gives the reason along with the request by listing what stays closed without two-factor
// authentication. The list has to follow the features that demand it.
const Text totpBanner{"account.totpBanner",
                      "Protect your account: turn on two-factor authentication. It is required for remote access, "
                      "the Claude connector and adding a device.",
                      "Protégez votre compte : activez la double authentification. Elle est nécessaire pour l'accès "
                      "à distance, le connecteur Claude et l'ajout d'un appareil."};
const Text googleOr{"account.googleOr", "or", "ou"};
const Text googleContinue{"account.googleContinue", "Continue with Google", "Continuer avec Google"};
// Keeps two things apart: Google settles the identity, while the master password opens the vault.
// That is why the dialogs below still ask for a password after Google has answered.
const Text googleCaption{"account.googleCaption",
                         "Google proves who you are to the server; the vault stays sealed by your master password.",
                         "Google confirme votre identité au serveur ; le coffre reste chiffré par votre mot de passe "
                         "maître."};
const Text googleSignedIn{"account.googleSignedIn", "Signed in with Google", "Connecté avec Google"};
// Same words as codeRefused under a key of its own, so a rewording of one has to be repeated in
// the other.
const Text googleCodeRefused{"account.googleCodeRefused", "Code refused. Check the device clock and try again.",
                             "Code refusé. Vérifiez l'heure de l'appareil et réessayez."};
// The identity is already settled here and what fails is opening the vault, so the text speaks of
// the vault instead of wrong credentials.
const Text googlePasswordDoesNotOpen{"account.googlePasswordDoesNotOpen",
                                     "This password does not open the account's vault.",
                                     "Ce mot de passe n'ouvre pas le coffre du compte."};
// Sets the order: first a vault, then the link to Google from the Account page. The brackets name
// the two ways to get a vault.
const Text googleCreateVaultFirst{
    "account.googleCreateVaultFirst",
    "No account for this Google address. Create your vault first (Continue without an account, or Create an "
    "account), then link Google from Account.",
    "Aucun compte pour cette adresse Google. Créez d'abord votre coffre (Continuer sans compte ou Créer un compte), "
    "puis reliez Google depuis Compte."};
// Trying Google again wouldn't help, so the text points to the password sign-in, from which the
// old link can be removed.
const Text googleLinkedElsewhere{"account.googleLinkedElsewhere",
                                 "This address is already linked to another Google account. Sign in with the "
                                 "password, then remove the Google link.",
                                 "Cette adresse est déjà reliée à un autre compte Google. Connectez-vous avec le mot "
                                 "de passe, puis retirez le lien Google."};
// A matter of the server, so it suggests no new attempt, whereas googleFailed, about a single
// confirmation, does.
const Text googleUnavailable{"account.googleUnavailable", "Sign-in with Google is not available on this server.",
                             "La connexion avec Google n'est pas disponible sur ce serveur."};
const Text googleFailed{"account.googleFailed", "Google could not confirm the identity. Try again.",
                        "Google n'a pas pu confirmer l'identité. Réessayez."};
const Text googleWrongPassword{"account.googleWrongPassword", "Wrong password.", "Mot de passe incorrect."};
const Text googleContinueButton{"account.googleContinueButton", "Continue", "Continuer"};
const Text googleLinkTitle{"account.googleLinkTitle", "Link Google to your account", "Lier Google à votre compte"};
// Explains why Google alone isn't enough: control of an address doesn't prove ownership of the
// account registered under it, so the master password has to confirm the link once.
const Text googleLinkBody{"account.googleLinkBody",
                          "A Quorindal account already exists for {email}. To link it to Google, enter its master "
                          "password: Google proves the e-mail address, not who owns the account. You are asked only "
                          "once.",
                          "Un compte Quorindal existe déjà pour {email}. Pour le lier à Google, saisissez son mot de "
                          "passe maître : Google prouve l'adresse e-mail, pas la propriété du compte. C'est demandé "
                          "une seule fois."};
const Text googleCreateTitle{"account.googleCreateTitle", "No account for this Google address",
                             "Aucun compte pour cette adresse Google"};
// Here no account exists but a vault does, and its password creates the account. The e-mailed code
// of an ordinary registration falls away because Google has already verified the address.
const Text googleCreateBody{"account.googleCreateBody",
                            "Confirm this vault's master password to create the account with Google. No e-mail code: "
                            "Google verified the address.",
                            "Confirmez le mot de passe maître de ce coffre pour créer le compte avec Google. Aucun "
                            "code e-mail : Google a vérifié l'adresse."};
const Text googleAccountTitle{"account.googleAccountTitle", "Account master password", "Mot de passe maître du compte"};
// For an account that exists while its vault isn't open on this device: the password asked for is
// the account's, which needn't be the one last used here.
const Text googleAccountBody{"account.googleAccountBody",
                             "Google confirmed {email}. This account's vault is protected by its master password: "
                             "enter it to open it on this device.",
                             "Google a confirmé {email}. Le coffre de ce compte est protégé par son mot de passe "
                             "maître : saisissez-le pour l'ouvrir sur cet appareil."};
const Text totpBannerLater{"account.totpBannerLater", "Later", "Plus tard"};
const Text totpBannerTurnOn{"account.totpBannerTurnOn", "Turn on", "Activer"};
// Names the whole action, where totpBannerTurnOn can stay short beside the banner's own sentence.
const Text totpRequiredTurnOn{"account.totpRequiredTurnOn", "Turn on two-factor authentication",
                              "Activer la double authentification"};

// Sign-out and the device's data.
const Text signOutTitle{"account.signOutTitle", "Sign out?", "Se déconnecter ?"};
// Lists what ends and what remains. The data left behind stays bound to this account, which is why
// a later sign-in with a different one leads to otherAccountBody.
const Text signOutBody{"account.signOutBody",
                       "Terminal tabs and editor sessions on this device close and the vault locks. Its data stays on "
                       "this device, bound to this account, protected by the master password.",
                       "Les onglets de terminal et les sessions éditeur de cet appareil se ferment et le coffre se "
                       "verrouille. Ses données restent sur cet appareil, liées à ce compte, protégées par le mot de "
                       "passe maître."};
const Text alsoErase{"account.alsoErase", "Also erase this device's data", "Effacer aussi les données de cet appareil"};
// Only what is already synced survives in the account; changes that haven't been synced go with
// the local vault.
const Text eraseNote{"account.eraseNote",
                     "The local vault is deleted from this device. What is already synced stays in your account.",
                     "Le coffre local est supprimé de cet appareil. Ce qui est déjà synchronisé reste sur votre "
                     "compte."};
const Text dataErased{"account.dataErased", "This device's data was erased", "Données de cet appareil effacées"};
// Rules out a merge, names the price of going on and says whose data is unaffected, so the user
// can decide before anything is erased.
const Text otherAccountBody{"account.otherAccountBody",
                            "The vault on this device belongs to another Quorindal account: it will never be merged "
                            "into this one. To continue, erase this device's data (local vault, open tabs, related "
                            "preferences). The other account's synced data stays in that account.",
                            "Le coffre de cet appareil appartient à un autre compte Quorindal : il ne sera jamais "
                            "fusionné avec celui-ci. Pour continuer, effacez les données de cet appareil (coffre "
                            "local, onglets ouverts, préférences qui s'y rapportent). Les données synchronisées de "
                            "l'autre compte restent sur son compte."};
// Names both steps because agreeing does both: the wipe offer erases the data and then runs the
// sign-in again.
const Text eraseAndContinue{"account.eraseAndContinue", "Erase this device's data and continue",
                            "Effacer les données de cet appareil et continuer"};

// The two-factor dialogs.
const Text enrolTitle{"account.enrolTitle", "Enable two-factor authentication", "Activer la double authentification"};
// The password comes before the secret is shown, so an unlocked screen alone isn't enough to
// enrol.
const Text enrolPasswordText{"account.enrolPasswordText",
                             "To turn on two-factor authentication, confirm your master password first. An e-mail "
                             "will confirm the change.",
                             "Pour activer la double authentification, confirmez d'abord votre mot de passe maître. "
                             "Un e-mail vous confirmera l'activation."};
// Named continueLabel because continue is a C++ keyword; the key keeps the plain word.
const Text continueLabel{"account.continue", "Continue", "Continuer"};
const Text scanText{"account.scanText",
                    "Scan the code with your authenticator app, or type the secret by hand, then enter the code it "
                    "shows.",
                    "Scannez le code avec votre application d'authentification, ou saisissez le secret à la main, "
                    "puis entrez le code affiché."};
// otpauth is the link scheme authenticator apps understand; it stays untranslated in both
// languages.
const Text otpauthLink{"account.otpauthLink", "otpauth link", "Lien otpauth"};
const Text secretLabel{"account.secretLabel", "Secret", "Secret"};
const Text copy{"account.copy", "Copy", "Copier"};
// The 30 seconds are written into both texts, so a different clearing delay means editing them
// too.
const Text copiedCleared{"account.copiedCleared", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};
const Text codesTitle{"account.codesTitle", "Recovery codes", "Codes de secours"};
// Each code works once and the list is shown once, so closing the dialog without a copy loses it.
// codesSaved asks the user to confirm a copy kept elsewhere, since codes stored only on this
// device would be lost with it.
const Text codesText{"account.codesText",
                     "Each code stands in once for the six-digit code if you lose the app. They will not be shown "
                     "again.",
                     "Chaque code remplace une fois le code à six chiffres si vous perdez l'application. Ils ne "
                     "seront plus affichés."};
const Text copyAll{"account.copyAll", "Copy all", "Tout copier"};
const Text codesSaved{"account.codesSaved", "I saved these codes off this device",
                      "J'ai enregistré ces codes hors de cet appareil"};
const Text done{"account.done", "Done", "Terminé"};
const Text disableTitle{"account.disableTitle", "Disable two-factor authentication",
                        "Désactiver la double authentification"};
// Asks for two proofs, so neither the password nor the authenticator app alone can turn the
// protection off. It also warns that saved recovery codes stop working.
const Text disableText{"account.disableText",
                       "The master password and a current code are required. The recovery codes are invalidated.",
                       "Le mot de passe maître et un code en cours sont demandés. Les codes de secours sont "
                       "invalidés."};

// The rail's Account entry.
const Text railAccount{"account.railAccount", "Account", "Compte"};
// The French states a need, "Reconnexion requise", where the English gives an instruction; both
// point to the sign-in that sessionExpired explains in full.
const Text railSignInAgain{"account.railSignInAgain", "Sign in again", "Reconnexion requise"};
const Text railSyncError{"account.railSyncError", "Sync error", "Erreur de synchronisation"};

}  // namespace quorindal::account_texts
