#include "support/hostile_sftp_server.h"

#include "ssh/files/sftp/sftp_wire.h"

#include <QMetaObject>

namespace quorindal::test {
namespace {

constexpr quint32 kFolder = 040755;

QByteArray status(quint32 id, quint32 code) {
  return SftpWriter(sftp::STATUS).id(id).u32(code).string(QByteArray()).string(QByteArray()).packet();
}

}  // namespace

HostileSftpServer::HostileSftpServer(Script script) : script_(std::move(script)) {
  session_ = std::make_unique<SftpSession>([this] { wake(); });
  turn();  // the handshake
  info_ = session_->info();
}

HostileSftpServer::~HostileSftpServer() {
  open_ = false;
  session_->end(std::make_exception_ptr(std::runtime_error("the hostile server went")));
}

void HostileSftpServer::wake() {
  // Any thread may wake the session (a local file read ahead on its own); turns run here.
  QMetaObject::invokeMethod(
      &context_, [this] { turn(); }, Qt::QueuedConnection);
}

void HostileSftpServer::onSession(std::function<void(SftpSession*)> work) {
  work(open_ ? session_.get() : nullptr);
  wake();
}

void HostileSftpServer::close() {
  if (!open_) return;
  open_ = false;
  session_->end(std::make_exception_ptr(std::runtime_error("the SFTP channel was closed")));
}

int HostileSftpServer::requests(quint8 type) const {
  const auto it = seen_.find(type);
  return it == seen_.end() ? 0 : it->second;
}

void HostileSftpServer::turn() {
  if (turning_) return;
  turning_ = true;
  for (int round = 0; round < 1000 && !session_->isEnded(); ++round) {
    QByteArray requests;
    const bool moved = session_->pump(requests);
    if (requests.isEmpty() && !moved) break;
    SftpFramer framer;
    framer.append(requests.constData(), size_t(requests.size()));
    QByteArray replies;
    while (std::optional<QByteArray> packet = framer.next()) replies += answer(*packet);
    try {
      session_->take(replies.constData(), size_t(replies.size()));
    } catch (...) {
      session_->end(std::current_exception());  // what the SSH channel's end does
    }
  }
  turning_ = false;
}

QByteArray HostileSftpServer::answer(const QByteArray& packet) {
  SftpReader reader(packet);
  const quint8 type = reader.u8();
  ++seen_[type];
  if (type == sftp::INIT) {
    SftpWriter version(sftp::VERSION);
    version.u32(sftp::kVersion);
    if (script_.limit) version.string(QByteArray("limits@openssh.com")).string(QByteArray("1"));
    return version.packet();
  }
  const quint32 id = reader.u32();
  switch (type) {
    case sftp::EXTENDED:
      if (script_.limit && reader.string() == "limits@openssh.com") {
        // The longest packet, read and write, and how many handles may be open.
        return SftpWriter(sftp::EXTENDED_REPLY)
            .id(id)
            .u64(*script_.limit + 1024)
            .u64(*script_.limit)
            .u64(*script_.limit)
            .u64(0)
            .packet();
      }
      return status(id, sftp::OK);
    case sftp::WRITE:
      reader.string();  // the handle
      reader.u64();
      writeLengths_.append(quint64(reader.string().size()));
      return status(id, sftp::OK);
    case sftp::OPENDIR:
      listed_ = false;
      return SftpWriter(sftp::HANDLE).id(id).string(QByteArray("dir")).packet();
    case sftp::READDIR: {
      if (std::exchange(listed_, true)) return status(id, sftp::END_OF_FILE);
      SftpWriter names(sftp::NAME);
      names.id(id).u32(quint32(script_.listing.size()));
      SftpAttrs folder;
      folder.permissions = kFolder;
      for (const QByteArray& name : script_.listing) names.string(name).string(name).attrs(folder);
      return names.packet();
    }
    case sftp::OPEN:
      if (script_.open == OpenAnswer::never) return {};
      return SftpWriter(sftp::HANDLE)
          .id(id)
          .string(script_.open == OpenAnswer::emptyHandle ? QByteArray() : QByteArray("file"))
          .packet();
    case sftp::STAT:
    case sftp::LSTAT:
    case sftp::FSTAT: {
      SftpAttrs folder;
      folder.permissions = kFolder;
      return SftpWriter(sftp::ATTRS).id(id).attrs(folder).packet();
    }
    case sftp::READ: {
      reader.string();  // the handle
      const quint64 offset = reader.u64();
      const quint32 length = reader.u32();
      readLengths_.append(length);
      if (offset >= quint64(script_.file.size())) return status(id, sftp::END_OF_FILE);
      return SftpWriter(sftp::DATA).id(id).string(script_.file.mid(qsizetype(offset), qsizetype(length))).packet();
    }
    default:
      return status(id, sftp::OK);
  }
}

}  // namespace quorindal::test
