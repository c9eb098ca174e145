#pragma once

#include "ssh/session/terminal_session.h"

#include <stdexcept>

namespace quorindal::test {

// A session whose link the test sets; nothing else of it is used here.
class LinkOnlySession : public TerminalSession {
 public:
  LinkOnlySession(QString id, std::optional<QString> hostId, QString title, QString endpoint)
      : id_(std::move(id)), hostId_(std::move(hostId)), title_(std::move(title)), endpoint_(std::move(endpoint)) {}

  void setLink(LinkStatus link) {
    link_ = std::move(link);
    Q_EMIT linkChanged();
  }
  void fail(const QString& reason, int attempt = 0, std::optional<HostPath> path = std::nullopt) {
    setLink({.state = LinkState::failed, .attempt = attempt, .reason = reason, .forcedPath = std::move(path)});
  }

  QString id() const override { return id_; }
  std::optional<QString> hostId() const override { return hostId_; }
  QString title() const override { return title_; }
  std::optional<QString> customName() const override { return std::nullopt; }
  QString endpoint() const override { return endpoint_; }
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return {}; }
  ActivePersistence persistence() const override { return ActivePersistence::unknown; }
  QStringList alsoOpenOn() const override { return {}; }
  SessionLinks links() const override { return {}; }
  QList<HostPath> paths() const override { return {HostPath("", "db.example")}; }
  std::optional<HostPath> forcedPath() const override { return std::nullopt; }
  TerminalEmulator& terminal() override { throw std::logic_error("no terminal in this fake"); }
  std::optional<QString> terminalPaletteId() const override { return std::nullopt; }
  void sendText(const QString&) override {}
  void resize(int, int) override {}
  void rename(const std::optional<QString>&) override {}
  QCoro::Task<void> reconnectNow() override { co_return; }
  QCoro::Task<void> usePath(std::optional<HostPath>) override { co_return; }
  QCoro::Task<void> runSnippet(QString) override { co_return; }
  QCoro::Task<void> close() override { co_return; }
  QCoro::Task<void> terminate() override { co_return; }

 private:
  QString id_;
  std::optional<QString> hostId_;
  QString title_;
  QString endpoint_;
  LinkStatus link_;
};

}  // namespace quorindal::test
