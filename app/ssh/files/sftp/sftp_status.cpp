/*
 * Builds the failure objects for replies that did not bring what a request asked for; nothing is
 * thrown here, so the caller decides how the failure travels.
 */
#include "ssh/files/sftp/sftp_status.h"

namespace quorindal {

SftpFailure statusFailure(const SftpReply& reply, const QString& path) {
  SftpFailureKind kind = SftpFailureKind::other;
  switch (reply.status) {
    case sftp::NO_SUCH_FILE:
      kind = SftpFailureKind::notFound;
      break;
    case sftp::PERMISSION_DENIED:
      kind = SftpFailureKind::permissionDenied;
      break;
    case sftp::OP_UNSUPPORTED:
      kind = SftpFailureKind::unsupported;
      break;
    default:
      break;
  }
  // Status 4 without a message gives the kind `other` and the text "SFTP error 4".
  const QString message =
      reply.message.isEmpty() ? QStringLiteral("SFTP error ") + QString::number(reply.status) : reply.message;
  return SftpFailure(kind, message, path);
}

SftpProtocolError unexpectedReply(const SftpReply& reply) {
  return SftpProtocolError("SFTP reply of an unexpected type " + std::to_string(reply.type));
}

}  // namespace quorindal
