#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace quorindal {

// A private key could not be read: "passphrase_required", "wrong_passphrase",
// "invalid_key" or "unsupported_format", with an optional detail that never holds key
// material or the passphrase.
class SshKeyImportException : public std::exception {
 public:
  explicit SshKeyImportException(QString code, std::optional<QString> detail = std::nullopt)
      : code_(std::move(code)),
        detail_(std::move(detail)),
        what_(QStringLiteral("SshKeyImportException(%1)").arg(code_).toStdString()) {}

  const QString& code() const { return code_; }
  const std::optional<QString>& detail() const { return detail_; }
  // "SshKeyImportException(" + code + ")".
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString code_;
  std::optional<QString> detail_;
  std::string what_;
};

}  // namespace quorindal
