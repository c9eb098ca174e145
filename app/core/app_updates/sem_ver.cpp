#include "core/app_updates/sem_ver.h"

#include <QStringView>

namespace quorindal {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// One to six ASCII digits from `at`, which moves past them; none when there are none or more.
std::optional<int> number(QStringView text, qsizetype& at) {
  const qsizetype start = at;
  int value = 0;
  for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
    if (at - start == 6) return std::nullopt;
    value = value * 10 + (text[at].unicode() - u'0');
  }
  if (at == start) return std::nullopt;
  return value;
}

bool isSuffixCharacter(QChar c) {
  return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'+' || c == u'-';
}

}  // namespace

// Read by hand rather than by a pattern: a release check runs at the start, and a pattern is
// compiled on its first use.
std::optional<SemVer> SemVer::tryParse(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  const QStringView view(trimmed);
  qsizetype at = 0;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at >= view.size() || view[at++] != u'.')) return std::nullopt;
    const std::optional<int> part = number(view, at);
    if (!part) return std::nullopt;
    parts[i] = *part;
  }
  if (at < view.size()) {
    if (view[at] != u'-' && view[at] != u'+') return std::nullopt;
    for (++at; at < view.size(); ++at) {
      if (!isSuffixCharacter(view[at])) return std::nullopt;
    }
  }
  return SemVer{parts[0], parts[1], parts[2]};
}

bool SemVer::isOlder(const std::optional<QString>& a, const std::optional<QString>& b) {
  const std::optional<SemVer> left = tryParse(a);
  const std::optional<SemVer> right = tryParse(b);
  return left && right && *left < *right;
}

QString SemVer::toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }

}  // namespace quorindal
