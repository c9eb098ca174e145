#pragma once

#include "vault/keys/ssh_key_import_exception.h"
#include "vault/keys/ssh_key_material.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

struct ssh_key_struct;

namespace quorindal {

// Creating and reading SSH key pairs for the vault, public-key lines and fingerprints.
// Stateless; everything but RSA generation runs on the caller's thread.
class SshKeychain {
 public:
  // A new key pair in the OpenSSH private-key format, unencrypted, carrying `comment`.
  // Ed25519 is made at once; RSA (4096 bits, e = 65537) on a short-lived worker thread
  // named "quorindal-rsa-keygen". ECDSA throws std::logic_error: such keys only arrive
  // by import.
  static QCoro::Task<SshKeyMaterial> generate(SshKeyAlgorithm algorithm, QString comment);

  // Reads a private key: the OpenSSH format (plain or encrypted), PKCS#1 RSA, SEC1 EC or
  // PKCS#8 PEM (plain or encrypted, Ed25519 too). The key's own comment, when it has one,
  // replaces `comment`. Throws SshKeyImportException: "passphrase_required",
  // "wrong_passphrase", "invalid_key", "unsupported_format" (also for a key asking for more
  // derivation work than OpenSshKeyFile::kMaxImportRounds or 10 million PBKDF2 iterations).
  // Opening an encrypted key takes up to seconds: call it off the UI thread.
  static SshKeyMaterial importKey(const QString& comment, const QString& pemText,
                                  const std::optional<QString>& passphrase);

  struct KeyFree {
    void operator()(ssh_key_struct* key) const;
  };
  // A libssh key (ssh_key), freed with it.
  using KeyHandle = std::unique_ptr<ssh_key_struct, KeyFree>;

  // Opens a private key for use, reading what importKey reads and failing as it does.
  static KeyHandle openPrivateKey(const QString& pemText, const std::optional<QString>& passphrase);

  // "<type> <base64 of the wire key>" and, when the comment is not empty, " <comment>".
  static QString publicLine(const QString& keyType, const QByteArray& wireKey, const QString& comment);

  // "SHA256:" and the unpadded Base64 of the SHA-256 of the wire key, as OpenSSH prints it.
  static QString fingerprintOfWireKey(const QByteArray& wireKey);

  // The fingerprint of an OpenSSH public-key line; "invalid_key" with detail
  // "public key line" when the line has no decodable key field.
  static QString fingerprintOfPublicLine(const QString& line);

  static constexpr int kRsaBits = 4096;
  static constexpr const char* kRsaWorkerName = "quorindal-rsa-keygen";
};

}  // namespace quorindal
