#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace quorindal {

// One terminal session that was open, kept so it can be offered again after a restart.
struct RememberedSession {
  QString id;                   // "rs-" + milliseconds since 1970 + "-" + a counter
  std::optional<QString> host;  // the vault host of an SSH session; none for a local terminal
  bool local = false;
  std::optional<QString> name;           // the user's name for the session
  QString title;                         // the session's title when last seen
  std::optional<QString> session;        // the persistent session id to attach to again
  std::optional<QString> liveSessionId;  // the open session it stands for now; never stored

  // {"id", "host"?, "local": true?, "name"?, "title", "session"?}
  Json toJson() const;
  // None for an element to skip (not an object, or without a non-empty text "id"). Throws
  // std::invalid_argument when "host", "name" or "session" holds something other than a text:
  // such a list was not written by us and is ignored as a whole.
  static std::optional<RememberedSession> fromJson(const Json& json);

  bool operator==(const RememberedSession&) const = default;
};

}  // namespace quorindal
