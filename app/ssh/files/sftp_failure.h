#pragma once

#include <QString>

#include <stdexcept>

namespace quorindal {

enum class SftpFailureKind {
  notFound,          // the path or one of its parents does not exist
  permissionDenied,  // the server or the system refuses access
  exists,            // the target is already there, or no free name was found
  notEmpty,          // a folder that must be empty is not
  unsupported,       // not available on this side or server
  other,             // any other refusal, our own rules included
};

// The one failure of file operations. Its text form (what()) is its message, which screens
// show as it stands.
class SftpFailure : public std::runtime_error {
 public:
  SftpFailure(SftpFailureKind kind, const QString& message, QString path = {})
      : std::runtime_error(message.toStdString()), kind_(kind), message_(message), path_(std::move(path)) {}

  SftpFailureKind kind() const { return kind_; }
  const QString& message() const { return message_; }
  const QString& path() const { return path_; }

 private:
  SftpFailureKind kind_;
  QString message_;
  QString path_;
};

// A streaming transfer stopped because its owner asked; nothing is reported as failed.
class TransferCancelled : public std::runtime_error {
 public:
  TransferCancelled() : std::runtime_error("cancelled") {}
};

}  // namespace quorindal
