#pragma once

#include <QRandomGenerator>
#include <QString>

namespace quorindal {

// The id of a terminal session kept on a host: 12 characters of
// "abcdefghijklmnopqrstuvwxyz234567". Live-session records carry it; the multiplexer session
// on the host is named after it.
class SessionIds {
 public:
  static constexpr qsizetype length = 12;

  static QString create(QRandomGenerator& random = *QRandomGenerator::system());
  static bool isValid(const QString& text);
};

}  // namespace quorindal
