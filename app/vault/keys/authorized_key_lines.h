#pragma once

#include <QString>

#include <optional>

namespace quorindal {

// One parsed line of an OpenSSH authorized_keys file.
struct AuthorizedKeyLine {
  std::optional<QString> options;  // e.g. `restrict,command="echo hi"`, kept as written
  QString keyType;
  QString key;  // the Base64 key blob
  std::optional<QString> comment;

  bool operator==(const AuthorizedKeyLine&) const = default;
};

// Reading and checking authorized_keys lines. Stateless.
class AuthorizedKeyLines {
 public:
  // None for blank and "#" lines and for lines whose first or second field is no key type.
  static std::optional<AuthorizedKeyLine> parseLine(const QString& line);
  // The key type, one space and the key ("ssh-ed25519 AAAA…"), or none.
  static std::optional<QString> keyPrefixOfLine(const QString& line);
  static std::optional<QString> commentOfLine(const QString& line);

  // The trimmed public key line; throws std::invalid_argument "public key must be a single
  // line" or "not an OpenSSH public key line".
  static QString normalizePublicKey(const QString& publicKey);
  // The first two fields of a normalised line joined by one space.
  static QString matchPrefix(const QString& normalizedLine);
};

}  // namespace quorindal
