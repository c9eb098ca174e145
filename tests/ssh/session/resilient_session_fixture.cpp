/*
 * Gives the session tests a complete environment to run real sessions in, plus the helpers that
 * drive and watch them. The callbacks handed to a session read the fixture's own flags and lists
 * when called and record what happened in others, so a test can change an answer midway and
 * inspect the calls afterwards. Sessions made through open() are owned by the fixture and already
 * started; closeAll ends them, also on destruction. Waiting goes through eventually, which moves a
 * manual clock forward when one is in use.
 */
#include "ssh/session/resilient_session_fixture.h"

#include "ssh/manager/remote_script.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include <QCoreApplication>

namespace quorindal::test {
namespace {

QCoro::Task<SshCredentials> give(SshCredentials credentials) { co_return credentials; }

QCoro::Task<bool> decide(bool yes) { co_return yes; }

QCoro::Task<void> nothing() { co_return; }

}  // namespace

// The provider hands out a new copy on each call, so a reconnect gets the same credentials as the
// first login.
ResilientSession::CredentialsProvider fixedCredentials(SshCredentials credentials) {
  return [credentials] { return give(credentials); };
}

int hostStatus(const TestSshServer& sshd, const QString& command) {
  // As the engine sends its own scripts: on sh's input, whatever the login shell.
  const QString script = "TERM=xterm-256color; export TERM\n" + command;
  return sshd.runAsUser(kRemoteScriptCommand, remoteScriptInput(script).toUtf8()).exitCode;
}

// The connection is tied to context_, so it ends with the recorder even if the session lives on.
StatusRecorder::StatusRecorder(ResilientSession& session) {
  QObject::connect(&session, &TerminalSession::linkChanged, &context_,
                   [this, &session] { statuses_.append(session.link()); });
}

QList<LinkState> StatusRecorder::states() const {
  QList<LinkState> states;
  for (const LinkStatus& status : statuses_) states.append(status.state);
  return states;
}

// Folds runs of the same state into one: connecting, connecting, connected, connecting gives
// connecting, connected, connecting. A state that comes back later is kept.
QList<LinkState> StatusRecorder::transitions() const {
  QList<LinkState> folded;
  for (const LinkStatus& status : statuses_) {
    if (folded.isEmpty() || folded.last() != status.state) folded.append(status.state);
  }
  return folded;
}

ResilientSessionTest::ResilientSessionTest() = default;

ResilientSessionTest::~ResilientSessionTest() { closeAll(); }

// Terminates instead of closing, so remote sessions are not left behind just because keepsSession
// is set. Sessions already closed are skipped.
void ResilientSessionTest::closeAll() {
  for (auto& session : sessions) {
    if (session->state() != LinkState::closed) runTask(session->terminate(), std::chrono::seconds(20));
  }
  sessions.clear();
  // Objects released with deleteLater go only when their event is delivered, so it is delivered
  // here, before the test tears down what they use.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The result points into this fixture and its lambdas capture it, so a session must not outlive
// the fixture.
SessionEnvironment ResilientSessionTest::environment() {
  SessionEnvironment env;
  env.connector = &connector;
  env.network = &network;
  env.log = log.get();
  env.hostKeys = &hostKeys;
  env.hostKeyDecider = [this]() -> HostKeyDecider {
    return [this](HostKeyPrompt prompt) {
      prompts.append(prompt);
      return decide(trustNewKeys);
    };
  };
  env.vaultStatus = &vault->status();
  // An unknown id gives null, which runSnippet turns into its "unknown snippet" error.
  env.snippetById = [this](const QString& id) -> SnippetItemPtr {
    for (const SnippetItemPtr& snippet : std::as_const(snippets)) {
      if (snippet->id() == id) return snippet;
    }
    return nullptr;
  };
  env.forwardsForHost = [this](const QString& hostId) {
    QList<PortForwardItemPtr> found;
    for (const PortForwardItemPtr& forward : std::as_const(forwards)) {
      if (forward->hostId() == hostId) found.append(forward);
    }
    return found;
  };
  env.connectTimeout = std::chrono::seconds(10);
  env.liveSessions = &liveSessions;
  env.touchHost = [this](const QString& hostId, std::optional<HostPath> path, bool reconnection) {
    // Joins the parts with spaces: host "h1" without a path, on a reconnection, is recorded as "h1
    // reconnection".
    touched.append(hostId + (path ? QStringLiteral(" ") + path->key() : QString()) +
                   (reconnection ? QStringLiteral(" reconnection") : QString()));
  };
  env.onAttached = [this](ResilientSession&, bool reconnection) {
    attached.append(reconnection ? QStringLiteral("reconnection") : QStringLiteral("first"));
    return nothing();
  };
  env.revokeLinks = [this](ResilientSession&) {
    ++revokeCalls;
    return nothing();
  };
  env.closeKeepsSession = [this] { return keepsSession; };
  env.clock = sessionClock;
  return env;
}

SessionSpec ResilientSessionTest::specFor(const QString& address, int port, const QString& user,
                                          SessionPersistence persistence, std::optional<QString> hostId) {
  SessionSpec spec;
  spec.endpoint = SshEndpoint{address, port, user};
  spec.label = QStringLiteral("web");
  spec.hostId = std::move(hostId);
  spec.persistence = persistence;
  return spec;
}

SessionSpec ResilientSessionTest::specFor(const TestSshServer& sshd, SessionPersistence persistence) {
  return specFor(sshd.host(), sshd.port(), sshd.user(), persistence);
}

ResilientSession& ResilientSessionTest::open(SessionSpec spec, SshCredentials credentials,
                                             ResilientSession::Options options) {
  return open(std::move(spec), std::move(credentials), environment(), std::move(options));
}

ResilientSession& ResilientSessionTest::open(SessionSpec spec, SshCredentials credentials, SessionEnvironment env,
                                             ResilientSession::Options options) {
  // Stored before it is started, so closeAll finds the session whatever becomes of the start.
  sessions.push_back(std::make_unique<ResilientSession>(fixedCredentials(std::move(credentials)), std::move(env),
                                                        std::move(spec), std::move(options)));
  ResilientSession& session = *sessions.back();
  session.start();
  return session;
}

// With a manual clock, backoffs pass only when the clock is moved, so each round waits up to 20 ms
// of real time and then advances it by step. The limit is real time in both cases. The condition
// is tried once more at the end, for the effect of the last advance.
bool ResilientSessionTest::eventually(const std::function<bool()>& condition, Ms limit, Ms step) {
  auto* manual = dynamic_cast<ManualClock*>(sessionClock);
  if (!manual) return waitUntil(condition, limit);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitUntil(condition, Ms(20))) return true;
    manual->advance(step);
  }
  return condition();
}

