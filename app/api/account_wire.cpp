/*
 * Turns server answers into typed pages, rows, devices and events, and supplies the number and
 * text readers that sign-in and sync use too. Damage to what the data depends on, such as a
 * missing row id or an oversized list, throws an AccountException with code "protocol" and
 * discards the whole answer. Optional details fall back to empty or default values instead. The
 * size limits are checked before a value is copied into the result.
 */
#include "api/account_wire.h"

#include "core/json.h"
#include "core/timestamp.h"

#include <cmath>

namespace quorindal {
namespace {

AccountException malformed(const char* what) {
  return AccountException(QStringLiteral("protocol"), QString::fromLatin1(what));
}

// Only a real JSON true counts; 1 or "true" reads as false. A missing "has_more" therefore means
// that no further page follows.
bool wireFlag(const Json& map, const char* key) {
  const Json* value = memberOf(map, key);
  return value && value->is_boolean() && value->get<bool>();
}

// A list member: absent or null reads as empty; anything else not a list, or too long, fails.
const Json& listOf(const Json& map, const char* key, int limit, const char* what) {
  // The function returns a reference, so the empty list needs static storage. Otherwise the result
  // points into the caller's map and must not outlive it.
  static const Json empty = Json::array();
  const Json* value = memberOf(map, key);
  if (!value || value->is_null()) return empty;
  if (!value->is_array() || int(value->size()) > limit) throw malformed(what);
  return *value;
}

// The id comes from the caller, because a "server" row nested in a push result takes the id of
// that result. A missing or negative revision fails, while a missing or non-text blob just leaves
// the row's blob at its default.
RemoteRow rowOf(const Json& item, const QString& id) {
  if (!item.is_object()) throw malformed("row is not an object");
  const Json* revision = memberOf(item, "revision");
  const std::optional<qint64> number = revision ? jsonInteger(*revision) : std::nullopt;
  if (!number || *number < 0) throw malformed("row without revision");
  RemoteRow row;
  row.id = id;
  row.revision = *number;
  row.deleted = wireFlag(item, "deleted");
  if (const Json* blob = memberOf(item, "blob"); blob && blob->is_string()) {
    const std::string& text = blob->get_ref<const std::string&>();
    if (qsizetype(text.size()) > kMaxBlobLength) throw malformed("blob too long");
    row.blob = SealedBlob::fromText(text);
  }
  return row;
}

QString requiredId(const Json& item) {
  const std::optional<QString> id = jsonText(item, "id", kMaxRowIdLength);
  if (!id || id->isEmpty()) throw malformed("row without id");
  return *id;
}

// Absent, overlong and unreadable times all give nothing, and each caller picks its own
// substitute.
std::optional<QDateTime> timeOf(const Json& map, const char* key) {
  const std::optional<QString> text = jsonText(map, key, 64);
  if (!text) return std::nullopt;
  const std::optional<Timestamp> at = Timestamp::parseIso(*text);
  if (!at) return std::nullopt;
  return at->toDateTime();
}

}  // namespace

std::optional<qint64> jsonInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15) return qint64(number);
  }
  return std::nullopt;
}

// The limit counts UTF-8 bytes, not characters, so "é" uses two. Text over the limit is treated as
// absent rather than cut, since a shortened id or token would be a different value.
std::optional<QString> jsonText(const Json& map, const char* key, qsizetype limit) {
  const Json* value = memberOf(map, key);
  if (!value || !value->is_string()) return std::nullopt;
  const std::string& text = value->get_ref<const std::string&>();
  if (qsizetype(text.size()) > limit) return std::nullopt;
  return QString::fromStdString(text);
}

// One bad row rejects the page, so the caller never receives a page with rows silently left out.
VaultPage parseVaultPage(const Json& answer) {
  VaultPage page;
  for (const Json& item : listOf(answer, "items", kMaxVaultPageItems, "too many rows")) {
    page.items.append(rowOf(item, requiredId(item)));
  }
  page.hasMore = wireFlag(answer, "has_more");
  if (const Json* revision = memberOf(answer, "vault_revision")) page.vaultRevision = jsonInteger(*revision);
  return page;
}

