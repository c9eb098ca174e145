#pragma once

// The vault's use of sealed blobs: its key wrapped under another key, and its records.

#include "core/sealed_blob.h"
#include "vault/vault_item.h"

#include <QByteArray>
#include <QString>

namespace quorindal {

// Opens a wrapped vault key. A key that does not open it is "wrong_password"; a damaged blob
// "corrupted", another version byte "unsupported_version"; a result that is not 32 bytes
// "corrupted" "vault key length".
QByteArray openWrappedVaultKey(const QByteArray& key, const QString& blob, const QString& context);

// Opens and decodes one stored record. Every way a row can fail (wrong key, damaged blob,
// JSON that is not a record, a value the codec rejects) is VaultException "corrupted" for
// that row alone, so the caller can skip it and keep the rest.
VaultItemPtr decodeRow(const QByteArray& key, const QString& id, const SealedBlob& blob);

// True when the blob opens under the key and context; never throws for a bad blob.
bool opensUnder(const QByteArray& key, const QString& blob, const QString& context);
bool opensUnder(const QByteArray& key, const SealedBlob& blob, const QString& context);

}  // namespace quorindal
