#pragma once

#include "ssh/files/sftp/sftp_channel.h"

#include <QStringList>

#include <memory>

namespace quorindal::test {

// OpenSSH's sftp-server as a child process, spoken to over pipes by an SftpSession on an
// SSH I/O thread: the whole SFTP client without an SSH connection in between.
class SftpServerPipe final : public SftpChannel, public std::enable_shared_from_this<SftpServerPipe> {
 public:
  // `arguments` for sftp-server, e.g. {"-d", folder, "-P", "posix-rename"}. Waits for the
  // handshake; throws when the server does not start or answer.
  static std::shared_ptr<SftpServerPipe> open(const QStringList& arguments);
  ~SftpServerPipe() override;

  void onSession(std::function<void(SftpSession*)> work) override;
  void close() override;
  bool isOpen() const override;
  const SftpServerInfo& info() const override { return info_; }

 private:
  struct Link;
  SftpServerPipe() = default;

  std::shared_ptr<Link> link_;
  SftpServerInfo info_;
};

}  // namespace quorindal::test
