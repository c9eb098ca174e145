#pragma once

#include "ssh/links/local_share_info.h"
#include "ssh/local/local_multiplexer.h"
#include "ssh/session/remote_session_info.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quorindal {

// The service that shares this computer with the user's other devices, as the session engine
// sees it: whether local terminals exist, the local multiplexer that keeps them alive, the host
// id under which this computer is published, and the local session commands. `changed` fires
// after every new `info`.
class LocalHostPublisher : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The pseudo-terminal spawner's `supported`.
  virtual bool supported() const = 0;
  // One refresh run: re-detects the multiplexer (once per process) and publishes this
  // computer while the vault is unlocked. A call while a run is under way joins that run.
  virtual QCoro::Task<void> refresh() = 0;
  virtual LocalShareInfo info() const = 0;

  // The multiplexer found, or none; `multiplexerResolved` is set when the first search starts.
  virtual std::optional<LocalMultiplexer> localMultiplexer() const = 0;
  virtual bool multiplexerResolved() const = 0;

  // The UUID v5 of "local-host/<host name>/<user name>": this computer's vault host id.
  virtual QString localHostId() const = 0;
  // The host id of the current info, none while this computer is not published.
  std::optional<QString> publishedHostId() const { return info().hostId; }

  // Through the local multiplexer; false or empty without one.
  virtual QCoro::Task<bool> killLocalSession(QString sessionId) = 0;
  virtual QCoro::Task<bool> hasOtherLocalClients(QString sessionId) = 0;
  virtual QCoro::Task<QList<RemoteSessionInfo>> listLocalSessions() = 0;

 Q_SIGNALS:
  void changed();
};

}  // namespace quorindal
