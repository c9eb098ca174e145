#pragma once

// What this device remembers of its account between runs. Its text form never shows a token.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

struct AccountState {
  QString deviceId;
  std::optional<QString> email;
  bool emailVerified = false;
  std::optional<QString> accessToken;
  std::optional<QString> refreshToken;
  std::optional<QDateTime> lastSyncedAt;  // UTC
  bool sessionLost = false;

  bool hasTokens() const { return accessToken.has_value() && refreshToken.has_value(); }

  // The same state without the session (sign-out, lost session, deletion).
  AccountState withoutTokens() const {
    AccountState next = *this;
    next.accessToken.reset();
    next.refreshToken.reset();
    return next;
  }

  Json toJson() const;
  // None unless `map` is an object with a text "device_id".
  static std::optional<AccountState> fromJson(const Json& map);
  QString toString() const;

  bool operator==(const AccountState&) const = default;
};

}  // namespace quorindal
