#pragma once

// Remote access: the user's other devices open terminals on this computer through the account
// server's relay. Where the engine can share this computer it gives one; screens switch it and
// show its state, never the relay listener itself.

#include "core/notifier.h"

#include <QCoroTask>

#include <optional>

namespace quorindal {

enum class RemoteAccessState { off, connecting, listening, totpRequired, unavailable, retrying };

class RemoteAccessActions {
 public:
  virtual ~RemoteAccessActions() = default;

  virtual const Notifier<RemoteAccessState>& state() const = 0;
  // Relayed connections being spliced now.
  virtual const Notifier<int>& activeSessions() const = 0;
  // The relay's close code of the last listen socket; none while none has closed.
  virtual std::optional<int> lastCloseCode() const = 0;
  // Switches the relay listener, then whether the published host carries the relay path.
  virtual QCoro::Task<void> setEnabled(bool on) = 0;
};

}  // namespace quorindal
