#pragma once

// A release version of three numbers. A pre-release or build suffix is read and dropped, so
// 1.0.29-rc.1 equals 1.0.29.

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <optional>

namespace quorindal {

struct SemVer {
  int major = 0;
  int minor = 0;
  int patch = 0;

  // The trimmed text matched whole against N.N.N with one to six digits each, optionally
  // followed by "-" or "+" and a suffix; none otherwise.
  static std::optional<SemVer> tryParse(const std::optional<QString>& text);
  // True when both texts parse and `a` orders before `b`.
  static bool isOlder(const std::optional<QString>& a, const std::optional<QString>& b);

  QString toString() const;

  friend auto operator<=>(const SemVer&, const SemVer&) = default;
};

inline size_t qHash(const SemVer& v, size_t seed = 0) { return qHashMulti(seed, v.major, v.minor, v.patch); }

}  // namespace quorindal
