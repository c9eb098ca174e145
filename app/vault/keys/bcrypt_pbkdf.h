#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quorindal {

// OpenBSD's bcrypt_pbkdf, the key derivation of passphrase-protected OpenSSH private keys:
// `length` bytes from the passphrase and salt after `rounds` rounds.
QByteArray bcryptPbkdf(QByteArrayView passphrase, QByteArrayView salt, unsigned rounds, qsizetype length);

}  // namespace quorindal
