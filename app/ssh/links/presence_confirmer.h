#pragma once

// Proves that the person at this device wants a terminal on another of the user's computers
// before the relay dials it; a confirmation lasts 15 minutes per device. The implementation
// comes with the remote-access subsystem.

#include <QCoroTask>
#include <QString>

namespace quorindal {

class PresenceConfirmer {
 public:
  virtual ~PresenceConfirmer() = default;

  // True when the terminal may be opened.
  virtual QCoro::Task<bool> confirmRemoteTerminal(QString deviceId, QString deviceName) = 0;
  // Starts the 15 minutes again for every remembered device.
  virtual void refresh() = 0;
  virtual void forget() = 0;
};

}  // namespace quorindal
