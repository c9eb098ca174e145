#pragma once

#include "ssh/files/sftp/sftp_wire.h"
#include "ssh/files/sftp_failure.h"

namespace quorindal {

// A failed STATUS reply as a failure of the operation on `path`: no such file, permission
// denied and unsupported keep their kinds, anything else is `other`; the server's message,
// or "SFTP error <code>" when it sent none.
SftpFailure statusFailure(const SftpReply& reply, const QString& path);

// A reply that is neither the expected type nor a status.
SftpProtocolError unexpectedReply(const SftpReply& reply);

}  // namespace quorindal
