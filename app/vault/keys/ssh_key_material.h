#pragma once

#include "core/timestamp.h"
#include "vault/ssh_key_item.h"
#include "vault/vault_enums.h"

#include <QString>

#include <optional>

namespace quorindal {

// A generated or imported SSH key pair, before it becomes a vault record.
class SshKeyMaterial {
 public:
  SshKeyMaterial(SshKeyAlgorithm algorithm, QString privateKey, QString publicKey, QString fingerprintSha256,
                 QString comment, std::optional<QString> passphrase = std::nullopt)
      : algorithm_(algorithm),
        privateKey_(std::move(privateKey)),
        publicKey_(std::move(publicKey)),
        fingerprintSha256_(std::move(fingerprintSha256)),
        comment_(std::move(comment)),
        passphrase_(std::move(passphrase)) {}

  SshKeyAlgorithm algorithm() const { return algorithm_; }
  // PEM text: the OpenSSH format for generated keys, the imported text (still encrypted
  // when it was) for imported ones.
  const QString& privateKey() const { return privateKey_; }
  // The OpenSSH public-key line.
  const QString& publicKey() const { return publicKey_; }
  const QString& fingerprintSha256() const { return fingerprintSha256_; }
  const QString& comment() const { return comment_; }
  // The passphrase that opened an imported encrypted key; none otherwise.
  const std::optional<QString>& passphrase() const { return passphrase_; }

  // "SshKeyMaterial(" + algorithm + ", " + fingerprint + ")": never the key itself.
  QString toString() const;

  // The vault record holding this key pair.
  SshKeyItemPtr toItem(QString id, Timestamp updatedAt, QString label,
                       std::optional<QString> createdOnDevice = std::nullopt) const;

 private:
  SshKeyAlgorithm algorithm_;
  QString privateKey_;
  QString publicKey_;
  QString fingerprintSha256_;
  QString comment_;
  std::optional<QString> passphrase_;
};

}  // namespace quorindal
