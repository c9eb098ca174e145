#include "ui/screens/welcome/welcome_texts.h"

namespace quorindal::welcome_texts {

const Text tagline{"welcome.tagline", "Resilient SSH client with an end to end encrypted vault.",
                   "Client SSH résilient, coffre chiffré de bout en bout."};
const Text localTitle{"welcome.localTitle", "Continue without an account", "Continuer sans compte"};
const Text localBody{"welcome.localBody", "No data leaves this device.", "Aucune donnée ne quitte cet appareil."};

}  // namespace quorindal::welcome_texts
