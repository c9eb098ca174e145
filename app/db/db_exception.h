#pragma once

// The one failure type of the database client.

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace quorindal {

// kind: "server" (the server refused: its code first), "client" (the library or our own
// checks), "network" (refused, lost, timed out, TLS refused), "closed" (no open connection).
// Never holds a password: it reaches logs and screens.
class DbException : public std::exception {
 public:
  explicit DbException(QString kind, std::optional<QString> message = std::nullopt)
      : kind_(std::move(kind)), message_(std::move(message)), what_(toString().toStdString()) {}

  const QString& kind() const { return kind_; }
  const std::optional<QString>& message() const { return message_; }
  // What a screen shows: the message, else the kind.
  QString shown() const { return message_ ? *message_ : kind_; }
  QString toString() const {
    return message_ ? QStringLiteral("DbException(") + kind_ + QStringLiteral(": ") + *message_ + ')'
                    : QStringLiteral("DbException(") + kind_ + ')';
  }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString kind_;
  std::optional<QString> message_;
  std::string what_;
};

}  // namespace quorindal
