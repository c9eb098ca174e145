#include "vault/keys/authorized_key_lines.h"

#include <QRegularExpression>

#include <stdexcept>

namespace quorindal {
namespace {

const QRegularExpression& keyTypePattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(sk-)?(ssh-[a-z0-9]+|ecdsa-sha2-[a-z0-9]+)(@[a-z0-9.\-]+)?$)"));
  return pattern;
}

const QRegularExpression& publicKeyLinePattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(sk-)?(ssh-[a-z0-9]+|ecdsa-sha2-[a-z0-9]+)(@[a-z0-9.\-]+)?\s+[A-Za-z0-9+/=]+(\s+.*)?$)"));
  return pattern;
}

// Fields separated by spaces and tabs; separators inside double quotes belong to the field
// (options such as command="a b"), and the quotes stay in it.
QStringList splitFields(const QString& line) {
  QStringList fields;
  QString current;
  bool quoted = false;
  for (const QChar c : line) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
      if (!current.isEmpty()) fields << current;
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.isEmpty()) fields << current;
  return fields;
}

}  // namespace

std::optional<AuthorizedKeyLine> AuthorizedKeyLines::parseLine(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) return std::nullopt;
  const QStringList fields = splitFields(trimmed);
  for (qsizetype i = 0; i < 2 && i + 1 < fields.size(); ++i) {
    if (!keyTypePattern().match(fields[i]).hasMatch()) continue;
    AuthorizedKeyLine parsed;
    if (i == 1) parsed.options = fields[0];
    parsed.keyType = fields[i];
    parsed.key = fields[i + 1];
    if (i + 2 < fields.size()) parsed.comment = fields.mid(i + 2).join(QLatin1Char(' '));
    return parsed;
  }
  return std::nullopt;
}

std::optional<QString> AuthorizedKeyLines::keyPrefixOfLine(const QString& line) {
  const auto parsed = parseLine(line);
  if (!parsed) return std::nullopt;
  return parsed->keyType + QLatin1Char(' ') + parsed->key;
}

std::optional<QString> AuthorizedKeyLines::commentOfLine(const QString& line) {
  const auto parsed = parseLine(line);
  if (!parsed) return std::nullopt;
  return parsed->comment;
}

QString AuthorizedKeyLines::normalizePublicKey(const QString& publicKey) {
  const QString trimmed = publicKey.trimmed();
  if (trimmed.contains(QLatin1Char('\n')) || trimmed.contains(QLatin1Char('\r'))) {
    throw std::invalid_argument("public key must be a single line");
  }
  if (!publicKeyLinePattern().match(trimmed).hasMatch()) throw std::invalid_argument("not an OpenSSH public key line");
  return trimmed;
}

QString AuthorizedKeyLines::matchPrefix(const QString& normalizedLine) {
  static const QRegularExpression whitespace(QStringLiteral(R"(\s+)"));
  return normalizedLine.split(whitespace, Qt::SkipEmptyParts).mid(0, 2).join(QLatin1Char(' '));
}

}  // namespace quorindal
