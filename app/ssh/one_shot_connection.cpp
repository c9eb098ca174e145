/*
 * Opens and closes connections that serve a single task without the user. A server key is accepted
 * only if it is already pinned for one of the target's paths; nobody is asked. Closing waits for
 * the transport to end, but only for a limited time.
 */
#include "ssh/one_shot_connection.h"

#include "ssh/host_key_check.h"

#include <QCoroSignal>

namespace quorindal {
namespace {

constexpr std::chrono::seconds kCloseLimit{3};

QCoro::Task<bool> answer(bool value) { co_return value; }

}  // namespace

QCoro::Task<std::unique_ptr<SshTransport>> connectOneShot(SshClientConnector& connector, const HostKeyStore& pins,
                                                          OneShotTarget target, SshCredentials credentials,
                                                          std::chrono::milliseconds timeout) {
  // The paths are copied but the pin store is held by reference, so it must outlive the connection
  // attempt.
  HostKeyVerifier pinnedOnly = [&pins, paths = target.accessPaths](QString keyType, QString fingerprint) {
    return answer(HostKeyCheck::pinnedMatches(pins, paths, {keyType, fingerprint}));
  };
  QCoro::Task<std::unique_ptr<SshTransport>> connecting =
      connector.connect(std::move(credentials), target.endpoint, timeout, std::move(pinnedOnly));
  co_return co_await std::move(connecting);
}

QCoro::Task<void> closeOneShot(std::unique_ptr<SshTransport> transport) {
  if (!transport) co_return;
  if (!transport->isClosed()) {
    // Runs on by itself; the transport says `ended` when it is through.
    QCoro::Task<void> closing = transport->close();
    // Closing may finish at once; `ended` would then have passed already, and waiting for it would
    // use up the whole limit.
    if (!transport->isClosed()) {
      // Gives up after three seconds, so a peer that never answers cannot hold the transport back
      // from being destroyed.
      auto ending = qCoro(transport.get(), &SshTransport::ended, kCloseLimit);
      co_await std::move(ending);
    }
  }
  transport->destroy();
}

}  // namespace quorindal
