#pragma once

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/local/local_live_record.h"
#include "ssh/local/local_multiplexer.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/local/pty.h"
#include "ssh/terminal/terminal_emulator.h"
#include "vault/snippet_item.h"

#include <QMetaObject>
#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

// A shell of this computer on a pseudo-terminal. While this computer is shared and has a
// local tmux or screen, the shell runs inside a multiplexer session named after `sessionId`,
// so closing the tab can keep it running, and it publishes a live-session record like an SSH
// session does.
class LocalTerminalSessionImpl final : public LocalTerminalSession {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kTerminateGrace{2000};
  static constexpr int kInitialColumns = 80;
  static constexpr int kInitialRows = 24;

  struct Options {
    PtySpawner& spawner;
    QString defaultTitle;              // "This device", in the system language
    std::optional<QString> sessionId;  // a kept session to reopen; else a new id
    QRandomGenerator* random = QRandomGenerator::system();
    // The vault's snippet of an id; null while the vault is locked or for an unknown id.
    std::function<SnippetItemPtr(const QString& snippetId)> snippetById;
    // Whether closing keeps the multiplexer session (the vault setting; yes while locked).
    std::function<bool()> closeKeepsSession;

    // The rest only when this computer has a local-share publisher.
    std::optional<LocalMultiplexer> multiplexer;
    LiveSessionStore* liveSessions = nullptr;
    std::function<std::optional<QString>()> publishedHostId;
    std::function<QCoro::Task<bool>(QString sessionId)> killLocalSession;
    std::function<QCoro::Task<bool>(QString sessionId)> hasOtherLocalClients;

    Clock* clock = &Clock::system();
  };

  explicit LocalTerminalSessionImpl(Options options, QObject* parent = nullptr);
  ~LocalTerminalSessionImpl() override;

  // Spawns the shell; called by the session manager right after creation and again by
  // reconnectNow after a failed start. Never throws: a failure shows in the terminal and
  // sets the link to failed with "local_shell_failed".
  QCoro::Task<void> start();
  // The local-share publisher changed what it publishes.
  void onShareChanged();

  QString sessionId() const override { return sessionId_; }
  QString shell() const override;
  bool shareable() const override { return multiplexer_.has_value(); }

  QString id() const override { return QStringLiteral("local-") + sessionId_; }
  std::optional<QString> hostId() const override;
  QString title() const override { return customName_.value_or(defaultTitle_); }
  std::optional<QString> customName() const override { return customName_; }
  QString endpoint() const override { return shell(); }
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return {}; }
  ActivePersistence persistence() const override;
  QStringList alsoOpenOn() const override { return live_.alsoOpenOn().value(); }
  SessionLinks links() const override { return {}; }
  QList<HostPath> paths() const override { return {}; }
  std::optional<HostPath> forcedPath() const override { return std::nullopt; }
  TerminalEmulator& terminal() override { return terminal_; }
  std::optional<QString> terminalPaletteId() const override { return std::nullopt; }
  // A multiplexer's client keeps its terminal raw, whatever the shell inside asked for: unknown then.
  std::optional<bool> echoesInput() const override;

  void sendText(const QString& text) override;
  void resize(int columns, int rows) override;
  void rename(const std::optional<QString>& name) override;
  QCoro::Task<void> reconnectNow() override;
  QCoro::Task<void> usePath(std::optional<HostPath> path) override;
  QCoro::Task<void> runSnippet(QString snippetId) override;
  // Keeps the multiplexer session when there is one and the setting says so; else terminate().
  QCoro::Task<void> close() override;
  // Also ends the multiplexer session, unless another client is attached to it.
  QCoro::Task<void> terminate() override;

 private:
  void setLink(LinkStatus status);
  void fail(const QString& message);
  void onExit(PtyProcess* process);
  QCoro::Task<void> closeAfterLastOutput();
  void detachProcess();
  QCoro::Task<void> end(bool keep);
  void dispose();

  PtySpawner& spawner_;
  QString defaultTitle_;
  QString sessionId_;
  std::function<SnippetItemPtr(const QString&)> snippetById_;
  std::function<bool()> closeKeepsSession_;
  std::optional<LocalMultiplexer> multiplexer_;
  std::function<std::optional<QString>()> publishedHostId_;
  std::function<QCoro::Task<bool>(QString)> killLocalSession_;
  std::function<QCoro::Task<bool>(QString)> hasOtherLocalClients_;
  Clock& clock_;

  TerminalEmulator terminal_;
  std::optional<QString> customName_;
  LinkStatus link_;
  std::shared_ptr<PtyProcess> process_;
  QList<QMetaObject::Connection> processConnections_;
  int columns_ = kInitialColumns;
  int rows_ = kInitialRows;
  bool closed_ = false;
  bool starting_ = false;
  LocalLiveRecord live_;
  Lifetime life_;
};

}  // namespace quorindal
