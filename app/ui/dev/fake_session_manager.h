#pragma once

// The demo's session registry: every session is a scripted fake terminal. It opens saved hosts,
// typed addresses, other devices' sessions and this computer; asks the application's host-key
// decider about unknown and changed keys; answers one-shot commands and tunnels with canned
// results; records kept sessions; and simulates a reconnection after a network change.

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/manager/session_manager.h"
#include "ui/dev/fake_terminal_session.h"
#include "vault/host_item.h"

#include <QHash>

namespace quorindal {
class ConnectionLog;
}

namespace quorindal::demo {

class FakeVaultRepository;

class FakeSessionManager final : public SessionManager {
 public:
  // `localTerminal`: none or true lets this computer's terminal open.
  FakeSessionManager(FakeVaultRepository& vault, ConnectionLog& log, std::optional<bool> localTerminal);
  ~FakeSessionManager() override;

  const Notifier<TerminalSessions>& sessions() const override { return sessions_; }
  QCoro::Task<TerminalSessionPtr> openHost(QString hostId, std::optional<HostPath> viaPath = std::nullopt) override;
  QCoro::Task<TerminalSessionPtr> openDirect(QString address, int port, QString username) override;
  QCoro::Task<TerminalSessionPtr> openLiveSession(QString liveSessionId) override;
  QCoro::Task<TerminalSessionPtr> reattachHost(QString hostId, QString sessionId) override;
  QCoro::Task<std::shared_ptr<LocalTerminalSession>> openLocalTerminal(
      std::optional<QString> sessionId = std::nullopt) override;
  bool localTerminalSupported() const override { return localTerminal_.value_or(true); }
  void setHostKeyDecider(HostKeyDecider decider) override { decider_ = std::move(decider); }
  QCoro::Task<CommandResult> runCommand(QString hostId, QString command, std::chrono::milliseconds timeout) override;
  QCoro::Task<std::shared_ptr<LocalTunnel>> openTunnel(QString hostId, QString destinationAddress,
                                                       int destinationPort) override;
  QCoro::Task<KeptTerminateOutcome> terminateKeptSession(QString liveSessionId) override;
  void onAppPaused() override {}
  void onAppResumed() override { onNetworkChanged(); }
  void onNetworkChanged() override;
  QCoro::Task<void> closeAll() override;
  bool closingAll() const override { return closingAll_; }

  // The multiplexer local terminals take (this computer's sharing); screen without one.
  void setLocalMultiplexer(std::function<ActivePersistence()> multiplexer) {
    localMultiplexer_ = std::move(multiplexer);
  }
  // Revokes a closing session's links, when the demo has a linker.
  void setLinkRevoker(std::function<QCoro::Task<void>(TerminalSession&)> revoker) { revoker_ = std::move(revoker); }

 private:
  using FakeSessionPtr = std::shared_ptr<FakeTerminalSession>;

  QString nextId() { return QStringLiteral("fs-%1").arg(++counter_); }
  QString userOf(const HostItem& host) const;
  FakeSessionCallbacks callbacks(bool hostSession);
  FakeSessionPtr createFor(const HostItem& host, const QString& user, std::optional<ActivePersistence> persistence,
                           std::optional<HostPath> requested);
  void append(const TerminalSessionPtr& session);
  void removeClosed(TerminalSession& session);
  QCoro::Task<void> recordKept(TerminalSession& session);
  void followOrigins();

  FakeVaultRepository& vault_;
  ConnectionLog& log_;
  std::optional<bool> localTerminal_;
  HostKeyDecider decider_;
  std::function<ActivePersistence()> localMultiplexer_;
  std::function<QCoro::Task<void>(TerminalSession&)> revoker_;
  Notifier<TerminalSessions> sessions_;
  QHash<QString, QString> liveOrigins_;  // session id → live-session record id
  int counter_ = 0;
  bool closingAll_ = false;
  Lifetime life_;
};

}  // namespace quorindal::demo
