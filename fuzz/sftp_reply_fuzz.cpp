// libFuzzer target: what an SFTP server sends, cut into packets by SftpFramer and read by
// parseReply, as the client's session does. Every packet is either read or refused with
// SftpProtocolError; a handle read is never empty; a listed name the client accepts names one
// entry of its folder (joined to a folder it stays directly inside it). The first byte
// chooses how the bytes are cut into reads.
#include "ssh/files/sftp/sftp_wire.h"
#include "ssh/files/sftp_paths.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

void inspect(const quorindal::SftpReply& reply) {
  using namespace quorindal;
  if (reply.type == sftp::HANDLE) check(!reply.bytes.isEmpty());
  for (const SftpName& name : reply.names) {
    if (!isSoundEntryName(name.filename)) continue;
    const QString text = QString::fromUtf8(name.filename);
    check(SftpPaths::isEntryName(text) || text.contains(QChar(0xFFFD)));
    const QString path = SftpPaths::join(QStringLiteral("/srv"), text);
    check(SftpPaths::parent(path) == QLatin1String("/srv"));
    check(SftpPaths::isWithin(path, QStringLiteral("/srv")));
    check(SftpPaths::resolveDots(path) != QLatin1String("/srv"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  if (size < 2) return 0;
  const size_t cut = 1 + data[0] % 64;
  data += 1;
  size -= 1;
  SftpFramer framer;
  try {
    for (size_t at = 0; at < size; at += cut) {
      framer.append(reinterpret_cast<const char*>(data + at), std::min(cut, size - at));
      while (std::optional<QByteArray> packet = framer.next()) {
        try {
          inspect(parseReply(*packet));
        } catch (const SftpProtocolError&) {
        }
      }
    }
  } catch (const SftpProtocolError&) {
    // A packet of a length no server sends ends the channel.
  }
  return 0;
}
