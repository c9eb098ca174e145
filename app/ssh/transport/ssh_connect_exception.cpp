/*
 * Turns a connect failure's kind into text: the bare name feeds both the qualified name and the
 * exception's what(), so renaming one kind changes all three.
 */
#include "ssh/transport/ssh_connect_exception.h"

namespace quorindal {

QString sshConnectFailureName(SshConnectFailure kind) {
  switch (kind) {
    case SshConnectFailure::authFailed:
      return QStringLiteral("authFailed");
    case SshConnectFailure::hostKeyRejected:
      return QStringLiteral("hostKeyRejected");
    case SshConnectFailure::unreachable:
      return QStringLiteral("unreachable");
    case SshConnectFailure::timeout:
      return QStringLiteral("timeout");
    case SshConnectFailure::other:
      return QStringLiteral("other");
  }
  // Reached only by a value outside the enumerators, which makes what() read
  // "SshConnectException()".
  return {};
}

QString toString(SshConnectFailure kind) { return QStringLiteral("SshConnectFailure.") + sshConnectFailureName(kind); }

// The base is built before the members, so its text uses the parameter, not kind_.
SshConnectException::SshConnectException(SshConnectFailure kind, std::optional<QString> detail)
    : std::runtime_error(("SshConnectException(" + sshConnectFailureName(kind) + ")").toStdString()),
      kind_(kind),
      detail_(std::move(detail)) {}

SshConnectException SshConnectException::closedByPeer(const QString& detail) {
  SshConnectException closed(SshConnectFailure::unreachable, detail);
  // Set only here; kind() alone reads as plain `unreachable`.
  closed.closedByPeer_ = true;
  return closed;
}

// Decodes the UTF-8 that toStdString() stored in the constructor.
QString SshConnectException::toString() const { return QString::fromStdString(what()); }

}  // namespace quorindal
