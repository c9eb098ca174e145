/*
 * Formats an endpoint as text; a relay host keeps its ignored port.
 */
#include "ssh/transport/ssh_endpoint.h"

namespace quorindal {

QString SshEndpoint::toString() const { return username + '@' + host + ':' + QString::number(port); }

}  // namespace quorindal
