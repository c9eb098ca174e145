#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct evp_pkey_st;

namespace quorindal {

// Makes SSH signatures with one private key, as an SSH agent does: the signature blob of
// the key's own algorithm, or for RSA the SHA-2 variant the request's flags ask for.
class SshKeySigner {
 public:
  static constexpr uint32_t kRsaSha256Flag = 2;
  static constexpr uint32_t kRsaSha512Flag = 4;

  // Opens the key of a private-key text (the formats SshKeychain::importKey reads); fails
  // as importKey does (SshKeyImportException), or with std::runtime_error.
  static std::shared_ptr<const SshKeySigner> open(const QString& pemText, const std::optional<QString>& passphrase);

  // The public key in SSH wire encoding, and its type name ("ssh-ed25519", "ssh-rsa" …).
  const QByteArray& publicBlob() const { return publicBlob_; }
  const QByteArray& keyType() const { return keyType_; }

  // string(algorithm) + string(signature) over `data`; throws std::runtime_error.
  QByteArray sign(QByteArrayView data, uint32_t flags) const;

 private:
  SshKeySigner(std::shared_ptr<evp_pkey_st> key, QByteArray publicBlob);

  std::shared_ptr<evp_pkey_st> key_;
  QByteArray publicBlob_;
  QByteArray keyType_;
};

}  // namespace quorindal
