#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// One key pair as the OpenSSH private-key format holds it. `privateFields` are the key's
// fields after its type name in the private section (secret: wipe after use).
struct OpenSshKeyPair {
  QByteArray keyType;  // "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256" …
  QByteArray publicBlob;
  QByteArray privateFields;
  QString comment;
};

// The OpenSSH private-key format ("openssh-key-v1" inside "OPENSSH PRIVATE KEY" armour),
// plain or protected with a passphrase (bcrypt-pbkdf and AES). Failures are
// SshKeyImportException with the import codes.
class OpenSshKeyFile {
 public:
  // The outer structure, readable without the passphrase.
  struct Envelope {
    QByteArray cipherName;
    QByteArray kdfName;
    QByteArray salt;
    uint32_t rounds = 0;
    QList<QByteArray> publicBlobs;
    QByteArray privateSection;  // still encrypted when encrypted()

    bool encrypted() const { return cipherName != "none"; }
  };

  static constexpr unsigned kDefaultRounds = 16;
  static constexpr unsigned kMaxImportRounds = 1000;

  // Whether the text carries the OpenSSH private-key armour.
  static bool hasArmour(const QString& text);

  // Reads the armour and the outer structure: "invalid_key" when damaged,
  // "unsupported_format" for an unknown cipher or key derivation (detail: its name).
  // "unsupported_format" too when the file asks for more than kMaxImportRounds bcrypt rounds.
  static Envelope parse(const QString& text);

  // Decrypts when needed and reads the first key pair: "wrong_passphrase" when the
  // passphrase does not open it, "invalid_key" when the section is damaged,
  // "unsupported_format" for a key type other than Ed25519, RSA and ECDSA (detail: the type).
  static OpenSshKeyPair openFirst(const Envelope& envelope, const QByteArray& passphrase);

  // The armoured text of one key pair, encrypted with aes256-ctr and bcrypt-pbkdf when a
  // non-empty passphrase is given; lines of 70 characters and a final line feed.
  static QString encode(const OpenSshKeyPair& pair, const std::optional<QByteArray>& passphrase = std::nullopt,
                        unsigned rounds = kDefaultRounds);
};

}  // namespace quorindal
