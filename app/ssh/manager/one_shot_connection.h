#pragma once

// The SSH connections that run without a terminal (commands, tunnels, ending kept sessions):
// they never ask the user about a host key and accept only one already pinned for the host.

#include "core/connection_log.h"
#include "ssh/session/host_key_store.h"
#include "ssh/transport/ssh_connector.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quorindal {

// Where a one-shot connection goes: the via path, else the last path that worked, else the
// first access path, with the host's login name. Any access path's pin covers the host.
struct OneShotTarget {
  QString hostId;
  SshEndpoint endpoint;
  QList<HostPath> accessPaths;
};

// Read when the connection starts; throws VaultException when the vault cannot give them.
using CredentialsReader = std::function<SshCredentials()>;

// Fails like the connector does; a key not pinned for the host is `hostKeyRejected`.
QCoro::Task<std::unique_ptr<SshTransport>> connectOneShot(SshClientConnector& connector, const HostKeyStore& pins,
                                                          OneShotTarget target, SshCredentials credentials,
                                                          std::chrono::milliseconds timeout);

// Writes what a one-shot connection did to the connection log, with the target's endpoint and host.
void logOneShot(ConnectionLog& log, const OneShotTarget& target, const QString& event, const QString& detail);

// Asks the connection to close and destroys it when that takes more than 3 s.
QCoro::Task<void> closeOneShot(std::unique_ptr<SshTransport> transport);

}  // namespace quorindal
