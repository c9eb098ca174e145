/*
 * Declares the welcome screens' shared texts; extern keeps one definition of each, however many
 * sources include them.
 */
#pragma once

#include "ui/screens/vault/vault_texts.h"

namespace quorindal::welcome_texts {

extern const Text tagline;
extern const Text localTitle;
extern const Text localBody;
extern const Text createTitle;
extern const Text createBody;
extern const Text signInTitle;
extern const Text signInBody;
extern const Text signInHeading;
extern const Text signInIntro;
extern const Text back;

}  // namespace quorindal::welcome_texts
