/*
 * Combines a working emulator with a link that is plain data set by the test. Status setters,
 * terminate() and close() emit linkChanged, so listening widgets react as they would to a real
 * link, while the requests made of the session are logged by name in calls. Other values are
 * public fields read directly by the getters, and assigning to one sends no signal.
 */
#pragma once

// Sessions with a real terminal model, for the shell's tests.

#include "ssh/terminal/terminal_emulator.h"
#include "support/run_task.h"
#include "ui/app/fake_terminal_session.h"
#include "vault/host_item.h"

#include <memory>

namespace quorindal::test {

class SessionWithTerminal : public FakeTerminalSession {
 public:
  SessionWithTerminal(QString id, std::optional<QString> hostId, QString title)
      : FakeTerminalSession(std::move(id), std::move(hostId), std::move(title)) {}
  TerminalEmulator& terminal() override { return emulator; }
  LinkStatus link() const override { return status; }
  ActivePersistence persistence() const override { return persistenceValue; }
  QStringList alsoOpenOn() const override { return otherDevices; }
  QList<HostPath> paths() const override { return hostPaths.isEmpty() ? FakeTerminalSession::paths() : hostPaths; }
  std::optional<HostPath> forcedPath() const override { return forced; }
  QCoro::Task<void> reconnectNow() override {
    calls << "reconnectNow";
    co_return;
  }
  // Logs the path's key, or "auto" for none. The field forced keeps its value, so a test that
  // wants the choice reported back must set it.
  QCoro::Task<void> usePath(std::optional<HostPath> path) override {
    calls << "usePath " + (path ? path->key() : QStringLiteral("auto"));
    co_return;
  }
  QCoro::Task<void> terminate() override {
    calls << "terminate";
    status.state = LinkState::closed;
    Q_EMIT linkChanged();
    co_return;
  }
  QCoro::Task<void> close() override {
    calls << "close";
    status.state = LinkState::closed;
    Q_EMIT linkChanged();
    co_return;
  }
  void setState(LinkState state) { setStatus(state); }
  // Leaving out the retry time clears an earlier one, which setState therefore does too.
  void setStatus(LinkState state, std::optional<Timestamp> nextRetryAt = std::nullopt) {
    status.state = state;
    status.nextRetryAt = nextRetryAt;
    Q_EMIT linkChanged();
  }
  // Writes the lines as a host would print them.
  void print(const QStringList& lines) {
    // The carriage return is needed: a line feed alone would start the next line in the column
    // where this one ended.
    for (const QString& line : lines) emulator.addText(line + QStringLiteral("\r\n"));
    // A large backlog is not waited for at once: until all of it is in.
    waitUntil([this] { return emulator.flush(); });
  }

  TerminalEmulator emulator{80, 24};
  LinkStatus status;
  QStringList calls;
  ActivePersistence persistenceValue = ActivePersistence::tmux;
  QStringList otherDevices;
  QList<HostPath> hostPaths;  // empty: the one path of the fake
  std::optional<HostPath> forced;
};

// An empty title is replaced by the id.
inline std::shared_ptr<SessionWithTerminal> session(const QString& id, std::optional<QString> hostId = std::nullopt,
                                                    const QString& title = {}) {
  return std::make_shared<SessionWithTerminal>(id, std::move(hostId), title.isEmpty() ? id : title);
}

// The fixed timestamp keeps hosts independent of the clock.
inline HostItemPtr host(const QString& id, HostItem::Fields fields) {
  return std::make_shared<const HostItem>(id, Timestamp::fromMicros(1), std::move(fields));
}

}  // namespace quorindal::test
