#pragma once

// The registry of every open terminal of the process, as screens and other services see it.

#include "core/notifier.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/command_result.h"
#include "ssh/manager/kept_terminate_outcome.h"
#include "ssh/manager/local_tunnel.h"
#include "ssh/session/host_key_prompt.h"
#include "ssh/session/terminal_session.h"
#include "vault/host_path.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal {

using TerminalSessionPtr = std::shared_ptr<TerminalSession>;
using TerminalSessions = QList<TerminalSessionPtr>;

class SessionManager {
 public:
  virtual ~SessionManager() = default;

  // Open sessions in opening order; a new list on every change. A session leaves it when its
  // link reaches the closed state.
  virtual const Notifier<TerminalSessions>& sessions() const = 0;

  // An SSH session to a vault host; it connects in the background. Throws VaultException
  // "locked" for a missing host while the vault is locked, InvalidArgumentError "hostId"
  // "unknown host" while it is unlocked, VaultException "corrupted" for a host without a login
  // name. A second call for the same host opens a second, independent session.
  virtual QCoro::Task<TerminalSessionPtr> openHost(QString hostId, std::optional<HostPath> viaPath = std::nullopt) = 0;
  // An SSH session to an address the user typed.
  virtual QCoro::Task<TerminalSessionPtr> openDirect(QString address, int port, QString username) = 0;
  // Takes over a session another device has open or one kept on its host; a session of it
  // already open here is returned as it is.
  virtual QCoro::Task<TerminalSessionPtr> openLiveSession(QString liveSessionId) = 0;
  // Attaches again to the session `sessionId` an earlier run left in tmux or screen on a vault
  // host, whatever the vault's records say of it (a run ended by a signal leaves its record
  // attached, and the next start deletes it); made anew under that id when it ended. A session
  // of it already open here is returned as it is. Throws as openHost, and InvalidArgumentError
  // "sessionId" for an id that is not a session id.
  virtual QCoro::Task<TerminalSessionPtr> reattachHost(QString hostId, QString sessionId) = 0;
  // A shell on this computer; throws UnsupportedOperation without pseudo-terminals.
  virtual QCoro::Task<std::shared_ptr<LocalTerminalSession>> openLocalTerminal(
      std::optional<QString> sessionId = std::nullopt) = 0;
  virtual bool localTerminalSupported() const = 0;

  // Asked by every session, open ones included, when a host key is new or changed. Until the
  // screens install theirs, every such key is refused.
  virtual void setHostKeyDecider(HostKeyDecider decider) = 0;

  // One command on a host whose key is pinned, over a connection of its own.
  virtual QCoro::Task<CommandResult> runCommand(QString hostId, QString command, std::chrono::milliseconds timeout) = 0;
  virtual QCoro::Task<std::shared_ptr<LocalTunnel>> openTunnel(QString hostId, QString destinationAddress,
                                                               int destinationPort) = 0;
  // Ends a kept (or live) session wherever it runs.
  virtual QCoro::Task<KeptTerminateOutcome> terminateKeptSession(QString liveSessionId) = 0;

  virtual void onAppPaused() = 0;
  virtual void onAppResumed() = 0;
  virtual void onNetworkChanged() = 0;

  // Closes every open session, one after the other in list order.
  virtual QCoro::Task<void> closeAll() = 0;
  // True while closeAll runs.
  virtual bool closingAll() const = 0;
};

}  // namespace quorindal
