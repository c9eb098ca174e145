#pragma once

// Remote access in the demo: a switch that listens at once and never carries a connection.

#include "core/remote_access_actions.h"

namespace quorindal::demo {

class FakeRemoteAccessActions final : public RemoteAccessActions {
 public:
  const Notifier<RemoteAccessState>& state() const override { return state_; }
  const Notifier<int>& activeSessions() const override { return activeSessions_; }
  std::optional<int> lastCloseCode() const override { return std::nullopt; }
  QCoro::Task<void> setEnabled(bool on) override {
    state_.set(on ? RemoteAccessState::listening : RemoteAccessState::off);
    co_return;
  }

 private:
  Notifier<RemoteAccessState> state_{RemoteAccessState::off};
  Notifier<int> activeSessions_{0};
};

}  // namespace quorindal::demo
