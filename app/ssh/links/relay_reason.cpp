/*
 * Turns the detail text of a failed relay connection into one reason code by testing prefixes from
 * special to general. Presence errors and WebSocket errors are decided by their prefix alone,
 * close texts by the number after it, and what remains by its first word. A missing detail and a
 * text without the relay prefix both end as unreachable, while an unlisted word becomes the
 * general API error.
 */
#include "ssh/links/relay_reason.h"

#include "ssh/session/link_status.h"

#include <QHash>

namespace quorindal {
namespace {

const QString kRelay = QStringLiteral("relay ");
const QString kClose = QStringLiteral("relay close ");

// The word after "relay ", up to the first ":" or white space; empty for other texts.
QString firstWord(const QString& text) {
  if (!text.startsWith(kRelay)) return {};
  const QString rest = text.mid(kRelay.size());
  // For "relay token_expired: try again" the scan stops at the colon and gives "token_expired";
  // without a colon or white space the whole rest is the word.
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != QLatin1Char(':') && !rest[end].isSpace()) ++end;
  return rest.left(end);
}

QString closeCodeReason(const QString& code) {
  static const QHash<QString, QString> byCode = {{QStringLiteral("4401"), reasons::relayTicketRefused},
                                                 {QStringLiteral("4404"), reasons::deviceNotListening},
                                                 {QStringLiteral("4408"), reasons::relayNoAnswer},
                                                 {QStringLiteral("4429"), reasons::relayTooMany}};
  // The whole remaining text must equal a key, so "4429" gives relayTooMany and "4429 x" falls
  // back to unreachable.
  return byCode.value(code, reasons::unreachable);
}

QString wordReason(const QString& word) {
  static const QHash<QString, QString> byWord = {{QStringLiteral("not_listening"), reasons::deviceNotListening},
                                                 {QStringLiteral("not_found"), reasons::deviceNotListening},
                                                 {QStringLiteral("totp_setup_required"), reasons::relayTotpRequired},
                                                 {QStringLiteral("not_confirmed"), reasons::relayNotConfirmed},
                                                 {QStringLiteral("relay_unavailable"), reasons::relayUnavailable},
                                                 {QStringLiteral("token_expired"), reasons::relaySessionExpired},
                                                 {QStringLiteral("token_reused"), reasons::relaySessionExpired},
                                                 {QStringLiteral("unauthenticated"), reasons::relaySessionExpired},
                                                 {QStringLiteral("invalid_credentials"), reasons::relaySessionExpired},
                                                 {QStringLiteral("network"), reasons::relayNetwork}};
  if (word.isEmpty()) return reasons::unreachable;
  return byWord.value(word, reasons::relayApiError);
}

}  // namespace

QString relayReason(const std::optional<QString>& detail) {
  if (!detail) return reasons::unreachable;
  const QString& text = *detail;
  // These prefixes must be tried before wordReason(), whose table lacks "presence_error", "ws" and
  // "close" and would answer relayApiError for each.
  if (text.startsWith(QStringLiteral("relay presence_error"))) return reasons::relayPresenceError;
  if (text.startsWith(QStringLiteral("relay ws "))) return reasons::relayWsError;
  if (text.startsWith(kClose)) return closeCodeReason(text.mid(kClose.size()).trimmed());
  return wordReason(firstWord(text));
}

}  // namespace quorindal
