/*
 * Waits for a shell or process to finish, and gives transports a default openSftp() that refuses.
 */
#include "ssh/transport/ssh_transport.h"

#include "ssh/files/sftp_browser.h"

#include "core/signal_or_gone.h"

#include <stdexcept>

namespace quorindal {

// A shell or process destroyed while waited for has no exit status to give.
QCoro::Task<std::optional<int>> SshShell::done() {
  // An already finished shell is answered at once, since waiting for another finished signal could
  // last forever.
  if (!isDone()) {
    QCoro::Task<bool> finishing = signalOrGone(this, &SshShell::finished);
    if (!co_await std::move(finishing)) co_return std::nullopt;
  }
  co_return exitStatus();
}

QCoro::Task<std::optional<int>> SshProcess::exitCode() {
  if (!isDone()) {
    QCoro::Task<bool> finishing = signalOrGone(this, &SshProcess::finished);
    if (!co_await std::move(finishing)) co_return std::nullopt;
  }
  co_return exitStatus();
}

QCoro::Task<std::shared_ptr<SftpBrowser>> SshTransport::openSftp() {
  throw std::logic_error("this transport has no SFTP");
  // Never reached, but makes this a coroutine, so the exception surfaces at co_await.
  co_return std::shared_ptr<SftpBrowser>();
}

}  // namespace quorindal
