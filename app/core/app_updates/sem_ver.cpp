#include "core/app_updates/sem_ver.h"

#include <QRegularExpression>

namespace quorindal {

std::optional<SemVer> SemVer::tryParse(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  static const QRegularExpression pattern(
      QStringLiteral(R"(^(\d{1,6})\.(\d{1,6})\.(\d{1,6})(?:[-+][0-9A-Za-z.+-]*)?$)"));
  const QRegularExpressionMatch match = pattern.match(text->trimmed());
  if (!match.hasMatch()) return std::nullopt;
  return SemVer{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

bool SemVer::isOlder(const std::optional<QString>& a, const std::optional<QString>& b) {
  const std::optional<SemVer> left = tryParse(a);
  const std::optional<SemVer> right = tryParse(b);
  return left && right && *left < *right;
}

QString SemVer::toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }

}  // namespace quorindal
