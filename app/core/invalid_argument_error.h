#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace quorindal {

// A caller passed a value the operation cannot take: which argument, why, and the value when
// it helps (an id, never a secret). what() is the message alone.
class InvalidArgumentError : public std::invalid_argument {
 public:
  InvalidArgumentError(QString name, QString message, std::optional<QString> value = std::nullopt)
      : std::invalid_argument(message.toStdString()),
        name_(std::move(name)),
        message_(std::move(message)),
        value_(std::move(value)) {}

  const QString& name() const { return name_; }
  const QString& message() const { return message_; }
  const std::optional<QString>& value() const { return value_; }

 private:
  QString name_;
  QString message_;
  std::optional<QString> value_;
};

}  // namespace quorindal
