#pragma once

// The demo's terminals: a real terminal emulator fed by a small scripted shell instead of a host.
// Typed lines get canned answers; connecting, reconnecting and switching paths are timed
// simulations on the engine's clock, one pending timer per session at most.

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/remote_command_runner.h"
#include "ssh/terminal/terminal_emulator.h"

#include <functional>

namespace quorindal::demo {

// What the session manager lends a session.
struct FakeSessionCallbacks {
  std::function<void(TerminalSession&)> onClosed;
  std::function<QCoro::Task<void>(TerminalSession&)> revokeLinks;
  std::function<std::optional<QString>(const QString& snippetId)> snippetScript;
  std::function<bool()> closeKeepsSession;                        // host sessions only
  std::function<QCoro::Task<void>(TerminalSession&)> recordKept;  // host sessions only
};

struct FakeSessionSetup {
  QString id;  // "fs-" and a number
  std::optional<QString> hostId;
  QString label;
  QString user;
  QString promptHost;
  QString endpoint;
  std::optional<QString> palette;
  ActivePersistence persistence = ActivePersistence::unknown;
  QList<HostPath> paths;
  std::optional<HostPath> forcedPath;
  FakeSessionCallbacks callbacks;
};

template <class Base>
class FakeSessionOf : public Base {
 public:
  FakeSessionOf(FakeSessionSetup setup, ConnectionLog& log, Clock& clock, bool local);
  ~FakeSessionOf() override;

  QString id() const override { return s_.id; }
  std::optional<QString> hostId() const override { return s_.hostId; }
  QString title() const override { return customName_.value_or(s_.label); }
  std::optional<QString> customName() const override { return customName_; }
  QString endpoint() const override { return s_.endpoint; }
  LinkStatus link() const override { return link_; }
  ConnectProgress connectProgress() const override { return {}; }
  ActivePersistence persistence() const override { return s_.persistence; }
  QStringList alsoOpenOn() const override { return alsoOpenOn_; }
  SessionLinks links() const override { return links_; }
  QList<HostPath> paths() const override;
  std::optional<HostPath> forcedPath() const override { return forcedPath_; }
  TerminalEmulator& terminal() override { return terminal_; }
  std::optional<QString> terminalPaletteId() const override { return s_.palette; }

  void sendText(const QString& text) override;
  void resize(int, int) override {}
  void rename(const std::optional<QString>& name) override;
  QCoro::Task<void> reconnectNow() override;
  QCoro::Task<void> usePath(std::optional<HostPath> path) override;
  QCoro::Task<void> runSnippet(QString snippetId) override;
  QCoro::Task<void> close() override;
  QCoro::Task<void> terminate() override;

  // The demo's own drivers.
  void simulateConnect();
  void simulateReconnect();
  void driveLink();  // a refused changed host key
  void driveLinks(SessionLinks links);
  void driveAlsoOpenOn(const QStringList& names);
  void prefill(const QString& text);
  void writeBanner();

  // Everything written to the terminal so far, escape sequences included (tests read it).
  const QString& transcript() const { return transcript_; }
  const std::optional<QString>& keptSessionId() const { return persistentId_; }
  void setKeptSessionId(std::optional<QString> id) { persistentId_ = std::move(id); }
  const QString& user() const { return s_.user; }

 protected:
  void setLink(LinkStatus status, bool pathRule = true);
  void write(const QString& text);
  QString prompt() const;
  void schedule(std::chrono::milliseconds delay, std::function<void()> step);
  void cancelTimer();
  void startLocalShell();
  void reconnectTick();
  void writeReattachNotice();
  void end();
  QCoro::Task<void> closing(bool keep);
  void log(const QString& event, const std::optional<QString>& detail = std::nullopt);
  Timestamp nowPlus(std::chrono::milliseconds delay) const;

  FakeSessionSetup s_;
  ConnectionLog& log_;
  Clock& clock_;
  bool local_;
  TerminalEmulator terminal_{80, 24};
  QString transcript_;
  LinkStatus link_;
  std::optional<QString> customName_;
  std::optional<HostPath> forcedPath_;
  std::optional<HostPath> pathInUse_;
  QStringList alsoOpenOn_;
  SessionLinks links_;
  QString line_;
  ScheduledCallHandle timer_;
  int attempt_ = 0;
  bool bannerShown_ = false;
  std::optional<QString> persistentId_;
  Lifetime life_;
};

class FakeTerminalSession final : public FakeSessionOf<TerminalSession>, public RemoteCommandRunner {
  Q_OBJECT
 public:
  FakeTerminalSession(FakeSessionSetup setup, ConnectionLog& log, Clock& clock)
      : FakeSessionOf(std::move(setup), log, clock, false) {}
  // One-shot commands get the scripted shell's answer, without the terminal seeing them.
  bool isConnected() const override { return state() == LinkState::connected; }
  QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText,
                                  std::chrono::milliseconds timeout) override;
  // Writes a dimmed note of the demo into the terminal, as a step of the engine would show.
  void note(const QString& text) { write(text); }
  // The live-session record's id for a taken-over or kept session; none otherwise.
  std::optional<QString> persistentSessionId() const override { return persistentId_; }
};

class FakeLocalTerminalSession final : public FakeSessionOf<LocalTerminalSession> {
  Q_OBJECT
 public:
  // `sessionId`: the one asked for, else "local" and the "fs-" id.
  FakeLocalTerminalSession(QString id, ActivePersistence persistence, std::optional<QString> sessionId,
                           FakeSessionCallbacks callbacks, ConnectionLog& log, Clock& clock);

  QString sessionId() const override { return sessionId_; }
  QString shell() const override { return QStringLiteral("/bin/zsh"); }
  bool shareable() const override { return isPersistent(); }
  void start() { startLocalShell(); }

 private:
  QString sessionId_;
};

}  // namespace quorindal::demo
