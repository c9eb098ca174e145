#pragma once

#include "ssh/files/sftp/sftp_channel.h"
#include "ssh/files/sftp/sftp_wire.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace quorindal::test {

// An SFTP server of our own, in this process, that answers as a hostile or broken one does:
// every folder lists the names it is given (as folders), OPEN gets an empty handle or no
// answer at all. It is the channel an SshClientSftpBrowser talks over; the bytes go through
// the client's own SftpSession, packets and all. Everything else succeeds: every path is a
// folder, every change is done.
class HostileSftpServer final : public SftpChannel {
 public:
  enum class OpenAnswer { handle, emptyHandle, never };
  struct Script {
    QList<QByteArray> listing;
    OpenAnswer open = OpenAnswer::handle;
    // Announced in "limits@openssh.com" as the longest read and write; no limits without it.
    std::optional<quint64> limit;
    // What every file holds for reads.
    QByteArray file;
  };

  explicit HostileSftpServer(Script script);
  ~HostileSftpServer() override;

  void onSession(std::function<void(SftpSession*)> work) override;
  void close() override;
  bool isOpen() const override { return open_ && !session_->isEnded(); }
  const SftpServerInfo& info() const override { return info_; }

  // How many requests of an SFTP type came.
  int requests(quint8 type) const;
  // How many bytes each READ asked for and each WRITE carried, in order.
  const QList<quint64>& lengths(quint8 type) const { return type == sftp::READ ? readLengths_ : writeLengths_; }

 private:
  void wake();
  void turn();
  QByteArray answer(const QByteArray& packet);

  Script script_;
  QObject context_;
  std::unique_ptr<SftpSession> session_;
  SftpServerInfo info_;
  bool open_ = true;
  bool turning_ = false;
  bool listed_ = false;  // the open listing gave its names; the next read ends it
  std::map<quint8, int> seen_;
  QList<quint64> readLengths_, writeLengths_;
};

}  // namespace quorindal::test
