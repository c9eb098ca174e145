#pragma once

// What the application asks of the service that shares this computer with the user's other
// devices, where the engine has one: going offline before the application ends, and a presence
// beat when it comes back to the foreground.

#include <QCoroTask>

namespace quorindal {

class LocalShareActions {
 public:
  virtual ~LocalShareActions() = default;

  // Stops the presence heartbeat and publishes one last presence record marked offline.
  virtual QCoro::Task<void> goOffline() = 0;
  // When this computer is published: a presence beat at once, and the heartbeat again.
  virtual void resumePresence() = 0;
};

}  // namespace quorindal
