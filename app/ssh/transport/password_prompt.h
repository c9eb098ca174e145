#pragma once

// Which keyboard-interactive prompts the stored password may answer: a lone prompt that hides
// what is typed and asks for the account's password ("Password:", "alice@web's password:").
// A second factor ("Verification code:", "One-time password:", "PASSCODE:"), a new password,
// or a question shown as it is typed never gets it.

#include <QString>

namespace quorindal {

bool asksForThePassword(const QString& prompt, bool echoed);

}  // namespace quorindal
