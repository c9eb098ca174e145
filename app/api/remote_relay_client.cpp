/*
 * Asks the account server for relay tickets and reads them into RelayTicket. connect and listen
 * differ only in path and body: both wait for the answer, then pass it with the current time to
 * relayTicketOf. stopListening ignores the answer's content, though a failed call still reaches
 * its caller.
 */
#include "api/remote_relay_client.h"

#include "api/api_client.h"

namespace quorindal {
namespace {

constexpr int kDefaultLifeSeconds = 30;

// A value the server sent as text or as a number, as text; anything else is empty.
QString ticketTextOf(const Json* value) {
  if (!value) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  // The number 17 becomes "17"; null, booleans, arrays and objects fall through to empty text.
  if (value->is_number()) return QString::fromStdString(value->dump());
  return {};
}

}  // namespace

QString toString(const RelayTicket& ticket) {
  return QStringLiteral("RelayTicket(url: ") + ticket.url + QStringLiteral(", expiresAt: ") +
         ticket.expiresAt.toString(Qt::ISODateWithMs) + QStringLiteral(", ticket: redacted)");
}

// Does not reject an incomplete answer: a missing ticket or url comes back as empty text.
RelayTicket relayTicketOf(const Json& answer, const QDateTime& now) {
  RelayTicket ticket;
  ticket.ticket = ticketTextOf(memberOf(answer, "ticket"));
  ticket.url = ticketTextOf(memberOf(answer, "url"));
  const Json* expires = memberOf(answer, "expires_at");
  if (expires && expires->is_string())
    ticket.expiresAt = QDateTime::fromString(QString::fromStdString(expires->get<std::string>()), Qt::ISODateWithMs);
  // Also covers an expires_at sent as a number, since only text is parsed above. With now at
  // 10:00:00 the ticket expires at 10:00:30.
  if (!ticket.expiresAt.isValid()) ticket.expiresAt = now.toLocalTime().addSecs(kDefaultLifeSeconds);
  return ticket;
}

QCoro::Task<RelayTicket> ApiRemoteRelayClient::connect(QString deviceId) {
  QCoro::Task<Json> asking =
      api_.post(QStringLiteral("/relay/connect"), Json{{"device_id", deviceId.toStdString()}}, /*auth=*/true);
  const Json answer = co_await std::move(asking);
  co_return relayTicketOf(answer, clock_.now());
}

QCoro::Task<RelayTicket> ApiRemoteRelayClient::listen() {
  QCoro::Task<Json> asking = api_.post(QStringLiteral("/relay/listen"), Json::object(), /*auth=*/true);
  const Json answer = co_await std::move(asking);
  co_return relayTicketOf(answer, clock_.now());
}

QCoro::Task<void> ApiRemoteRelayClient::stopListening() {
  QCoro::Task<Json> asking = api_.del(QStringLiteral("/relay/listen"));
  co_await std::move(asking);
}

}  // namespace quorindal
