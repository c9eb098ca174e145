/*
 * Mirrors the relay listener's state and session count into notifiers for the screens, and
 * switches remote access on or off in the listener and the publisher. Each change signal copies
 * both values anew.
 */
#include "engine/engine_remote_access_actions.h"

#include "ssh/links/relay_listener.h"
#include "ssh/links/vault_local_host_publisher.h"

namespace quorindal {
namespace {

RemoteAccessState stateOf(RelayListenState state) {
  switch (state) {
    case RelayListenState::off:
      return RemoteAccessState::off;
    case RelayListenState::connecting:
      return RemoteAccessState::connecting;
    case RelayListenState::listening:
      return RemoteAccessState::listening;
    case RelayListenState::totpRequired:
      return RemoteAccessState::totpRequired;
    case RelayListenState::unavailable:
      return RemoteAccessState::unavailable;
    case RelayListenState::retrying:
      return RemoteAccessState::retrying;
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return RemoteAccessState::off;
}

}  // namespace

EngineRemoteAccessActions::EngineRemoteAccessActions(RelayListener& listener, VaultLocalHostPublisher& publisher)
    : listener_(listener), publisher_(publisher) {
  connect(&listener_, &RelayListener::changed, this, [this] { copyListener(); });
  // The signal reports later changes only, so the current state is copied once here.
  copyListener();
}

void EngineRemoteAccessActions::copyListener() {
  state_.set(stateOf(listener_.state()));
  activeSessions_.set(listener_.activeSessions());
}

std::optional<int> EngineRemoteAccessActions::lastCloseCode() const { return listener_.lastCloseCode(); }

QCoro::Task<void> EngineRemoteAccessActions::setEnabled(bool on) {
  // If the listener throws, the publisher is not called and its remote access setting stays as it
  // was.
  QCoro::Task<void> switching = listener_.setEnabled(on);
  co_await std::move(switching);
  QCoro::Task<void> publishing = publisher_.setRemoteAccess(on);
  co_await std::move(publishing);
}

}  // namespace quorindal
