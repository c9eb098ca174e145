#include "core/file_name_text.h"

#include <QList>

namespace quorindal {

namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool isDirectionControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool unsafe(char32_t c) { return isControl(c) || isDirectionControl(c); }

}  // namespace

QString shownFileName(const QString& name) {
  QString shown;
  shown.reserve(name.size() + 2);
  shown += QChar(kFirstStrongIsolate);
  for (const uint code : name.toUcs4()) {
    const char32_t c = code;
    if (!unsafe(c)) {
      shown += QString::fromUcs4(&c, 1);
    } else if (c <= 0xFF) {
      shown += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    } else {
      shown += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
  }
  shown += QChar(kPopDirectionalIsolate);
  return shown;
}

QString cleanedFileName(const QString& name) {
  QString cleaned;
  cleaned.reserve(name.size());
  for (const uint code : name.toUcs4()) {
    const char32_t c = code;
    if (!unsafe(c) && c != U'/') cleaned += QString::fromUcs4(&c, 1);
  }
  cleaned = cleaned.trimmed();
  if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
    return QStringLiteral("file");
  return cleaned;
}

}  // namespace quorindal
