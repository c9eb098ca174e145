#include "ui/widgets/password_strength.h"

#include <QStringList>

#include <cmath>

namespace quorindal {

namespace {

bool hasRunOfThree(const QString& text) {
  for (qsizetype i = 2; i < text.size(); ++i) {
    if (text[i] == text[i - 1] && text[i] == text[i - 2]) return true;
  }
  return false;
}

bool hasCommonSequence(const QString& text) {
  static const QStringList sequences = {"0123", "1234", "2345", "3456", "4567",     "5678",
                                        "6789", "abcd", "qwer", "azer", "password", "motdepasse"};
  for (const QString& sequence : sequences) {
    if (text.contains(sequence, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

double strengthBits(const QString& password) {
  if (password.isEmpty()) return 0;
  bool lower = false, upper = false, digit = false, other = false;
  for (const QChar c : password) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
      lower = true;
    else if (u >= 'A' && u <= 'Z')
      upper = true;
    else if (u >= '0' && u <= '9')
      digit = true;
    else
      other = true;
  }
  const int classes = int(lower) + int(upper) + int(digit) + int(other);
  static constexpr double pools[] = {0, 26, 36, 62, 90};
  double bits = double(password.size()) * std::log2(pools[classes]);
  if (hasRunOfThree(password)) bits *= 0.7;
  if (hasCommonSequence(password)) bits *= 0.5;
  return bits;
}

PasswordStrength estimateStrength(const QString& password) {
  const double bits = strengthBits(password);
  if (bits < 40) return PasswordStrength::weak;
  if (bits < 60) return PasswordStrength::fair;
  if (bits < 80) return PasswordStrength::good;
  return PasswordStrength::strong;
}

}  // namespace quorindal
