#include "vault/keys/ssh_key_material.h"

namespace quorindal {

QString SshKeyMaterial::toString() const {
  return QStringLiteral("SshKeyMaterial(%1, %2)").arg(valueName(algorithm_), fingerprintSha256_);
}

SshKeyItemPtr SshKeyMaterial::toItem(QString id, Timestamp updatedAt, QString label,
                                     std::optional<QString> createdOnDevice) const {
  SshKeyItem::Fields fields;
  fields.label = std::move(label);
  fields.algorithm = algorithm_;
  fields.privateKey = privateKey_;
  fields.publicKey = publicKey_;
  fields.fingerprintSha256 = fingerprintSha256_;
  fields.passphrase = passphrase_;
  fields.comment = comment_;
  fields.createdOnDevice = std::move(createdOnDevice);
  return std::make_shared<const SshKeyItem>(std::move(id), updatedAt, std::move(fields));
}

}  // namespace quorindal
