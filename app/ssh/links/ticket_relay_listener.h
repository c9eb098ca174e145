#pragma once

#include "api/remote_relay_client.h"
#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/links/relay_listener.h"
#include "ssh/links/relay_web_socket.h"

#include <QList>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <memory>

namespace quorindal {

class RelaySplice;

// A TCP connection to this computer's SSH server on 127.0.0.1; fails after 5 s.
QCoro::Task<std::unique_ptr<QTcpSocket>> connectLocalSshd(quint16 port);

// Keeps one "listen" WebSocket open at the relay while enabled and splices every announced
// connection to the local SSH server. Failures become states and retries, never errors; every
// step carries the generation that started it and gives up once it changed.
class TicketRelayListener final : public RelayListener {
 public:
  using LocalConnector = std::function<QCoro::Task<std::unique_ptr<QTcpSocket>>(quint16 port)>;
  struct Services {
    RemoteRelayClient* tickets = nullptr;
    std::function<quint16()> sshdPort = [] { return quint16(22); };
    RelaySocketOpener open = openRelayWebSocket;
    LocalConnector connectLocal = connectLocalSshd;
    Clock* clock = &Clock::system();
  };

  static constexpr std::chrono::seconds kFirstDelay{5};
  static constexpr std::chrono::seconds kLongestDelay{300};

  explicit TicketRelayListener(Services services, QObject* parent = nullptr);
  ~TicketRelayListener() override;

  RelayListenState state() const override { return state_; }
  int activeSessions() const override { return int(splices_.size()); }
  std::optional<int> lastCloseCode() const override { return lastCloseCode_; }
  QCoro::Task<void> setEnabled(bool on) override;

  // The delay of the retry now scheduled; zero when none is.
  std::chrono::seconds retryDelay() const { return retry_ ? delay_ : std::chrono::seconds(0); }

 private:
  QCoro::Task<void> run(LifetimeGuard generation);
  QCoro::Task<void> accept(RelayTicket ticket, QString session, LifetimeGuard generation);
  void onMessage(const QString& text, const LifetimeGuard& generation);
  void onListenEnded(const LifetimeGuard& generation);
  void scheduleRetry(const LifetimeGuard& generation);
  void cancelRetry();
  void set(RelayListenState state);
  void dropListenSocket();

  Services s_;
  RelayListenState state_ = RelayListenState::off;
  bool enabled_ = false;
  std::optional<int> lastCloseCode_;
  std::unique_ptr<QWebSocket> listen_;
  RelayTicket listenTicket_;
  ScheduledCallHandle retry_;
  std::chrono::seconds delay_{0};
  QList<RelaySplice*> splices_;
  Lifetime life_;  // renewed on every switch: its generation is the listener's
};

}  // namespace quorindal
