#pragma once

// Wiping a record's secrets (passwords, private keys, passphrases, tokens, API keys) before it
// is let go, so that the freed memory no longer holds them.

#include "vault/vault_item.h"

namespace quorindal {

// Zeroes the secrets of `item` when nothing else can read them: the record has no other owner
// than `item`, and each secret's text is not shared with another string. Otherwise leaves it
// as it is (someone still uses it). Call only right before letting the record go.
void wipeSecretsIfSoleOwner(const VaultItemPtr& item);

}  // namespace quorindal
