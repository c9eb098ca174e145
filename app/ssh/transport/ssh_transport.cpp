#include "ssh/transport/ssh_transport.h"

#include "ssh/files/sftp_browser.h"

#include <QCoroSignal>

#include <stdexcept>

namespace quorindal {

QCoro::Task<std::optional<int>> SshShell::done() {
  if (!isDone()) co_await qCoro(this, &SshShell::finished);
  co_return exitStatus();
}

QCoro::Task<std::optional<int>> SshProcess::exitCode() {
  if (!isDone()) co_await qCoro(this, &SshProcess::finished);
  co_return exitStatus();
}

QCoro::Task<std::shared_ptr<SftpBrowser>> SshTransport::openSftp() {
  throw std::logic_error("this transport has no SFTP");
  co_return std::shared_ptr<SftpBrowser>();
}

}  // namespace quorindal
