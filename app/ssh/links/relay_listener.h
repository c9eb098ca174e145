#pragma once

// What the engine needs of the relay's accepting side, which lets the user's other devices open
// terminals on this computer through the account server. The implementation comes with the
// remote-access subsystem.

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

enum class RelayListenState { off, connecting, listening, totpRequired, unavailable, retrying };

class RelayListener : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual RelayListenState state() const = 0;
  // Relayed sessions spliced at the moment.
  virtual int activeSessions() const = 0;
  // Close code of the last relay WebSocket; none while none has closed.
  virtual std::optional<int> lastCloseCode() const = 0;
  // Nothing when unchanged; off closes the relay WebSocket and the relayed sessions.
  virtual QCoro::Task<void> setEnabled(bool on) = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace quorindal
