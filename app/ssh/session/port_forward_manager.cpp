#include "ssh/session/port_forward_manager.h"

#include "vault/vault_enums.h"

#include <utility>

namespace quorindal {

namespace {

// A forward without a bind address listens on loopback only, never on every interface.
QString bindAddressOf(const PortForwardItem& forward) {
  const QString address = forward.bindAddress().trimmed();
  return address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
}

}  // namespace

PortForwardManager::PortForwardManager(QString endpointText, std::optional<QString> hostId, ConnectionLog& log)
    : endpointText_(std::move(endpointText)), hostId_(std::move(hostId)), log_(log) {}

PortForwardManager::~PortForwardManager() = default;  // dropped handles close themselves

QCoro::Task<void> PortForwardManager::attach(SshTransport* connection, QList<PortForwardItemPtr> forwards) {
  // Nobody awaits this run: its session (and this manager) may go while a forward opens.
  const LifetimeGuard life = life_.guard();
  QCoro::Task<void> detaching = detach();
  co_await std::move(detaching);
  if (life.gone()) co_return;
  // A new attach or a detach makes this one stale.
  const LifetimeGuard run = life_.renew();
  current_ = connection;
  for (const PortForwardItemPtr& forward : forwards) {
    if (run.stale() || !current_) co_return;
    std::shared_ptr<ForwardHandle> handle;
    try {
      QCoro::Task<std::shared_ptr<ForwardHandle>> opening = open(*connection, *forward);
      handle = co_await std::move(opening);
    } catch (const std::exception&) {
      if (run.gone()) co_return;
      logFailure(*forward);
      continue;
    }
    if (!run.stale() && current_) {
      // A connection through it that cannot be made is logged too; the forward stays open.
      QObject::connect(handle.get(), &ForwardHandle::connectionFailed, handle.get(),
                       [this, life, forward](const QString& reason) {
                         if (!life.gone()) logFailure(*forward, reason);
                       });
      open_.insert(forward->id(), handle);
      continue;
    }
    // Opened for a connection that is no longer the current one, or for a manager that is gone.
    try {
      QCoro::Task<void> closing = handle->close();
      co_await std::move(closing);
    } catch (const std::exception&) {
      if (!run.gone()) logFailure(*forward);
    }
    if (run.gone()) co_return;
  }
}

QCoro::Task<std::shared_ptr<ForwardHandle>> PortForwardManager::open(SshTransport& connection,
                                                                     const PortForwardItem& forward) {
  const QString bindAddress = bindAddressOf(forward);
  const QString destination = forward.destinationAddress().value_or(QStringLiteral("127.0.0.1"));
  const int destinationPort = forward.destinationPort().value_or(forward.bindPort());
  switch (forward.kind()) {
    case PortForwardKind::local:
      co_return co_await connection.openLocalForward(bindAddress, forward.bindPort(), destination, destinationPort);
    case PortForwardKind::remote:
      co_return co_await connection.openRemoteForward(bindAddress, forward.bindPort(), destination, destinationPort);
    case PortForwardKind::dynamic: {
      QCoro::Task<std::shared_ptr<ForwardHandle>> opening =
          connection.openDynamicForward(bindAddress, forward.bindPort());
      co_return co_await std::move(opening);
    }
  }
  throw std::invalid_argument("unknown forward kind");
}

QCoro::Task<void> PortForwardManager::detach() {
  life_.renew();
  current_ = nullptr;
  const QHash<QString, std::shared_ptr<ForwardHandle>> handles = std::exchange(open_, {});
  for (const std::shared_ptr<ForwardHandle>& handle : handles) {
    try {
      co_await handle->close();
    } catch (const std::exception&) {
      // A forward that cannot be closed went with its connection.
    }
  }
}

void PortForwardManager::end() {
  life_.end();
  detach();
}

std::optional<int> PortForwardManager::boundPort(const QString& forwardId) const {
  const auto found = open_.constFind(forwardId);
  if (found == open_.constEnd()) return std::nullopt;
  return (*found)->boundPort();
}

void PortForwardManager::logFailure(const PortForwardItem& forward, const QString& reason) {
  QString detail = valueName(forward.kind()) + QLatin1Char(' ') + bindAddressOf(forward) + QLatin1Char(':') +
                   QString::number(forward.bindPort());
  if (!reason.isEmpty()) detail += QStringLiteral(": ") + reason;
  log_.add({.endpoint = endpointText_, .event = QStringLiteral("forward_failed"), .hostId = hostId_, .detail = detail});
}

}  // namespace quorindal