PushAnswer parsePushAnswer(const Json& answer) {
  PushAnswer parsed;
  for (const Json& item : listOf(answer, "results", kMaxPushResults, "too many results")) {
    PushResult result;
    result.id = requiredId(item);
    result.status = jsonText(item, "status", 64).value_or(QString());
    if (const Json* revision = memberOf(item, "revision")) result.revision = jsonInteger(*revision);
    // Present when the server sends its own version of the row along with the result. It passes
    // the same checks as a row of a vault page.
    if (const Json* server = memberOf(item, "server"); server && server->is_object()) {
      result.server = rowOf(*server, result.id);
    }
    parsed.results.append(std::move(result));
  }
  if (const Json* revision = memberOf(answer, "vault_revision")) parsed.vaultRevision = jsonInteger(*revision);
  return parsed;
}

QList<AccountDevice> parseDevices(const Json& answer, const QString& thisDeviceId) {
  QList<AccountDevice> devices;
  for (const Json& entry : listOf(answer, "devices", kMaxListedDevices, "too many devices")) {
    if (!entry.is_object()) throw malformed("device is not an object");
    AccountDevice device;
    // Numeric ids are kept as their JSON text, so 42 becomes "42" and can be compared with
    // thisDeviceId. Other types leave the id empty.
    const Json* id = memberOf(entry, "id");
    if (id && id->is_string()) {
      device.id = jsonText(entry, "id", kMaxRowIdLength).value_or(QString());
    } else if (id && id->is_number()) {
      device.id = QString::fromStdString(id->dump());
    }
    device.name = jsonText(entry, "name").value_or(QString());
    device.platform = jsonText(entry, "platform").value_or(QString());
    // A device without a usable time gets the epoch, so the field is filled for each listed
    // device.
    device.lastSeenAt = timeOf(entry, "last_seen_at").value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // The server's mark or a matching id is enough. The test for an empty id keeps a device
    // without one from matching an empty thisDeviceId.
    device.current = wireFlag(entry, "current") || (!device.id.isEmpty() && device.id == thisDeviceId);
    if (const std::optional<QString> ip = jsonText(entry, "last_ip"); ip && !ip->trimmed().isEmpty()) {
      device.lastIp = ip->trimmed();
    }
    if (const std::optional<QString> country = jsonText(entry, "last_country")) {
      const QString code = country->trimmed().toUpper();
      const auto letter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
      // Lets through just two letters A to Z after trimming and upper-casing: " de " becomes "DE",
      // while "DEU" and "D1" are dropped.
      if (code.size() == 2 && letter(code[0]) && letter(code[1])) device.lastCountry = code;
    }
    devices.append(std::move(device));
  }
  return devices;
}

AccountEventsPage parseEventsPage(const Json& answer, const QDateTime& now) {
  AccountEventsPage page;
  for (const Json& entry : listOf(answer, "events", kMaxEventsPerPage, "too many events")) {
    const Json* id = memberOf(entry, "id");
    const std::optional<qint64> number = id ? jsonInteger(*id) : std::nullopt;
    // The id is the one field an event cannot lack; unknown text and flags get defaults.
    if (!number) throw malformed("event without id");
    AccountEvent event;
    event.id = *number;
    event.event = jsonText(entry, "event", 128).value_or(QString());
    // An event without a readable time is dated to the caller's now, in UTC as the field requires.
    event.at = timeOf(entry, "at").value_or(now.toUTC());
    event.device = jsonText(entry, "device");
    event.thisDevice = wireFlag(entry, "this_device");
    event.country = jsonText(entry, "country", 64);
    event.flag = jsonText(entry, "flag", 64).value_or(QString());
    event.client = jsonText(entry, "client");
    if (const Json* count = memberOf(entry, "count")) event.count = jsonInteger(*count);
    page.events.append(std::move(event));
  }
  page.hasMore = wireFlag(answer, "has_more");
  if (const Json* last = memberOf(answer, "last_id")) page.lastId = jsonInteger(*last);
  return page;
}

}  // namespace quorindal
