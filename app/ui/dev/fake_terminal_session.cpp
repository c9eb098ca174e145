/*
 * Plays a terminal session without a host: timed link states, a small line editor and canned
 * command output. Typed text comes from the terminal into sendText, which echoes it, runs finished
 * lines and writes the answers back. Link changes go through setLink, and the delayed ones share a
 * single timer, so a new step replaces the pending one. Remote sessions close through closing(),
 * while a typed exit and the closing of a local terminal go through end(); both finish with
 * onClosed, after which the session may be released.
 */
#include "ui/dev/fake_terminal_session.h"

#include "ui/dev/demo_terminal_texts.h"

#include <stdexcept>

namespace quorindal::demo {

using namespace std::chrono_literals;

namespace {

const QString kEscape = QStringLiteral("\x1b");

// No name for none and unknown, so the banner is then built without a multiplexer.
std::optional<QString> multiplexerName(ActivePersistence persistence) {
  if (persistence == ActivePersistence::tmux) return QStringLiteral("tmux");
  if (persistence == ActivePersistence::screen) return QStringLiteral("screen");
  return std::nullopt;
}

// A local terminal has neither host id nor paths, which rules out keeping it on close and
// switching its path. The shell's path takes the place of the endpoint in log notes.
FakeSessionSetup localSetup(QString id, ActivePersistence persistence, FakeSessionCallbacks callbacks) {
  FakeSessionSetup setup;
  setup.id = std::move(id);
  setup.label = QStringLiteral("Cet appareil");
  setup.user = QStringLiteral("kestrel");
  setup.promptHost = QStringLiteral("macbook");
  setup.endpoint = QStringLiteral("/bin/zsh");
  setup.persistence = persistence;
  setup.callbacks = std::move(callbacks);
  return setup;
}

}  // namespace

// A path in use is tracked only when there are at least two to choose from. With two paths and
// none forced, the first is in use while forcedPath_ stays empty. The link starts as connecting
// without a signal, as nobody can be connected yet.
template <class Base>
FakeSessionOf<Base>::FakeSessionOf(FakeSessionSetup setup, ConnectionLog& log, Clock& clock, bool local)
    : s_(std::move(setup)), log_(log), clock_(clock), local_(local) {
  forcedPath_ = s_.forcedPath;
  if (s_.paths.size() >= 2) pathInUse_ = s_.forcedPath ? s_.forcedPath : s_.paths.first();
  link_.state = LinkState::connecting;
  link_.forcedPath = pathInUse_;
  terminal_.setOutputHandler([this](const QString& text) { sendText(text); });
}

// Pending steps and the terminal's output handler both hold `this`, so all are cut off before the
// members go.
template <class Base>
FakeSessionOf<Base>::~FakeSessionOf() {
  life_.end();
  cancelTimer();
  terminal_.clearHandlers();
}

// Only a local terminal returns an empty list; a remote session without configured paths still
// shows one entry for its host.
template <class Base>
QList<HostPath> FakeSessionOf<Base>::paths() const {
  if (local_) return {};
  if (!s_.paths.isEmpty()) return s_.paths;
  return {HostPath(QString(), s_.promptHost, 22)};
}

// Reads the same clock that runs the timers, so retry times shown to the user move with it when
// the clock is not the system's.
template <class Base>
Timestamp FakeSessionOf<Base>::nowPlus(std::chrono::milliseconds delay) const {
  return Timestamp::fromDateTime(clock_.now()).addMillis(delay.count());
}

// With pathRule, a status that names no path gets the one in use, so ordinary changes don't lose
// it. Callers pass false when the path must stay exactly as given, even empty. The state is stored
// before the signal, so that receivers read the new one.
template <class Base>
void FakeSessionOf<Base>::setLink(LinkStatus status, bool pathRule) {
  if (pathRule && pathInUse_ && !status.forcedPath) status.forcedPath = pathInUse_;
  link_ = std::move(status);
  Q_EMIT this->linkChanged();
}

// Output has to pass through here: the transcript and the visible terminal agree only because both
// get the same text.
template <class Base>
void FakeSessionOf<Base>::write(const QString& text) {
  transcript_ += text;
  terminal_.add(text.toUtf8());
}

template <class Base>
QString FakeSessionOf<Base>::prompt() const {
  if (!local_) return demoPrompt(s_.user, s_.promptHost);
  return kEscape + QStringLiteral("[1;32m") + s_.user + '@' + s_.promptHost + kEscape + QStringLiteral("[0m ") +
         kEscape + QStringLiteral("[1;34m~") + kEscape + QStringLiteral("[0m % ");
}

template <class Base>
void FakeSessionOf<Base>::cancelTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

// At most one step is pending. Asking for a reconnection during a simulated connection therefore
// cancels the connection instead of letting both finish. The guard covers a step that fires after
// the session is gone.
template <class Base>
void FakeSessionOf<Base>::schedule(std::chrono::milliseconds delay, std::function<void()> step) {
  cancelTimer();
  const LifetimeGuard guard = life_.guard();
  timer_ = clock_.schedule(delay, [guard, step = std::move(step)] {
    if (!guard.gone()) step();
  });
}

template <class Base>
void FakeSessionOf<Base>::log(const QString& event, const std::optional<QString>& detail) {
  log_.add(LogNote{.endpoint = s_.endpoint, .event = event, .hostId = s_.hostId, .detail = detail.value_or(QString())});
}

// Printed once per session, so later connections don't repeat it.
template <class Base>
void FakeSessionOf<Base>::writeBanner() {
  if (bannerShown_) return;
  bannerShown_ = true;
  for (const QString& text : fakeLoginBanner(s_.user, s_.promptHost, multiplexerName(s_.persistence))) write(text);
}

// Fills the screen before the first connection and claims the banner's place, so only the given
// text and a prompt are shown.
template <class Base>
void FakeSessionOf<Base>::prefill(const QString& text) {
  bannerShown_ = true;
  write(text);
  write(prompt());
}

// Shows connecting for 900 ms. The link is set to connected before the banner is written and the
// event is logged.
template <class Base>
void FakeSessionOf<Base>::simulateConnect() {
  cancelTimer();
  setLink(LinkStatus{.state = LinkState::connecting});
  schedule(900ms, [this] {
    timer_.reset();
    setLink(LinkStatus{.state = LinkState::connected});
    writeBanner();
    log(QStringLiteral("connected"));
  });
}

template <class Base>
void FakeSessionOf<Base>::simulateReconnect() {
  cancelTimer();
  attempt_ = 1;
  setLink(LinkStatus{.state = LinkState::reconnecting,
                     .attempt = 1,
                     .reason = QStringLiteral("unreachable"),
                     .nextRetryAt = nowPlus(800ms)});
  schedule(1500ms, [this] { reconnectTick(); });
}

// Each tick counts one attempt. Starting from 1, the ticks at 1.5 s and 3 s show attempts 2 and 3,
// and the one at 4.5 s raises the count to 4 and connects, so the log says "tentative 4".
template <class Base>
void FakeSessionOf<Base>::reconnectTick() {
  ++attempt_;
  if (attempt_ <= 3) {
    setLink(LinkStatus{.state = LinkState::reconnecting,
                       .attempt = attempt_,
                       .reason = QStringLiteral("unreachable"),
                       .nextRetryAt = nowPlus(1500ms)});
    schedule(1500ms, [this] { reconnectTick(); });
    return;
  }
  timer_.reset();
  setLink(LinkStatus{.state = LinkState::connected});
  writeReattachNotice();
  log(QStringLiteral("reconnected"), QStringLiteral("tentative %1").arg(attempt_));
}

template <class Base>
void FakeSessionOf<Base>::writeReattachNotice() {
  write(QStringLiteral("\r\n") + kEscape + QStringLiteral("[2mquorindal: session rattachée") + kEscape +
        QStringLiteral("[0m\r\n") + prompt());
}

// Puts the session straight into the failed state of a refused host key. No timer is set, so it
// stays there until something else, such as reconnectNow, moves it.
template <class Base>
void FakeSessionOf<Base>::driveLink() {
  cancelTimer();
  setLink(LinkStatus{.state = LinkState::failed, .reason = QStringLiteral("host_key_changed")});
}

template <class Base>
void FakeSessionOf<Base>::driveLinks(SessionLinks links) {
  links_ = std::move(links);
  Q_EMIT this->linksChanged();
}

// An unchanged list sends no signal, which matters because the manager calls this on every vault
// change.
template <class Base>
void FakeSessionOf<Base>::driveAlsoOpenOn(const QStringList& names) {
  if (names == alsoOpenOn_) return;
  alsoOpenOn_ = names;
  Q_EMIT this->alsoOpenOnChanged();
}

template <class Base>
void FakeSessionOf<Base>::rename(const std::optional<QString>& name) {
  customName_ = customSessionName(name);
  Q_EMIT this->customNameChanged();
}

// Connects at once, with no delay and no connecting state, and prints a login line of its own
// instead of the remote banner.
template <class Base>
void FakeSessionOf<Base>::startLocalShell() {
  cancelTimer();
  bannerShown_ = true;
  setLink(LinkStatus{.state = LinkState::connected}, false);
  write(QStringLiteral("Last login: Tue Sep 22 09:12:04 on ttys003\r\n") + prompt());
}

// A local shell restarts only after a failure. A remote session that is connected is left alone;
// otherwise a fresh 900 ms attempt replaces whatever step was pending.
template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::reconnectNow() {
  if (local_) {
    if (link_.state == LinkState::failed) startLocalShell();
    co_return;
  }
  if (link_.state == LinkState::connected) co_return;
  setLink(LinkStatus{.state = LinkState::connecting});
  schedule(900ms, [this] {
    timer_.reset();
    setLink(LinkStatus{.state = LinkState::connected});
    writeReattachNotice();
  });
}

// Records the user's choice and moves the link if needed. No path, or one the session doesn't
// know, just lifts the choice: the current connection stays as it is.
template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::usePath(std::optional<HostPath> path) {
  if (local_) co_return;
  std::optional<HostPath> chosen;
  if (path) {
    for (const HostPath& candidate : s_.paths) {
      if (candidate.sameEndpoint(*path)) {
        // The session's own entry is taken, not the caller's, because only the endpoint was
        // compared.
        chosen = candidate;
        break;
      }
    }
  }
  forcedPath_ = chosen;
  Q_EMIT this->forcedPathChanged();
  if (!chosen) co_return;
  // Already connected over this path: the choice is now recorded and there is nothing to switch.
  if (pathInUse_ && pathInUse_->sameEndpoint(*chosen) && link_.state == LinkState::connected) co_return;
  pathInUse_ = chosen;
  // Changed before logging, so the note and those after it carry the new endpoint.
  s_.endpoint = s_.user + '@' + chosen->address() + ':' + QString::number(chosen->port());
  log(QStringLiteral("path_forced"),
      chosen->label().isEmpty() ? chosen->address() + ':' + QString::number(chosen->port()) : chosen->label());
  cancelTimer();
  setLink(LinkStatus{.state = LinkState::reconnecting,
                     .attempt = 1,
                     .reason = QStringLiteral("path_switch"),
                     .nextRetryAt = nowPlus(600ms),
                     .forcedPath = chosen},
          false);
  schedule(600ms, [this, chosen] {
    timer_.reset();
    setLink(LinkStatus{.state = LinkState::connected, .forcedPath = chosen}, false);
    writeReattachNotice();
  });
}

// Types the script into the session as if by hand, so it is dropped unless the link is connected.
// The added line end makes the last line run: "ls" is sent as "ls" plus Enter. An unknown snippet
// does nothing.
template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::runSnippet(QString snippetId) {
  if (!s_.callbacks.snippetScript) co_return;
  std::optional<QString> script = s_.callbacks.snippetScript(snippetId);
  if (!script) co_return;
  if (!script->endsWith('\n')) *script += '\n';
  sendText(*script);
}

// The short way out: no links revoked, no record written, no log note. onClosed comes last, since
// the owner may let go of the session there.
template <class Base>
void FakeSessionOf<Base>::end() {
  cancelTimer();
  setLink(LinkStatus{.state = LinkState::closed}, false);
  if (s_.callbacks.onClosed) s_.callbacks.onClosed(*this);
}

// A line editor fed one character at a time. For "ls" and Enter, both letters are echoed and
// collected in line_, then Enter takes the line out, writes its output and prints a new prompt.
// Input is ignored while the link isn't connected.
template <class Base>
void FakeSessionOf<Base>::sendText(const QString& text) {
  if (link_.state != LinkState::connected) return;
  const LifetimeGuard guard = life_.guard();
  for (const QChar c : text) {
    const char16_t code = c.unicode();
    if (code == '\r' || code == '\n') {
      write(QStringLiteral("\r\n"));
      const QString line = std::exchange(line_, QString());
      write(fakeCommandOutput(line, s_.user, s_.promptHost));
      const QString trimmed = line.trimmed();
      if (trimmed == QLatin1String("exit") || trimmed == QLatin1String("logout")) {
        end();
        return;
      }
      write(prompt());
    } else if (code == 127 || code == 8) {
      if (!line_.isEmpty()) {
        line_.chop(1);
        // Steps back, overwrites the character with a space and steps back again, as a backspace
        // alone only moves the cursor.
        write(QStringLiteral("\b \b"));
      }
    } else if (code == 3) {
      line_.clear();
      write(QStringLiteral("^C\r\n") + prompt());
    } else if (code == 12) {
      // Ctrl+L clears the screen and moves to the top, then draws the prompt with the unfinished
      // line, which stays editable.
      write(kEscape + QStringLiteral("[2J") + kEscape + QStringLiteral("[H") + prompt() + line_);
    } else if (code == 4) {
      write(QStringLiteral("logout\r\n"));
      end();
      return;
    } else if (code > 31 || code == '\t') {
      line_ += c;
      write(QString(c));
    }
    // Writing can run handlers that destroy the session; after that, the loop must not touch its
    // members again.
    if (guard.gone()) return;
  }
}

// The order matters. Links are revoked while the session still counts as open, the state then
// turns to closed, a kept session is recorded, and onClosed comes last because it may release the
// session. A session that is already closed returns early and reports nothing twice.
template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::closing(bool keep) {
  cancelTimer();
  if (link_.state == LinkState::closed) co_return;
  const LifetimeGuard guard = life_.guard();
  if (s_.callbacks.revokeLinks) {
    QCoro::Task<void> revoking = s_.callbacks.revokeLinks(*this);
    co_await std::move(revoking);
    if (guard.gone()) co_return;
  }
  // Keeping needs the wish, a persistent session and a saved host. A typed address has no host id,
  // so it is never kept.
  const bool kept = keep && this->isPersistent() && s_.hostId.has_value();
  setLink(LinkStatus{.state = LinkState::closed}, false);
  log(QStringLiteral("disconnected"), kept                   ? QStringLiteral("kept")
                                      : this->isPersistent() ? QStringLiteral("kill-session")
                                                             : QStringLiteral("closed_by_user"));
  if (kept && s_.callbacks.recordKept) {
    QCoro::Task<void> recording = s_.callbacks.recordKept(*this);
    co_await std::move(recording);
    if (guard.gone()) co_return;
  }
  if (s_.callbacks.onClosed) s_.callbacks.onClosed(*this);
}

template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::close() {
  if (local_) {
    cancelTimer();
    if (link_.state != LinkState::closed) end();
    co_return;
  }
  // Without the callback the wish is to keep, though closing() can still decide against it.
  const bool keep = !s_.callbacks.closeKeepsSession || s_.callbacks.closeKeepsSession();
  QCoro::Task<void> task = closing(keep);
  co_await std::move(task);
}

template <class Base>
QCoro::Task<void> FakeSessionOf<Base>::terminate() {
  QCoro::Task<void> task = closing(false);
  co_await std::move(task);
}

// The template's bodies are in this file, so other files can link only against the bases
// instantiated here. A further base needs its own line.
template class FakeSessionOf<TerminalSession>;
template class FakeSessionOf<LocalTerminalSession>;

// Gives the same answer as typing the command, but leaves the transcript alone. Line ends become
// plain newlines, as there is no terminal to need the carriage return.
QCoro::Task<SshExecResult> FakeTerminalSession::exec(QString command, std::optional<QString>,
                                                     std::chrono::milliseconds) {
  if (!isConnected()) throw std::logic_error("the session is not connected");
  QString out = fakeCommandOutput(command, s_.user, s_.promptHost);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  co_return SshExecResult{out, QString(), 0};
}

// `id` is copied into the setup, not moved, because sessionId_ is built from it afterwards:
// without a given session id, "fs-3" becomes "localfs-3".
FakeLocalTerminalSession::FakeLocalTerminalSession(QString id, ActivePersistence persistence,
                                                   std::optional<QString> sessionId, FakeSessionCallbacks callbacks,
                                                   ConnectionLog& log, Clock& clock)
    : FakeSessionOf(localSetup(id, persistence, std::move(callbacks)), log, clock, true),
      sessionId_(sessionId.value_or(QStringLiteral("local") + id)) {}

}  // namespace quorindal::demo
