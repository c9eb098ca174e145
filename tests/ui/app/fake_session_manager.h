/*
 * Stands in for the real session manager so that UI code can open, list and close sessions without
 * a network. An open call first writes a line to calls, then lets failIfAsked throw a planned
 * error, and only then builds a fake session and passes it to add. The list in sessions_ is what
 * sessions() shows to observers; add, removeSession and closeAll replace it through set. A test
 * steers the answers through the public fields, which must be filled before the call they are
 * meant for.
 */
#pragma once

// A session manager that opens fake sessions and records what it was asked; an open call can be
// made to fail with a coded error.

#include "core/coded_exception.h"
#include "fake_terminal_session.h"
#include "ssh/manager/session_manager.h"

#include <QStringList>

#include <stdexcept>

namespace quorindal::test {

class FakeSessionManager : public SessionManager {
 public:
  const Notifier<TerminalSessions>& sessions() const override { return sessions_; }

  QCoro::Task<TerminalSessionPtr> openHost(QString hostId, std::optional<HostPath>) override {
    calls << "openHost " + hostId;
    // The call is noted before this throw, so a failed open still shows in calls while no session
    // is listed and no id is used up.
    failIfAsked();
    co_return add(std::make_shared<FakeTerminalSession>(nextId(), hostId, "host " + hostId));
  }
  QCoro::Task<TerminalSessionPtr> openDirect(QString address, int, QString) override {
    calls << "openDirect " + address;
    failIfAsked();
    co_return add(std::make_shared<FakeTerminalSession>(nextId(), std::nullopt, address));
  }
  QCoro::Task<TerminalSessionPtr> openLiveSession(QString liveSessionId) override {
    calls << "openLiveSession " + liveSessionId;
    failIfAsked();
    co_return add(std::make_shared<FakeTerminalSession>(nextId(), std::nullopt, "kept"));
  }
  QCoro::Task<TerminalSessionPtr> reattachHost(QString hostId, QString sessionId) override {
    calls << "reattachHost " + hostId + " " + sessionId;
    failIfAsked();
    // The caller's session id is kept instead of one from nextId, so the listed session answers to
    // the id that was reattached.
    co_return add(std::make_shared<FakeTerminalSession>(sessionId, hostId, "kept"));
  }
  QCoro::Task<std::shared_ptr<LocalTerminalSession>> openLocalTerminal(std::optional<QString> sessionId) override {
    calls << "openLocalTerminal " + sessionId.value_or("new");
    failIfAsked();
    // The argument of value_or is evaluated even when an id is given, so counter_ still moves:
    // after a first call with "a", the next made id is fakesession2.
    auto terminal = std::make_shared<FakeLocalTerminal>(sessionId.value_or(nextId()), true);
    add(terminal);
    co_return terminal;
  }
  bool localTerminalSupported() const override { return localSupported; }
  void setHostKeyDecider(HostKeyDecider) override {}
  QCoro::Task<CommandResult> runCommand(QString, QString, std::chrono::milliseconds) override {
    // With no co_return in the body this is a plain function, so the exception leaves the call
    // itself and not an awaited task.
    throw std::logic_error("not used here");
  }
  QCoro::Task<std::shared_ptr<LocalTunnel>> openTunnel(QString, QString, int) override {
    throw std::logic_error("not used here");
  }
  QCoro::Task<KeptTerminateOutcome> terminateKeptSession(QString liveSessionId) override {
    calls << "terminateKeptSession " + liveSessionId;
    // The next answer in line; none stands for a failure.
    const std::optional<KeptTerminateOutcome> outcome =
        keptOutcomes.isEmpty() ? std::optional(KeptTerminateOutcome::gone) : keptOutcomes.takeFirst();
    // An empty queue answers gone, so only a queued nullopt gets here. With {nullopt} queued, the
    // first call throws and the second answers gone.
    if (!outcome) throw std::runtime_error("no route to host");
    co_return *outcome;
  }
  void onAppPaused() override { calls << "onAppPaused"; }
  void onAppResumed() override { calls << "onAppResumed"; }
  void onNetworkChanged() override {}
  QCoro::Task<void> closeAll() override {
    // The flag stays up until the list has been emptied, so an observer told of a closed link can
    // ask closingAll() and tell this from a single session closing.
    closingAll_ = true;
    for (const TerminalSessionPtr& session : sessions_.value()) {
      QCoro::Task<void> closing = session->close();
      co_await std::move(closing);
    }
    sessions_.set({});
    closingAll_ = false;
  }
  bool closingAll() const override { return closingAll_; }

  // Lists a session made elsewhere, as if it had been opened.
  TerminalSessionPtr add(TerminalSessionPtr session) {
    sessions_.set(sessions_.value() + TerminalSessions{session});
    return session;
  }
  // Compares by id(), so all entries sharing the id go. The session is only unlisted, not closed.
  void removeSession(const QString& id) {
    TerminalSessions kept;
    for (const TerminalSessionPtr& session : sessions_.value()) {
      if (session->id() != id) kept << session;
    }
    sessions_.set(kept);
  }

  // The next open call throws CodedException(code).
  std::optional<QString> failWith;
  bool localSupported = true;
  QList<std::optional<KeptTerminateOutcome>> keptOutcomes;  // answers of terminateKeptSession, in turn
  QStringList calls;

 private:
  void failIfAsked() {
    // std::exchange takes the code and clears failWith in one step, so one planned failure hits
    // one open call and the next succeeds.
    if (const std::optional<QString> code = std::exchange(failWith, std::nullopt)) throw CodedException(*code);
  }
  QString nextId() { return QStringLiteral("fakesession%1").arg(++counter_); }

  Notifier<TerminalSessions> sessions_;
  bool closingAll_ = false;
  int counter_ = 0;
};

}  // namespace quorindal::test
