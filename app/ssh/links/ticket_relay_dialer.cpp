/*
 * Dials a device through the relay in three awaited steps: the confirmation at this device, a
 * ticket from the account server, and the WebSocket opened with that ticket. Failures it expects
 * are turned into SshConnectException with a detail beginning with "relay ", the form
 * relayReason() reads. No ticket is asked for before the confirmation has succeeded.
 */
#include "ssh/links/ticket_relay_dialer.h"

#include "api/account_exception.h"
#include "core/error_type_name.h"
#include "core/task_within.h"
#include "core/timeout_exception.h"
#include "ssh/transport/ssh_connect_exception.h"

#include <memory>
#include <optional>

namespace quorindal {
namespace {

SshConnectException unreachable(const QString& detail) {
  return SshConnectException(SshConnectFailure::unreachable, detail);
}

// Turns the ticket request into a task without a result, which completesWithin() takes, and leaves
// the ticket in a holder it co-owns, so a request still running after the timeout has a valid
// place to write.
QCoro::Task<void> keepTicket(QCoro::Task<RelayTicket> asking, std::shared_ptr<std::optional<RelayTicket>> into) {
  *into = co_await std::move(asking);
}

}  // namespace

QCoro::Task<RelayTicket> TicketRelayDialer::ticketFor(QString deviceId, std::chrono::milliseconds timeout) {
  auto ticket = std::make_shared<std::optional<RelayTicket>>();
  QCoro::Task<RelayTicket> asking = s_.tickets->connect(deviceId);
  QCoro::Task<void> keeping = keepTicket(std::move(asking), ticket);
  QCoro::Task<bool> bounded = completesWithin(*s_.clock, std::move(keeping), timeout);
  bool inTime = false;
  try {
    inTime = co_await std::move(bounded);
  } catch (const AccountException& error) {
    // Code "token_expired" with message "log in" gives "relay token_expired: log in";
    // relayReason() reads the word up to the colon.
    QString detail = QStringLiteral("relay ") + error.code();
    if (!error.message().isEmpty()) detail += QStringLiteral(": ") + error.message();
    throw unreachable(detail);
  }
  if (!inTime) throw SshConnectException(SshConnectFailure::timeout, QStringLiteral("relay ticket timeout"));
  co_return **ticket;
}

QCoro::Task<std::unique_ptr<RelaySocket>> TicketRelayDialer::dial(QString deviceId, std::chrono::milliseconds timeout) {
  // 1. The person at this device, with no time limit: a prompt waits for them.
  const QString name = s_.deviceName ? s_.deviceName(deviceId) : deviceId;
  bool confirmed = false;
  try {
    QCoro::Task<bool> confirming = s_.presence->confirmRemoteTerminal(deviceId, name);
    confirmed = co_await std::move(confirming);
  } catch (const PresenceException& error) {
    throw unreachable(QStringLiteral("relay presence_error ") + error.text());
  }
  if (!confirmed) throw unreachable(QStringLiteral("relay not_confirmed"));

  // 2. A ticket to dial that device.
  QCoro::Task<RelayTicket> asking = ticketFor(deviceId, timeout);
  const RelayTicket ticket = co_await std::move(asking);

  // 3. The relay's socket. Its failures name the error, never the address (the ticket rides in it).
  std::unique_ptr<QWebSocket> socket;
  try {
    // The timeout applies to this step afresh: with 10 s, ticket and socket together may take
    // nearly 20 s, the prompt not counted.
    QCoro::Task<std::unique_ptr<QWebSocket>> opening = s_.open(relayUri(ticket, QStringLiteral("dial")), timeout);
    socket = co_await std::move(opening);
  } catch (const TimeoutException&) {
    throw SshConnectException(SshConnectFailure::timeout, QStringLiteral("relay ws timeout"));
  } catch (const std::exception& error) {
    QString text = QString::fromStdString(error.what());
    // The pair goes first, so that a Windows line break becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    throw unreachable(QStringLiteral("relay ws ") + errorTypeName(error) + QStringLiteral(": ") + text);
  }
  co_return std::make_unique<WebSocketSshSocket>(std::move(socket));
}

}  // namespace quorindal
