#pragma once

#include "core/single_flight.h"
#include "ssh/links/local_host_publisher.h"
#include "ssh/local/local_multiplexer_commands.h"
#include "ssh/local/system_local_programs.h"

namespace quorindal::test {

// A local-share publisher over this computer's real multiplexer: it finds tmux or screen the
// way the real one does and runs the real local session commands, but publishes nothing to
// the vault; the test says which host id is published. Pair it with a PrivateMultiplexer.
class FakeLocalHostPublisher : public LocalHostPublisher {
  Q_OBJECT
 public:
  // `programs`: how tmux and screen are found and run; this computer's own by default.
  explicit FakeLocalHostPublisher(PtySpawner& spawner, LocalPrograms* programs = nullptr,
                                  QString localHostId = QStringLiteral("9b3f6c1e-4d2a-5e8b-9c7d-0a1b2c3d4e5f"));

  bool supported() const override { return spawner_.supported(); }
  QCoro::Task<void> refresh() override;
  LocalShareInfo info() const override { return info_; }
  std::optional<LocalMultiplexer> localMultiplexer() const override { return commands_.multiplexer(); }
  bool multiplexerResolved() const override { return commands_.resolved(); }
  QString localHostId() const override { return localHostId_; }
  QCoro::Task<bool> killLocalSession(QString sessionId) override { return commands_.kill(std::move(sessionId)); }
  QCoro::Task<bool> hasOtherLocalClients(QString sessionId) override {
    return commands_.hasOtherClients(std::move(sessionId));
  }
  QCoro::Task<QList<RemoteSessionInfo>> listLocalSessions() override { return commands_.list(); }

  // Publishes (a host id) or withdraws (none) this computer, and notifies.
  void setPublishedHostId(std::optional<QString> hostId);
  int refreshRuns() const { return refreshRuns_; }

 private:
  QCoro::Task<void> refreshOnce();
  void publish(LocalShareInfo info);

  PtySpawner& spawner_;
  SystemLocalPrograms ownPrograms_;
  LocalMultiplexerCommands commands_;
  QString localHostId_;
  LocalShareInfo info_;
  SingleFlight refreshing_;
  int refreshRuns_ = 0;
};

}  // namespace quorindal::test
