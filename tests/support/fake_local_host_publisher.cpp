#include "support/fake_local_host_publisher.h"

namespace quorindal::test {

FakeLocalHostPublisher::FakeLocalHostPublisher(PtySpawner& spawner, LocalPrograms* programs, QString localHostId)
    : spawner_(spawner),
      commands_(programs ? *programs : ownPrograms_, spawner),
      localHostId_(std::move(localHostId)) {}

QCoro::Task<void> FakeLocalHostPublisher::refresh() {
  return refreshing_.run([this] { return refreshOnce(); });
}

QCoro::Task<void> FakeLocalHostPublisher::refreshOnce() {
  ++refreshRuns_;
  if (!spawner_.supported()) {
    publish(LocalShareInfo{});
    co_return;
  }
  auto resolving = commands_.resolve();
  co_await std::move(resolving);
  LocalShareInfo next = info_;
  next.state = next.hostId ? LocalShareState::shared : LocalShareState::notShared;
  next.multiplexer = commands_.multiplexer() ? commands_.multiplexer()->kind() : ActivePersistence::none;
  publish(next);
}

void FakeLocalHostPublisher::setPublishedHostId(std::optional<QString> hostId) {
  LocalShareInfo next = info_;
  next.hostId = std::move(hostId);
  next.state = next.hostId ? LocalShareState::shared : LocalShareState::notShared;
  publish(next);
}

void FakeLocalHostPublisher::publish(LocalShareInfo info) {
  info_ = std::move(info);
  Q_EMIT changed();
}

}  // namespace quorindal::test
