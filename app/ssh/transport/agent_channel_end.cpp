/*
 * Cuts the host's byte stream into length-prefixed agent messages, however the bytes were split
 * between calls, and passes each on in order.
 */
#include "ssh/transport/agent_channel_end.h"

#include "ssh/transport/ssh_channel_exception.h"

#include <QtEndian>

namespace quorindal {

void AgentChannelEnd::take(const char* data, size_t length, bool isStderr) {
  if (isStderr) return;
  inbox_.append(data, qsizetype(length));
  while (inbox_.size() >= 4) {
    const quint32 size = qFromBigEndian<quint32>(inbox_.constData());
    if (size > kMaxMessage) throw SshChannelException(QStringLiteral("agent message too long"));
    // An incomplete message stays for the next call: a size of 10 needs 14 bytes, prefix included.
    if (inbox_.size() < 4 + qsizetype(size)) break;
    QByteArray message = inbox_.mid(4, size);
    inbox_.remove(0, 4 + size);
    request_(std::move(message));
  }
}

}  // namespace quorindal
