/*
 * Holds a control connection to the relay and joins each session announced on it to a new TCP
 * connection to the local SSH server. Control starts in setEnabled, which opens a new generation;
 * run gets a ticket and opens the listen socket, onMessage passes sessions to accept, and
 * onListenEnded leads back to run, at once or through scheduleRetry. Coroutines and handlers carry
 * the generation as a guard on life_ and test it when they resume. A stale guard means that the
 * listener was switched or destroyed meanwhile, a gone one that its members may no longer be
 * touched.
 */
#include "ssh/links/ticket_relay_listener.h"

#include "api/account_exception.h"
#include "core/json.h"
#include "core/signal_or_gone.h"
#include "core/task_within.h"
#include "ssh/links/relay_splice.h"

#include <QCoroAbstractSocket>
#include <QHostAddress>

namespace quorindal {

using namespace std::chrono_literals;

namespace {

constexpr auto kListenOpenTimeout = 15s;
constexpr auto kAcceptOpenTimeout = 10s;
constexpr auto kLocalConnectTimeout = 5s;
constexpr auto kCloseWait = 2s;
// Compared with QString::size(), so the limit is 65536 UTF-16 units.
constexpr int kMaxMessageBytes = 64 * 1024;

// The session id of an {"type": "incoming", "session": "<id>"} text; none for anything else.
std::optional<QString> incomingSession(const QString& text) {
  if (text.size() > kMaxMessageBytes) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value instead of a throw into the signal
  // handler.
  const Json message = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  const Json* type = memberOf(message, "type");
  const Json* session = memberOf(message, "session");
  if (!type || !type->is_string() || type->get<std::string>() != "incoming") return std::nullopt;
  if (!session || !session->is_string()) return std::nullopt;
  return QString::fromStdString(session->get<std::string>());
}

// Owns the socket, so it stays alive in the coroutine frame until the close is done or kCloseWait
// has passed.
QCoro::Task<void> closeAndWait(std::unique_ptr<QWebSocket> socket) {
  if (socket->state() == QAbstractSocket::UnconnectedState) co_return;
  QWebSocket* raw = socket.get();
  // The wait is set up before close(), or a disconnected signal emitted during that call would be
  // missed.
  QCoro::Task<bool> closing = signalOrGone(raw, &QWebSocket::disconnected);
  raw->close(QWebSocketProtocol::CloseCodeNormal);
  auto waiting = [](QCoro::Task<bool> task) -> QCoro::Task<void> { co_await std::move(task); };
  QCoro::Task<void> bounded = waiting(std::move(closing));
  QCoro::Task<bool> within = completesWithin(Clock::system(), std::move(bounded), kCloseWait);
  co_await std::move(within);
  // Ends the connection by force if the peer did not complete the close in time.
  socket->abort();
}

QCoro::Task<void> stopQuietly(RemoteRelayClient* tickets) {
  try {
    QCoro::Task<void> stopping = tickets->stopListening();
    co_await std::move(stopping);
  } catch (...) {
    // The server forgets a listener whose socket went anyway.
  }
}

}  // namespace

QCoro::Task<std::unique_ptr<QTcpSocket>> connectLocalSshd(quint16 port) {
  auto socket = std::make_unique<QTcpSocket>();
  QCoro::Task<bool> connecting =
      qCoro(socket.get())
          .connectToHost(QHostAddress(QHostAddress::LocalHost), port, QIODevice::ReadWrite, kLocalConnectTimeout);
  // A refusal and a timeout both arrive here as false; the exception ends up in the catch-all of
  // accept.
  if (!co_await std::move(connecting)) {
    socket->abort();
    throw std::runtime_error("the local SSH server did not answer");
  }
  co_return socket;
}

TicketRelayListener::TicketRelayListener(Services services, QObject* parent)
    : RelayListener(parent), s_(std::move(services)) {}

TicketRelayListener::~TicketRelayListener() {
  // Ended first, so that coroutines still waiting and signals raised by the abort below find their
  // guard stale.
  life_.end();
  cancelRetry();
  if (listen_) listen_->abort();
  for (RelaySplice* splice : splices_) splice->disconnect(this);
}

// Emits only on a real change of state; changes in the number of sessions are announced by accept
// itself.
void TicketRelayListener::set(RelayListenState state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT changed();
}

void TicketRelayListener::cancelRetry() {
  if (retry_) retry_->cancel();
  // retryDelay() takes a set handle to mean that a retry is pending.
  retry_.reset();
}

QCoro::Task<void> TicketRelayListener::setEnabled(bool on) {
  if (on == enabled_) co_return;
  enabled_ = on;
  // Makes the guards of the previous switch stale, so a run still waiting from then cannot install
  // its socket.
  const LifetimeGuard generation = life_.renew();
  cancelRetry();
  delay_ = 0s;
  if (on) {
    // Not awaited: switching on returns before the listen socket is open.
    run(generation);
    co_return;
  }
  // Iterates over a copy, because a closing splice may emit finished, whose handler removes it
  // from splices_.
  for (RelaySplice* splice : QList<RelaySplice*>(splices_)) splice->close();
  if (listen_) {
    listen_->disconnect(this);
    QCoro::Task<void> closing = closeAndWait(std::move(listen_));
    co_await std::move(closing);
    // Switched on again during the wait: the newer run owns the state now, and stopping the
    // tickets would work against it.
    if (generation.stale()) co_return;
  }
  set(RelayListenState::off);
  QCoro::Task<void> stopping = stopQuietly(s_.tickets);
  co_await std::move(stopping);
}

QCoro::Task<void> TicketRelayListener::run(LifetimeGuard generation) {
  if (generation.stale() || !enabled_) co_return;
  set(RelayListenState::connecting);

  // A listen ticket.
  RelayTicket ticket;
  try {
    QCoro::Task<RelayTicket> asking = s_.tickets->listen();
    ticket = co_await std::move(asking);
  } catch (const AccountException& error) {
    if (generation.stale()) co_return;
    // No retry is scheduled here, so this state lasts until the listener is switched off and on
    // again.
    if (error.code() == QLatin1String("totp_setup_required")) {
      set(RelayListenState::totpRequired);
      co_return;
    }
    set(error.code() == QLatin1String("relay_unavailable") ? RelayListenState::unavailable
                                                           : RelayListenState::retrying);
    scheduleRetry(generation);
    co_return;
  } catch (...) {
    if (generation.stale()) co_return;
    set(RelayListenState::retrying);
    scheduleRetry(generation);
    co_return;
  }
  if (generation.stale()) co_return;

  // The listen socket.
  std::unique_ptr<QWebSocket> socket;
  try {
    QCoro::Task<std::unique_ptr<QWebSocket>> opening =
        s_.open(relayUri(ticket, QStringLiteral("listen")), kListenOpenTimeout);
    socket = co_await std::move(opening);
  } catch (...) {
    if (generation.stale()) co_return;
    set(RelayListenState::retrying);
    scheduleRetry(generation);
    co_return;
  }
  if (generation.stale()) {
    // While the listener exists the relay gets a normal close; the unique_ptr destroys the socket
    // in either case.
    if (!generation.gone()) socket->close(QWebSocketProtocol::CloseCodeNormal);
    co_return;
  }
  listen_ = std::move(socket);
  // Kept because accept opens the session sockets with the same ticket.
  listenTicket_ = ticket;
  delay_ = 0s;
  lastCloseCode_.reset();
  connect(listen_.get(), &QWebSocket::textMessageReceived, this,
          [this, generation](const QString& text) { onMessage(text, generation); });
  connect(listen_.get(), &QWebSocket::disconnected, this, [this, generation] { onListenEnded(generation); });
  set(RelayListenState::listening);
  // The socket may have dropped before the handlers were connected; that signal will not come
  // again, so the end is handled by hand.
  if (listen_->state() != QAbstractSocket::ConnectedState) onListenEnded(generation);
}

void TicketRelayListener::onMessage(const QString& text, const LifetimeGuard& generation) {
  if (generation.stale()) return;
  if (const std::optional<QString> session = incomingSession(text)) accept(listenTicket_, *session, generation);
}

void TicketRelayListener::dropListenSocket() {
  if (!listen_) return;
  listen_->disconnect(this);
  listen_.release()->deleteLater();  // we may be inside one of its signals
}

void TicketRelayListener::onListenEnded(const LifetimeGuard& generation) {
  // A null listen_ means that the end of this socket was already handled, so a second report does
  // nothing.
  if (generation.stale() || !listen_) return;
  const int code = listen_->closeCode();
  // Codes 1005 and 1006 are never sent by a peer; they stand for a missing code, so none is kept.
  lastCloseCode_ = (code == QWebSocketProtocol::CloseCodeMissingStatusCode ||
                    code == QWebSocketProtocol::CloseCodeAbnormalDisconnection)
                       ? std::nullopt
                       : std::optional<int>(code);
  dropListenSocket();
  if (lastCloseCode_ == 4409 || lastCloseCode_ == 4410) {
    run(generation);  // the relay asks for a fresh registration: no wait
    return;
  }
  set(RelayListenState::retrying);
  scheduleRetry(generation);
}

void TicketRelayListener::scheduleRetry(const LifetimeGuard& generation) {
  // The waits double up to the limit: 5, 10, 20, 40, 80, 160, then 300 s, as 320 is cut. A
  // successful open sets delay_ back to zero.
  delay_ = delay_ == 0s ? std::chrono::seconds(kFirstDelay) : std::min(delay_ * 2, std::chrono::seconds(kLongestDelay));
  cancelRetry();
  retry_ = s_.clock->schedule(delay_, [this, generation] {
    if (generation.stale()) return;
    retry_.reset();
    run(generation);
  });
}

// Parameters are taken by value because the coroutine outlives the message signal. The local
// server is reached first, so no relay socket is opened for a session it cannot take.
QCoro::Task<void> TicketRelayListener::accept(RelayTicket ticket, QString session, LifetimeGuard generation) {
  std::unique_ptr<QTcpSocket> local;
  std::unique_ptr<QWebSocket> socket;
  try {
    QCoro::Task<std::unique_ptr<QTcpSocket>> connecting = s_.connectLocal(s_.sshdPort());
    local = co_await std::move(connecting);
    // The next lines read s_, so only destruction matters here; a mere switch is caught before the
    // splice is made.
    if (generation.gone()) co_return;
    QCoro::Task<std::unique_ptr<QWebSocket>> opening =
        s_.open(relayUri(ticket, QStringLiteral("accept"), session), kAcceptOpenTimeout);
    socket = co_await std::move(opening);
  } catch (...) {
    // Dropped: the relay notices that the connection was never accepted.
    co_return;
  }
  if (generation.stale()) {
    local->abort();
    socket->abort();
    co_return;
  }
  auto* splice = new RelaySplice(std::move(socket), std::move(local), this);
  splices_.append(splice);
  connect(splice, &RelaySplice::finished, this, [this, splice] {
    splices_.removeAll(splice);
    // Deferred, because this handler runs inside a signal of the splice.
    splice->deleteLater();
    Q_EMIT changed();
  });
  Q_EMIT changed();
  // The splice may have closed before the handler was connected; emitting finished here runs the
  // same cleanup.
  if (splice->isClosed()) Q_EMIT splice->finished();
}

}  // namespace quorindal
