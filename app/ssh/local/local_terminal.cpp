/*
 * Runs a shell, or a tmux or screen client, on a pseudo-terminal and presents it as a terminal
 * session. start() spawns the process, joins its output to the emulator, marks the link connected
 * and publishes the live record; typed text and size changes go the other way. The session ends
 * through onExit() when the process finishes by itself, or through end() when it is closed from
 * here. Both set closed_ before they touch the live record, and both let go of the process in
 * detachProcess(). Coroutines that use members after a wait check a lifetime guard first.
 */
#include "ssh/local/local_terminal.h"

#include "core/signal_or_gone.h"
#include "ssh/session/remote_persistence.h"

namespace quorindal {

// live_ is built from sessionId_ and multiplexer_, so both must be initialised before it. Its
// callbacks read the state of this object at the time of each call. The clock is required, and the
// random source too when no session id is given.
LocalTerminalSessionImpl::LocalTerminalSessionImpl(Options options, QObject* parent)
    : LocalTerminalSession(parent),
      spawner_(options.spawner),
      defaultTitle_(std::move(options.defaultTitle)),
      sessionId_(options.sessionId ? *options.sessionId : RemotePersistence::newSessionId(*options.random)),
      snippetById_(std::move(options.snippetById)),
      closeKeepsSession_(std::move(options.closeKeepsSession)),
      multiplexer_(std::move(options.multiplexer)),
      publishedHostId_(std::move(options.publishedHostId)),
      killLocalSession_(std::move(options.killLocalSession)),
      hasOtherLocalClients_(std::move(options.hasOtherLocalClients)),
      clock_(*options.clock),
      terminal_(kInitialColumns, kInitialRows),
      live_(options.liveSessions, clock_,
            LocalLiveRecord::Terminal{.sessionId = sessionId_,
                                      .multiplexer = multiplexer_ ? multiplexer_->kind() : ActivePersistence::none,
                                      .publishedHostId = [this] { return hostId(); },
                                      .isClosed = [this] { return closed_; },
                                      .isConnected = [this] { return link_.state == LinkState::connected; },
                                      .title = [this] { return title(); }}) {
  terminal_.setOutputHandler([this](const QString& text) { sendText(text); });
  terminal_.setResizeHandler([this](int columns, int rows) { resize(columns, rows); });
  connect(&live_.alsoOpenOn(), &NotifierSignals::changed, this, &TerminalSession::alsoOpenOnChanged);
}

LocalTerminalSessionImpl::~LocalTerminalSessionImpl() {
  // Ended first, so a coroutine that resumes later sees that the object is gone and leaves its
  // members alone.
  life_.end();
  detachProcess();
  terminal_.clearHandlers();
}

QString LocalTerminalSessionImpl::shell() const { return spawner_.shell().path; }

std::optional<QString> LocalTerminalSessionImpl::hostId() const {
  // A plain shell has no session that another device could attach to, so without a multiplexer
  // there is no host id and nothing gets published.
  if (!multiplexer_ || !publishedHostId_) return std::nullopt;
  return publishedHostId_();
}

std::optional<bool> LocalTerminalSessionImpl::echoesInput() const {
  // With a multiplexer the pseudo-terminal belongs to its client, whose echo setting says nothing
  // about the program inside the session.
  if (multiplexer_ || !process_) return std::nullopt;
  return process_->echoesInput();
}

ActivePersistence LocalTerminalSessionImpl::persistence() const {
  return multiplexer_ ? multiplexer_->kind() : ActivePersistence::unknown;
}

QCoro::Task<void> LocalTerminalSessionImpl::start() {
  if (closed_ || starting_ || process_) co_return;
  starting_ = true;
  // The default status replaces a failure left by an earlier attempt.
  setLink({});
  std::optional<LocalShell> shell;
  // Without a multiplexer this stays empty, which leaves the choice of shell to the spawner.
  if (multiplexer_) shell = multiplexer_->attachCommand(sessionId_, columns_, rows_, spawner_.shell());

  const LifetimeGuard life = life_.guard();
  std::shared_ptr<PtyProcess> process;
  std::optional<QString> failure;
  const int spawnedColumns = columns_;
  const int spawnedRows = rows_;
  try {
    auto spawning = spawner_.spawn(columns_, shell, rows_);
    process = co_await std::move(spawning);
  } catch (const PtyException& error) {
    // Only stored here: fail() uses members, so it has to wait until the check below shows that
    // the object still exists.
    failure = error.message();
  } catch (const UnsupportedOperation& error) {
    failure = error.message().isEmpty() ? QStringLiteral("unsupported") : error.message();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (life.gone() || closed_) {
    // Closed (or gone) while the shell was starting: it must not outlive the terminal.
    if (!life.gone()) starting_ = false;
    if (process) {
      auto ending = process->terminate(kTerminateGrace);
      co_await std::move(ending);
    }
    co_return;
  }
  starting_ = false;
  if (failure) {
    fail(*failure);
    co_return;
  }

  process_ = process;
  // The view took its size while the shell was starting: the shell gets it now.
  if (columns_ != spawnedColumns || rows_ != spawnedRows) process_->resize(columns_, rows_);
  // The connection captures a plain pointer; a shared one would make the process keep itself alive
  // until the connection is cut.
  PtyProcess* raw = process.get();
  // The output goes from the pseudo-terminal's reader straight to the emulator's thread.
  raw->setOutputSink([terminal = &terminal_](QByteArrayView block) { return terminal->add(block); });
  processConnections_ = {
      connect(raw, &PtyProcess::finished, this, [this, raw] { onExit(raw); }),
  };
  // A flood waits in the pseudo-terminal while the emulator catches up; the emulator's thread
  // lets the reader go on by itself, this loop only when the process reads here.
  if (std::function<void()> resume = raw->outputResumer()) {
    terminal_.setReadyForMoreCall(std::move(resume));
  } else {
    processConnections_.append(connect(&terminal_, &TerminalEmulator::readyForMore, this, [this] {
      if (process_) process_->setReading(true);
    }));
  }
  setLink(LinkStatus{.state = LinkState::connected});
  live_.publish();
  live_.startHeartbeat();
  live_.refreshAlsoOpenOn();
  // The shell may have ended before anyone listened.
  if (process->hasExited()) onExit(raw);
}

void LocalTerminalSessionImpl::onShareChanged() { live_.onShareChanged(); }

// The message appears dimmed in the terminal itself. process_ is still empty at this point, so
// reconnectNow() can start again from the failed state.
void LocalTerminalSessionImpl::fail(const QString& message) {
  terminal_.addText(QStringLiteral("\r\n\x1b[2m[Quorindal] ") + message + QStringLiteral("\x1b[0m\r\n"));
  setLink(LinkStatus{.state = LinkState::failed, .reason = reasons::localShellFailed});
}

void LocalTerminalSessionImpl::onExit(PtyProcess* process) {
  // A process that was already let go no longer matches process_, and its end changes nothing
  // here.
  if (process != process_.get()) return;
  detachProcess();
  if (link_.state == LinkState::closed) return;
  // When end() is already under way it has dealt with the record, and removing it here would
  // delete one that was just kept.
  const bool ending = closed_;
  closed_ = true;  // over: a store change on the way out must not publish again
  if (!ending) live_.remove();
  closeAfterLastOutput();
}

// A flood's tail may still be parsing when the shell ends: the link closes only once the model
// holds the last output, or a closed terminal would show a screen cut short.
QCoro::Task<void> LocalTerminalSessionImpl::closeAfterLastOutput() {
  const LifetimeGuard life = life_.guard();
  terminal_.dispose();
  // Tested before the first wait, as the last output may be parsed already and no further signal
  // come. Tested again after each signal, since one flush need not be the last.
  while (!terminal_.hasParsedAll()) {
    QCoro::Task<bool> parsing = signalOrGone(&terminal_, &TerminalEmulator::flushed);
    co_await std::move(parsing);
    if (life.gone()) co_return;
  }
  setLink(LinkStatus{.state = LinkState::closed});
  dispose();
}

void LocalTerminalSessionImpl::detachProcess() {
  // Cut first, so a late finished signal cannot reach onExit() while the process is being let go.
  for (const QMetaObject::Connection& connection : processConnections_) disconnect(connection);
  processConnections_.clear();
  // The resume call was obtained from the process, so the emulator drops it before the process is
  // released.
  terminal_.setReadyForMoreCall(nullptr);
  // The reader stops before the terminal it writes into may go.
  if (process_) process_->setOutputSink(nullptr);
  // Released last: this may run inside the process's own finished signal, which allows it.
  process_.reset();
}

void LocalTerminalSessionImpl::dispose() {
  live_.dispose();
  terminal_.dispose();
  terminal_.clearHandlers();
}

void LocalTerminalSessionImpl::setLink(LinkStatus status) {
  if (link_.state == LinkState::closed) return;  // closed is final
  link_ = std::move(status);
  Q_EMIT linkChanged();
}

void LocalTerminalSessionImpl::sendText(const QString& text) {
  // Text that arrives before the link is connected, or after it closed, is dropped and not queued.
  if (!process_ || link_.state != LinkState::connected) return;
  process_->write(text.toUtf8());
}

void LocalTerminalSessionImpl::resize(int columns, int rows) {
  // A view without a usable size must not overwrite the last good one. Sizes are stored even when
  // no process runs, and the next start() uses them.
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
  if (process_) process_->resize(columns, rows);
}

void LocalTerminalSessionImpl::rename(const std::optional<QString>& name) {
  const std::optional<QString> next = customSessionName(name);
  // Compares the name as customSessionName() returns it, so an input that gives the same result
  // sends no signal and writes no record.
  if (next == customName_) return;
  customName_ = next;
  Q_EMIT customNameChanged();
  live_.republish();
}

QCoro::Task<void> LocalTerminalSessionImpl::reconnectNow() {
  if (link_.state != LinkState::failed || process_) co_return;
  auto starting = start();
  co_await std::move(starting);
}

QCoro::Task<void> LocalTerminalSessionImpl::usePath(std::optional<HostPath>) { co_return; }

QCoro::Task<void> LocalTerminalSessionImpl::runSnippet(QString snippetId) {
  const SnippetItemPtr snippet = snippetById_ ? snippetById_(snippetId) : nullptr;
  if (!snippet) co_return;
  QString script = snippet->script();
  // Without a final line break the last command would sit at the prompt. "ls" is sent as "ls" plus
  // a line break; a script that already ends in one is unchanged.
  if (!script.endsWith(u'\n')) script += u'\n';
  sendText(script);
}

QCoro::Task<void> LocalTerminalSessionImpl::close() {
  if (closed_) co_return;
  // With a multiplexer the session is kept unless the callback says otherwise. A plain shell
  // cannot outlive its terminal, so it is always terminated.
  const bool keep = multiplexer_ && (!closeKeepsSession_ || closeKeepsSession_());
  if (!keep) {
    auto terminating = terminate();
    co_await std::move(terminating);
    co_return;
  }
  auto ending = end(true);
  co_await std::move(ending);
}

QCoro::Task<void> LocalTerminalSessionImpl::terminate() {
  if (closed_) co_return;
  if (multiplexer_) {
    const LifetimeGuard life = life_.guard();
    // The session is killed only when no other client is reported, so closing here does not end it
    // under someone else. Without a callback to ask, it counts as unshared.
    bool others = false;
    if (hasOtherLocalClients_) {
      auto asking = hasOtherLocalClients_(sessionId_);
      others = co_await std::move(asking);
    }
    if (life.gone()) co_return;
    if (!others && killLocalSession_) {
      auto killing = killLocalSession_(sessionId_);
      co_await std::move(killing);
    }
    // Killing the session also ends the client attached here, so onExit() may have closed the
    // terminal during the wait and end() must not run on top of that.
    if (life.gone() || closed_) co_return;
  }
  auto ending = end(false);
  co_await std::move(ending);
}

QCoro::Task<void> LocalTerminalSessionImpl::end(bool keep) {
  // Set before the live record is written, because a store change caused by that write must not
  // publish the terminal again.
  closed_ = true;
  if (keep) {
    live_.keep();
  } else {
    live_.remove();
  }
  // This copy keeps the process alive past detachProcess(), so it can still be terminated below.
  std::shared_ptr<PtyProcess> process = process_;
  detachProcess();
  if (link_.state != LinkState::closed) {
    terminal_.flush();
    // The link closes before the wait for the process, so the session shows as closed even if the
    // shell takes the whole grace to end.
    setLink(LinkStatus{.state = LinkState::closed});
    dispose();
  }
  // SIGHUP, then SIGKILL after the grace; close() returns once the shell has ended.
  if (process) {
    // With a multiplexer this process is only the attached client; a kept session lives on in the
    // multiplexer's own process.
    auto ending = process->terminate(kTerminateGrace);
    co_await std::move(ending);
  }
}

}  // namespace quorindal
