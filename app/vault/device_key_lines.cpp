#include "vault/device_key_lines.h"

#include "vault/keys/authorized_key_lines.h"
#include "vault/vault_ids.h"

#include <QRegularExpression>

#include <stdexcept>

namespace quorindal {
namespace {

const QString kDeviceKeyMarker = QStringLiteral("@quorindal ");
const QString kRestrictions = QStringLiteral("no-agent-forwarding,no-port-forwarding,no-X11-forwarding,no-user-rc");

}  // namespace

QString DeviceKeyLines::comment(const QString& deviceName, const QString& deviceId) {
  static const QRegularExpression blanks(QStringLiteral("[\\s\\x{0}-\\x{1f}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression edgeDashes(QStringLiteral("^-+|-+$"));
  QString name = deviceName;
  name.replace(blanks, QStringLiteral("-"));
  name.remove(edgeDashes);
  if (name.isEmpty()) name = QStringLiteral("device");
  return kDeviceKeyMarker + name + QLatin1Char(' ') + deviceId;
}

QString DeviceKeyLines::line(const QString& publicKey, const QString& comment) {
  const QString key = AuthorizedKeyLines::normalizePublicKey(publicKey);
  // A line break would start a second, unrestricted line in authorized_keys.
  for (const QChar c : comment) {
    if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      throw std::invalid_argument("comment must be a single line");
    }
  }
  return kRestrictions + QLatin1Char(' ') + AuthorizedKeyLines::matchPrefix(key) + QLatin1Char(' ') + comment;
}

std::optional<QString> DeviceKeyLines::deviceIdOfLine(const QString& line) {
  const std::optional<QString> comment = AuthorizedKeyLines::commentOfLine(line);
  if (!comment || !comment->startsWith(kDeviceKeyMarker)) return std::nullopt;
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  const QString last = comment->split(whitespace, Qt::SkipEmptyParts).last();
  if (!VaultIds::isUuid(last)) return std::nullopt;
  return last;
}

}  // namespace quorindal
