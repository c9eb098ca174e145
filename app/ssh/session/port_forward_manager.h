#pragma once

#include "core/connection_log.h"
#include "core/lifetime.h"
#include "ssh/transport/ssh_transport.h"
#include "vault/port_forward_item.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

// Opens a host's saved port forwards on each connection its session attaches, and closes
// them when the connection goes. One per session; UI loop only.
class PortForwardManager {
 public:
  PortForwardManager(QString endpointText, std::optional<QString> hostId, ConnectionLog& log);
  ~PortForwardManager();
  PortForwardManager(const PortForwardManager&) = delete;
  PortForwardManager& operator=(const PortForwardManager&) = delete;

  // Opens `forwards` in order on a newly attached connection (after closing those of the
  // previous one). A forward that fails is logged as "forward_failed"; the others still open.
  // Later, each connection through an open forward that fails is logged the same way.
  QCoro::Task<void> attach(SshTransport* connection, QList<PortForwardItemPtr> forwards);
  // Forgets the connection and closes every open forward.
  QCoro::Task<void> detach();
  // The log is going (the session's manager went): detaches, and from now on nothing opens and
  // nothing is logged, by a forward still opening or closing included.
  void end();

  // The port a forward listens on (on this computer, or on the host for a remote one).
  std::optional<int> boundPort(const QString& forwardId) const;
  int openCount() const { return int(open_.size()); }

 private:
  QCoro::Task<std::shared_ptr<ForwardHandle>> open(SshTransport& connection, const PortForwardItem& forward);
  // `reason`: why one connection through an open forward failed (none when the forward
  // itself could not be opened).
  void logFailure(const PortForwardItem& forward, const QString& reason = {});

  QString endpointText_;
  std::optional<QString> hostId_;
  ConnectionLog& log_;
  QHash<QString, std::shared_ptr<ForwardHandle>> open_;
  QPointer<SshTransport> current_;
  Lifetime life_;  // renewed by each attach and detach; ended by end
};

}  // namespace quorindal
