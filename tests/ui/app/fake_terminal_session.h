#pragma once

// A terminal session without a connection: the test sets its link state and custom name and
// the session tells its observers as a real one does.

#include "ssh/terminal_session.h"

#include <stdexcept>

namespace quorindal::test {

class FakeTerminalSession : public TerminalSession {
  Q_OBJECT
 public:
  FakeTerminalSession(QString id, std::optional<QString> hostId, QString defaultTitle)
      : id_(std::move(id)), hostId_(std::move(hostId)), defaultTitle_(std::move(defaultTitle)) {}

  QString id() const override { return id_; }
  std::optional<QString> hostId() const override { return hostId_; }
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
  TerminalModel& terminal() override { throw std::logic_error("no terminal model in this test"); }
  std::optional<QString> terminalPaletteId() const override { return std::nullopt; }

  void sendText(const QString&) override {}
  void resize(int, int) override {}
  void rename(const std::optional<QString>& name) override {
    customName_ = customSessionName(name);
    Q_EMIT customNameChanged();
  }
  QCoro::Task<void> reconnectNow() override { co_return; }
  QCoro::Task<void> usePath(std::optional<HostPath>) override { co_return; }
  QCoro::Task<void> runSnippet(QString) override { co_return; }
  QCoro::Task<void> close() override {
    setState(LinkState::closed);
    co_return;
  }
  QCoro::Task<void> terminate() override { return close(); }

  void setState(LinkState state) {
    link_.state = state;
    Q_EMIT linkChanged();
  }

 private:
  QString id_;
  std::optional<QString> hostId_;
  QString defaultTitle_;
  std::optional<QString> customName_;
  LinkStatus link_;
};

}  // namespace quorindal::test
