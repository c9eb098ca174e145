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

}  // namespace quorindal::app_lock_texts
