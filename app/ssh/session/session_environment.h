#pragma once

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/network_monitor.h"
#include "core/notifier.h"
#include "ssh/session/host_key_prompt.h"
#include "ssh/session/host_key_store.h"
#include "ssh/session/live_session_store.h"
#include "ssh/transport/ssh_connector.h"
#include "vault/host_path.h"
#include "vault/port_forward_item.h"
#include "vault/snippet_item.h"
#include "vault/vault_status.h"

#include <QCoroTask>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorindal {

class ResilientSession;

// What the session manager hands every SSH session it creates; the same services for every
// session of one engine. The services are not owned; they serve a session until its manager
// goes (`ResilientSession::managerGone`), and the clock for as long as the session lives. The
// tuning values default to the engine's own; tests shorten them.
struct SessionEnvironment {
  using Ms = std::chrono::milliseconds;

  SshClientConnector* connector = nullptr;
  NetworkMonitor* network = nullptr;
  ConnectionLog* log = nullptr;
  HostKeyStore* hostKeys = nullptr;
  // Gives the decider current at the time of asking.
  std::function<HostKeyDecider()> hostKeyDecider;
  const Notifier<VaultStatus>* vaultStatus = nullptr;
  std::function<SnippetItemPtr(const QString& snippetId)> snippetById;  // null for none
  std::function<QList<PortForwardItemPtr>(const QString& hostId)> forwardsForHost;
  QRandomGenerator* random = QRandomGenerator::system();  // session ids and backoff jitter
  QString reconnectNotice = QStringLiteral(
      "[Quorindal] Reconnected in a new shell. Install tmux on this host to keep your session alive across "
      "reconnections.");
  Ms keepAliveInterval{10000};
  int keepAliveMaxMisses = 2;
  Ms probeTimeout{3000};  // a liveness probe
  Ms connectTimeout{20000};
  Ms singlePathProbeTimeout{2000};
  Ms multiPathProbeTimeout{1500};
  Ms preflightWindow{30000};
  Ms preflightStep{1500};
  Ms quickRelayDelay{300};
  Ms directStagger{250};
  // The host's current paths while the vault is unlocked and it has two or more; else none.
  std::function<std::optional<QList<HostPath>>(const QString& hostId)> accessPathsForHost;
  Ms relayProbeTimeout{2000};
  // A pause longer than this makes a connected session reconnect on resume; none never does.
  std::optional<Ms> suspendThreshold;
  Ms shellExitGrace{300};
  Ms killPollInterval{250};
  Ms killWait{3000};
  Ms heartbeatInterval{60000};
  LiveSessionStore* liveSessions = nullptr;
  // Records the connection on the vault host; `path` only for hosts with two or more paths.
  std::function<void(const QString& hostId, std::optional<HostPath> path, bool reconnection)> touchHost;
  // After every attach: the link manager re-arms the links; on a first attach the manager looks
  // for kept sessions of the host. Errors are ignored by the session.
  std::function<QCoro::Task<void>(ResilientSession& session, bool reconnection)> onAttached;
  // Revokes every link of the session.
  std::function<QCoro::Task<void>(ResilientSession& session)> revokeLinks;
  // The vault setting; true when the vault is not unlocked or the setting is absent.
  std::function<bool()> closeKeepsSession;
  // Time and timers of the session.
  Clock* clock = &Clock::system();
};

}  // namespace quorindal
