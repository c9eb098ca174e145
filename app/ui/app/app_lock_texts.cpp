#include "ui/app/app_lock_texts.h"

namespace quorindal::app_lock_texts {

const Text title{"appLock.title", "Quorindal is locked", "Quorindal est verrouillé"};
const Text body{"appLock.body", "Prove it is you to show your terminals.",
                "Prouvez que c'est bien vous pour afficher vos terminaux."};
const Text unlockWith{"appLock.unlockWith", "Unlock with {kind}", "Déverrouiller avec {kind}"};
const Text useMasterPassword{"appLock.useMasterPassword", "Use the master password", "Utiliser le mot de passe maître"};
const Text reason{"appLock.reason", "Unlock Quorindal", "Déverrouiller Quorindal"};
const Text faceId{"appLock.faceId", "Face ID", "Face ID"};
const Text touchId{"appLock.touchId", "Touch ID", "Touch ID"};
const Text windowsHello{"appLock.windowsHello", "Windows Hello", "Windows Hello"};
const Text fingerprint{"appLock.fingerprint", "fingerprint", "l'empreinte"};
const Text deviceCode{"appLock.deviceCode", "the device code", "le code de l'appareil"};
const Text settingLabel{"appLock.settingLabel", "Lock the app ({kind})", "Verrouiller l'app ({kind})"};
const Text settingEveryReturn{"appLock.settingEveryReturn", "At every return", "À chaque retour"};
const Text settingAfterMinutes{"appLock.settingAfterMinutes", "After {minutes} min", "Après {minutes} min"};
const Text settingNever{"appLock.settingNever", "Never", "Jamais"};
const Text settingHint{"appLock.settingHint",
                       "Asked at every launch and on return after this delay in the background. The content is "
                       "hidden in the app switcher. For this device only.",
                       "Demandé à chaque ouverture et au retour après ce délai en arrière-plan. Le contenu est "
                       "masqué dans le sélecteur d'apps. Propre à cet appareil."};
const Text passwordBody{"appLock.passwordBody", "Enter the password of {user} on this computer.",
                        "Saisissez le mot de passe de {user} sur cet ordinateur."};
const Text passwordLabel{"appLock.passwordLabel", "Password", "Mot de passe"};
const Text passwordUnlock{"appLock.passwordUnlock", "Unlock", "Déverrouiller"};
const Text passwordCancel{"appLock.passwordCancel", "Cancel", "Annuler"};
const Text wrongPassword{"appLock.wrongPassword", "Wrong password", "Mot de passe incorrect"};
const Text tooManyAttempts{"appLock.tooManyAttempts", "Too many attempts. Try again later.",
                           "Trop de tentatives. Réessayez plus tard."};

}  // namespace quorindal::app_lock_texts
