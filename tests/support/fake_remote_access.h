#pragma once

// Remote access whose state the test sets and whose switching it records ("on", "off"); a
// switch can be made to fail.

#include "core/remote_access_actions.h"

#include <QStringList>

#include <stdexcept>

namespace quorindal::test {

class FakeRemoteAccess : public RemoteAccessActions {
 public:
  const Notifier<RemoteAccessState>& state() const override { return state_; }
  const Notifier<int>& activeSessions() const override { return sessions_; }
  std::optional<int> lastCloseCode() const override { return closeCode; }
  QCoro::Task<void> setEnabled(bool on) override {
    calls << (on ? QStringLiteral("on") : QStringLiteral("off"));
    if (failSwitch) throw std::runtime_error("relay gone");
    co_return;
  }

  void setState(RemoteAccessState state) { state_.set(state); }
  void setSessions(int count) { sessions_.set(count); }

  QStringList calls;
  std::optional<int> closeCode;
  bool failSwitch = false;

 private:
  Notifier<RemoteAccessState> state_{RemoteAccessState::off};
  Notifier<int> sessions_{0};
};

}  // namespace quorindal::test
