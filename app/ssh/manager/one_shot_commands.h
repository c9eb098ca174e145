#pragma once

#include "core/connection_log.h"
#include "ssh/manager/command_result.h"
#include "ssh/manager/local_tunnel.h"
#include "ssh/manager/one_shot_connection.h"

#include <QString>

#include <chrono>
#include <memory>

namespace quorindal {

// Commands and tunnels on a vault host without a terminal, each over a connection of its own.
// The caller checks the vault and finds the host; this runs from the connection on.
class OneShotCommands {
 public:
  static constexpr std::chrono::seconds kTunnelConnectTimeout{20};
  static constexpr std::chrono::seconds kExitStatusWait{5};

  // Every argument must outlive the object.
  OneShotCommands(SshClientConnector& connector, const HostKeyStore& pins, ConnectionLog& log,
                  std::chrono::milliseconds tunnelConnectTimeout = kTunnelConnectTimeout)
      : connector_(connector), pins_(pins), log_(log), tunnelConnectTimeout_(tunnelConnectTimeout) {}

  // At most 65,536 bytes of each stream are kept. Throws CommandRunException; the connection
  // is closed in every case.
  QCoro::Task<CommandResult> run(OneShotTarget target, CredentialsReader credentials, QString command,
                                 std::chrono::milliseconds connectTimeout, std::chrono::milliseconds timeout);

  // Connects within a fixed 20 s. Throws CommandRunException for a failed connection or
  // forward; errors reading the credentials pass unchanged.
  QCoro::Task<std::shared_ptr<LocalTunnel>> openTunnel(OneShotTarget target, CredentialsReader credentials,
                                                       QString destinationAddress, int destinationPort);

 private:
  SshClientConnector& connector_;
  const HostKeyStore& pins_;
  ConnectionLog& log_;
  std::chrono::milliseconds tunnelConnectTimeout_;
};

}  // namespace quorindal
