#pragma once

#include "ssh/files/sftp/sftp_channel.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <map>
#include <memory>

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
  };

  explicit HostileSftpServer(Script script);
  ~HostileSftpServer() override;

  void onSession(std::function<void(SftpSession*)> work) override;
  void close() override;
  bool isOpen() const override { return open_ && !session_->isEnded(); }
  const SftpServerInfo& info() const override { return info_; }

  // How many requests of an SFTP type came.
  int requests(quint8 type) const;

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
};

}  // namespace quorindal::test
