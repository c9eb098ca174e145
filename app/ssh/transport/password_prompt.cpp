#include "ssh/transport/password_prompt.h"

#include <QRegularExpression>

namespace quorindal {

bool asksForThePassword(const QString& prompt, bool echoed) {
  if (echoed) return false;
  static const QRegularExpression password(QStringLiteral(R"(\bpass(word|phrase)\b|\bmot de passe\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
  // Words that make a password prompt ask for something else than the stored one.
  static const QRegularExpression other(
      QStringLiteral(
          R"(one[- ]?time|\botp\b|\btoken\b|\bcode\b|\bnew\b|\bagain\b|\bretype\b|\bconfirm|\bverif|\bpin\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return password.match(prompt).hasMatch() && !other.match(prompt).hasMatch();
}

}  // namespace quorindal
