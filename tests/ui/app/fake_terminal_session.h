/*
 * Keeps the whole state of a session in memory, so tests can drive it without a server.
 * FakeSessionOf implements the common session interface on top of whichever base it is given, and
 * FakeLocalTerminal adds what a local terminal needs. Setters store the new value first and emit
 * the base's signal afterwards, so a listener that reads back sees the new state. What tests do
 * not steer has a fixed answer or does nothing.
 */
#pragma once

// Terminal sessions without a connection: the test sets their link state and custom name, and
// they tell their observers as real ones do.

#include "ssh/local/local_terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"

namespace quorindal::test {

// Qt's moc does not support Q_OBJECT in class templates, so the signals must come from Base, which
// has to declare linkChanged and customNameChanged.
template <class Base>
class FakeSessionOf : public Base {
 public:
  FakeSessionOf(QString id, std::optional<QString> hostId, QString defaultTitle)
      : id_(std::move(id)), hostId_(std::move(hostId)), defaultTitle_(std::move(defaultTitle)) {}

  QString id() const override { return id_; }
  std::optional<QString> hostId() const override { return hostId_; }
  // Without a custom name the default title shows, so clearing customName_ is enough to bring it
  // back.
  QString title() const override { return customName_.value_or(defaultTitle_); }
  std::optional<QString> customName() const override { return customName_; }
  QString endpoint() const override { return QStringLiteral("root@10.0.0.5:22"); }
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return {}; }
  ActivePersistence persistence() const override { return ActivePersistence::tmux; }
  QStringList alsoOpenOn() const override { return {}; }
  SessionLinks links() const override { return {}; }
  QList<HostPath> paths() const override { return {HostPath(QString(), QStringLiteral("10.0.0.5"), 22)}; }
  std::optional<HostPath> forcedPath() const override { return std::nullopt; }
  // An empty screen: nothing was printed.
  TerminalEmulator& terminal() override { return terminal_; }
  std::optional<QString> terminalPaletteId() const override { return std::nullopt; }

  void sendText(const QString&) override {}
  void resize(int, int) override {}
  void rename(const std::optional<QString>& name) override {
    // What is stored is the answer of customSessionName, not the raw argument, so customName()
    // need not equal the text passed in.
    customName_ = customSessionName(name);
    Q_EMIT this->customNameChanged();
  }
  QCoro::Task<void> reconnectNow() override { co_return; }
  QCoro::Task<void> usePath(std::optional<HostPath>) override { co_return; }
  QCoro::Task<void> runSnippet(QString) override { co_return; }
  QCoro::Task<void> close() override {
    // QCoro tasks start at once, so the link is closed and observers have been told by the time
    // the call returns, even before the task is awaited.
    setState(LinkState::closed);
    co_return;
  }
  QCoro::Task<void> terminate() override { return close(); }

  void setState(LinkState state) {
    link_.state = state;
    Q_EMIT this->linkChanged();
  }

 private:
  QString id_;
  std::optional<QString> hostId_;
  QString defaultTitle_;
  std::optional<QString> customName_;
  LinkStatus link_;
  TerminalEmulator terminal_{80, 24};
};

using FakeTerminalSession = FakeSessionOf<TerminalSession>;

class FakeLocalTerminal : public FakeSessionOf<LocalTerminalSession> {
 public:
  // id() carries the prefix and sessionId() does not: "fakesession1" gives the id
  // "local-fakesession1". The base is initialised first and only copies sessionId, so moving it
  // into the member afterwards is fine.
  FakeLocalTerminal(QString sessionId, bool shareable)
      : FakeSessionOf(QStringLiteral("local-") + sessionId, std::nullopt, QStringLiteral("This device")),
        sessionId_(std::move(sessionId)),
        shareable_(shareable) {}

  QString sessionId() const override { return sessionId_; }
  QString shell() const override { return QStringLiteral("/bin/sh"); }
  bool shareable() const override { return shareable_; }

 private:
  QString sessionId_;
  bool shareable_;
};

}  // namespace quorindal::test
