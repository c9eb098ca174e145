#pragma once

// The one interface through which screens see an open terminal, SSH or local.

#include "ssh/session/active_persistence.h"
#include "ssh/session/connect_progress.h"
#include "ssh/session/link_status.h"
#include "vault/host_path.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorindal {

class TerminalEmulator;  // the xterm-256color emulator the session writes into
struct SessionLink;      // written by the link manager

using SessionLinks = QList<std::shared_ptr<const SessionLink>>;

// The custom name `rename` keeps: control characters and line separators as spaces, trimmed, and
// none when that leaves nothing.
std::optional<QString> customSessionName(const std::optional<QString>& name);

class TerminalSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TerminalSession() override = default;

  virtual QString id() const = 0;
  virtual std::optional<QString> hostId() const = 0;
  virtual QString title() const = 0;
  virtual std::optional<QString> customName() const = 0;
  virtual QString endpoint() const = 0;
  virtual LinkStatus link() const = 0;
  virtual ConnectProgress connectProgress() const = 0;
  virtual ActivePersistence persistence() const = 0;
  bool isPersistent() const {
    const ActivePersistence p = persistence();
    return p == ActivePersistence::tmux || p == ActivePersistence::screen;
  }
  virtual QStringList alsoOpenOn() const = 0;
  virtual SessionLinks links() const = 0;
  virtual QList<HostPath> paths() const = 0;  // never empty
  virtual std::optional<HostPath> forcedPath() const = 0;
  virtual TerminalEmulator& terminal() = 0;
  virtual std::optional<QString> terminalPaletteId() const = 0;
  LinkState state() const { return link().state; }
  // Whether what is typed is echoed back, where this side can tell (a shell on a pseudo-terminal
  // of this computer, without a multiplexer in between); none where it cannot.
  virtual std::optional<bool> echoesInput() const { return std::nullopt; }
  // The id of the multiplexer shell that keeps this session, as the host's live-session records
  // carry it; none when nothing keeps the shell. An SSH session's id names its tmux or screen
  // session on the host.
  virtual std::optional<QString> persistentSessionId() const { return id(); }

  // Ignored unless connected.
  virtual void sendText(const QString& text) = 0;
  // Values of 0 or less are ignored.
  virtual void resize(int columns, int rows) = 0;
  virtual void rename(const std::optional<QString>& name) = 0;
  virtual QCoro::Task<void> reconnectNow() = 0;
  virtual QCoro::Task<void> usePath(std::optional<HostPath> path) = 0;
  virtual QCoro::Task<void> runSnippet(QString snippetId) = 0;
  virtual QCoro::Task<void> close() = 0;
  virtual QCoro::Task<void> terminate() = 0;

 Q_SIGNALS:
  void linkChanged();
  void connectProgressChanged();
  void persistenceChanged();
  void alsoOpenOnChanged();
  void linksChanged();
  void customNameChanged();
  void forcedPathChanged();
};

}  // namespace quorindal
