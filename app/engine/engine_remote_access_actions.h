#pragma once

#include "core/remote_access_actions.h"

#include <QObject>

namespace quorindal {

class RelayListener;
class VaultLocalHostPublisher;

// Remote access over the relay listener and the publisher: the listener's state copied into
// the observables; switching waits for the listener, then for the published host's relay path.
class EngineRemoteAccessActions final : public QObject, public RemoteAccessActions {
  Q_OBJECT
 public:
  EngineRemoteAccessActions(RelayListener& listener, VaultLocalHostPublisher& publisher);

  const Notifier<RemoteAccessState>& state() const override { return state_; }
  const Notifier<int>& activeSessions() const override { return activeSessions_; }
  std::optional<int> lastCloseCode() const override;
  QCoro::Task<void> setEnabled(bool on) override;

 private:
  void copyListener();

  RelayListener& listener_;
  VaultLocalHostPublisher& publisher_;
  Notifier<RemoteAccessState> state_{RemoteAccessState::off};
  Notifier<int> activeSessions_{0};
};

}  // namespace quorindal