bool ResilientSessionTest::reaches(const ResilientSession& session, LinkState state, Ms limit) {
  return eventually([&] { return session.state() == state; }, limit);
}

// Gives zero when no retry is planned, because the missing time is replaced by now.
ResilientSessionTest::Ms ResilientSessionTest::untilRetry(const ResilientSession& session) const {
  const Timestamp now = Timestamp::fromDateTime(clock.now());
  return Ms(session.link().nextRetryAt.value_or(now).millis() - now.millis());
}

// Line numbers start at firstLine, not at 0: with firstLine 200 and 50 lines, it reads 200 to 249.
// Lines are searched one by one, so text that wraps onto the next is not found.
bool ResilientSessionTest::shows(ResilientSession& session, const QString& text) {
  return session.terminal().read([&](const TerminalModel& terminal) {
    for (qint64 line = terminal.firstLine(); line < terminal.firstLine() + terminal.lineCount(); ++line) {
      if (terminal.lineText(line).contains(text)) return true;
    }
    return false;
  });
}

// The terminal also shows the typed line and older output, so expected must be text that appears
// in neither, such as a value the shell has to compute.
bool ResilientSessionTest::typeAndSee(ResilientSession& session, const QString& line, const QString& expected,
                                      Ms limit) {
  session.sendText(line + QLatin1Char('\n'));
  return eventually([&] { return shows(session, expected); }, limit);
}

}  // namespace quorindal::test
