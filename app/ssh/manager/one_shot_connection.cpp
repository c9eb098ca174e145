/*
 * Opens, logs and closes the connections that KeptSessions and OneShotCommands use for a single
 * task. Both call connectOneShot first and then own the transport it returns.
 */
#include "ssh/manager/one_shot_connection.h"

#include "core/ignoring_failure.h"
#include "core/task_within.h"
#include "ssh/session/host_key_check.h"

namespace quorindal {
namespace {

constexpr std::chrono::seconds kCloseLimit{3};

// Wraps a ready value as a task, the form the verifier has to return.
QCoro::Task<bool> answer(bool value) { co_return value; }

}  // namespace

QCoro::Task<std::unique_ptr<SshTransport>> connectOneShot(SshClientConnector& connector, const HostKeyStore& pins,
                                                          OneShotTarget target, SshCredentials credentials,
                                                          std::chrono::milliseconds timeout) {
  // Decides from the stored pins alone and asks nobody, so a host without a matching pin is
  // refused. The paths are copied into the verifier, while `pins` is held by reference and must
  // outlive the connection attempt.
  HostKeyVerifier pinnedOnly = [&pins, paths = target.accessPaths](QString keyType, QString fingerprint) {
    return answer(HostKeyCheck::pinnedMatches(pins, paths, {keyType, fingerprint}));
  };
  QCoro::Task<std::unique_ptr<SshTransport>> connecting =
      connector.connect(std::move(credentials), target.endpoint, timeout, std::move(pinnedOnly));
  co_return co_await std::move(connecting);
}

void logOneShot(ConnectionLog& log, const OneShotTarget& target, const QString& event, const QString& detail) {
  log.add({.endpoint = target.endpoint.toString(), .event = event, .hostId = target.hostId, .detail = detail});
}

QCoro::Task<void> closeOneShot(std::unique_ptr<SshTransport> transport) {
  if (!transport) co_return;
  // Bounds the orderly close to three seconds, so a host that stopped answering cannot hold up the
  // caller.
  QCoro::Task<bool> closing = completesWithin(Clock::system(), ignoringFailure(transport->close()), kCloseLimit);
  co_await std::move(closing);
  transport->destroy();  // nothing when the close went through
}

}  // namespace quorindal
