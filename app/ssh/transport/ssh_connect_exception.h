#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace quorindal {

// Callers switch on these; the declaration order is part of the contract.
enum class SshConnectFailure { authFailed, hostKeyRejected, unreachable, timeout, other };

QString sshConnectFailureName(SshConnectFailure kind);  // "authFailed"
QString toString(SshConnectFailure kind);               // "SshConnectFailure.authFailed"

// Every way opening an SSH connection can fail, folded into five kinds. The detail is a
// short technical text for logs and probes; it is not part of what() and holds no secret.
class SshConnectException : public std::runtime_error {
 public:
  explicit SshConnectException(SshConnectFailure kind, std::optional<QString> detail = std::nullopt);
  // The other end closed or reset the connection before it was up: `unreachable` for callers
  // that only know the kinds; a session tells the user the host closed it.
  static SshConnectException closedByPeer(const QString& detail);

  SshConnectFailure kind() const { return kind_; }
  bool isClosedByPeer() const { return closedByPeer_; }
  const std::optional<QString>& detail() const { return detail_; }
  QString toString() const;  // "SshConnectException(authFailed)"

 private:
  SshConnectFailure kind_;
  std::optional<QString> detail_;
  bool closedByPeer_ = false;
};

}  // namespace quorindal
