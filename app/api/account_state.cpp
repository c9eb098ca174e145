/*
 * Converts the remembered account state to JSON and back, plus a short text for logs. Reading is
 * lenient: a field that is missing or has the wrong type becomes empty or false, and just a
 * missing device id rejects the whole state. Both tokens are written as plain text values, so
 * protecting the stored form is up to the caller.
 */
#include "api/account_state.h"

#include "core/timestamp.h"

namespace quorindal {
namespace {

Json stateTextOrNull(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); }

std::optional<QString> stateTextOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

bool stateFlag(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Json AccountState::toJson() const {
  Json map = Json::object();
  map["device_id"] = deviceId.toStdString();
  map["email"] = stateTextOrNull(email);
  map["email_verified"] = emailVerified;
  map["access_token"] = stateTextOrNull(accessToken);
  map["refresh_token"] = stateTextOrNull(refreshToken);
  map["last_synced_at"] =
      lastSyncedAt ? Json(Timestamp::fromDateTime(*lastSyncedAt).toIso().toStdString()) : Json(nullptr);
  // Written just when true; fromJson reads the missing key as false, so both cases survive a round
  // trip.
  if (sessionLost) map["session_lost"] = true;
  return map;
}

std::optional<AccountState> AccountState::fromJson(const Json& map) {
  if (!map.is_object()) return std::nullopt;
  const std::optional<QString> device = stateTextOf(map, "device_id");
  if (!device) return std::nullopt;
  AccountState state;
  state.deviceId = *device;
  state.email = stateTextOf(map, "email");
  state.emailVerified = stateFlag(map, "email_verified");
  state.accessToken = stateTextOf(map, "access_token");
  state.refreshToken = stateTextOf(map, "refresh_token");
  if (const std::optional<QString> synced = stateTextOf(map, "last_synced_at")) {
    // An unreadable time is dropped alone, leaving e-mail and tokens usable.
    if (const std::optional<Timestamp> at = Timestamp::parseIso(*synced)) state.lastSyncedAt = at->toDateTime();
  }
  state.sessionLost = stateFlag(map, "session_lost");
  return state;
}

// Shows whether both tokens exist, not their values; one token alone reads as false.
QString AccountState::toString() const {
  return QStringLiteral("AccountState(") + email.value_or(QStringLiteral("null")) + QStringLiteral(", verified=") +
         (emailVerified ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", tokens=") +
         (hasTokens() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")");
}

}  // namespace quorindal
