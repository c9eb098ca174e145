#include "vault/session_ids.h"

#include <algorithm>

namespace quorindal {
namespace {

const QLatin1String kSessionIdAlphabet("abcdefghijklmnopqrstuvwxyz234567");

}  // namespace

QString SessionIds::create(QRandomGenerator& random) {
  QString id;
  id.reserve(length);
  for (qsizetype i = 0; i < length; ++i)
    id.append(QLatin1Char(kSessionIdAlphabet[random.bounded(kSessionIdAlphabet.size())]));
  return id;
}

bool SessionIds::isValid(const QString& text) {
  if (text.size() != length) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('2') && c <= QLatin1Char('7'));
  });
}

}  // namespace quorindal
