#pragma once

// The account's devices and security events as the server lists them.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// One device of the account, as the server lists it.
struct AccountDevice {
  QString id;
  std::optional<QString> name;
  std::optional<QString> platform;
  std::optional<QDateTime> lastSeenAt;
  bool current = false;
  std::optional<QString> lastIp;
  std::optional<QString> lastCountry;

  bool operator==(const AccountDevice&) const = default;
};

// One security event of the account, as the server logs it.
struct AccountEvent {
  qint64 id = 0;
  QString event;
  QDateTime at;  // UTC
  std::optional<QString> device;
  bool thisDevice = false;
  std::optional<QString> country;
  QString flag;  // the country's flag symbol; empty when none
  std::optional<QString> client;
  std::optional<qint64> count;

  bool operator==(const AccountEvent&) const = default;
};

struct AccountEventsPage {
  QList<AccountEvent> events;  // oldest first
  bool hasMore = false;
  std::optional<qint64> lastId;
};

}  // namespace quorindal
