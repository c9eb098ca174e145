#pragma once

// A terminal session whose multiplexer shell is named apart from its own id (the live-session
// records carry that name). Sessions without it use their id, or a local one its session id.

#include <QString>

#include <optional>

namespace quorindal {

class PersistentSessionIdSource {
 public:
  virtual ~PersistentSessionIdSource() = default;
  // None when nothing keeps the shell.
  virtual std::optional<QString> persistentSessionId() const = 0;
};

}  // namespace quorindal
