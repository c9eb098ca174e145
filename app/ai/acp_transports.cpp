/*
 * Runs an agent either as a local process under the login shell or as a command on an SSH host,
 * behind the same transport interface. Both kinds pass the process's output and its two ends to
 * the base class, which makes lines and signals of them, and both write each outgoing line with a
 * line feed. launchAcpAgent() chooses by whether a host is given, and for a host first waits until
 * its session is connected.
 */
#include "ai/acp_transports.h"

#include "core/lifetime.h"
#include "ssh/editor/git_clone.h"
#include "ssh/local/pty.h"
#include "ssh/session/resilient_session.h"
#include "ssh/transport/ssh_transport.h"

#include <QCoroProcess>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>

#include <map>

namespace quorindal {
namespace {

// An empty SHELL counts as unset, which leaves the choice to LocalShell::resolve().
QString loginShell() {
  std::map<QString, QString> environment;
  const QByteArray shell = qgetenv("SHELL");
  if (!shell.isEmpty()) environment[QStringLiteral("SHELL")] = QString::fromLocal8Bit(shell);
  return LocalShell::resolve(environment, QString()).path;
}

}  // namespace

LocalAcpTransport::LocalAcpTransport() : process_(new QProcess(this)) {}

LocalAcpTransport::~LocalAcpTransport() {
  // QProcess's own destructor would wait for the agent on this thread: a running one is killed
  // and left to go by itself once it has ended.
  if (process_->state() != QProcess::NotRunning) {
    // Our slots are cut off first, since this object is going away. Without a parent the process
    // is not deleted along with us; it is its own context for the last connection, which deletes
    // it once it has finished.
    process_->disconnect(this);
    process_->setParent(nullptr);
    QProcess* process = process_;
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->kill();
  }
}

QCoro::Task<std::shared_ptr<LocalAcpTransport>> LocalAcpTransport::start(AiAgentSpec spec, QString cwd,
                                                                         std::optional<QString> key) {
  // The constructor is private, so std::make_shared cannot be used.
  std::shared_ptr<LocalAcpTransport> transport(new LocalAcpTransport());
  QProcess* process = transport->process_;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : spec.environment(key)) environment.insert(name, value);
  process->setProcessEnvironment(environment);
  process->setWorkingDirectory(cwd);
  process->setStandardErrorFile(QProcess::nullDevice());  // the agent's own log: not ours to show
  process->setProgram(loginShell());
  process->setArguments({QStringLiteral("-lc"), spec.launch});
  // The connections hold a plain pointer: a shared one would keep the transport alive for as long
  // as its own process exists. As the context object, the transport takes the connections with it
  // when it goes.
  AcpTransport* self = transport.get();
  connect(process, &QProcess::readyReadStandardOutput, self,
          [self, process] { static_cast<LocalAcpTransport*>(self)->receive(process->readAllStandardOutput()); });
  connect(process, &QProcess::finished, self, [self, process](int code, QProcess::ExitStatus status) {
    auto* local = static_cast<LocalAcpTransport*>(self);
    // What is left in the pipe must be handed over before endOutput(), because bytes received
    // after it are dropped.
    local->receive(process->readAllStandardOutput());
    local->endOutput();
    // A crash has no exit code of its own and gives none; a normal exit with code 3 gives 3.
    local->endProcess(status == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt);
  });
  const bool started = co_await qCoro(process).start();
  if (!started) throw AcpStartException(process->errorString());
  co_return transport;
}

void LocalAcpTransport::send(const QString& line) {
  if (process_->state() != QProcess::Running) return;
  process_->write(line.toUtf8() + '\n');
}

// Only asks the agent to stop and does not wait for it: the end is announced later through
// `finished`. If the transport is destroyed before that, its destructor kills the process.
QCoro::Task<void> LocalAcpTransport::close() {
  if (process_->state() == QProcess::NotRunning) co_return;
  process_->closeWriteChannel();
  process_->terminate();
}

RemoteAcpTransport::RemoteAcpTransport(std::shared_ptr<SshProcess> process) : process_(std::move(process)) {
  SshProcess* raw = process_.get();
  connect(raw, &SshProcess::stdoutData, this, &RemoteAcpTransport::receive);
  connect(raw, &SshProcess::stdoutEnded, this, &RemoteAcpTransport::endOutput);
  connect(raw, &SshProcess::finished, this, [this, raw] {
    // Makes sure the output's end is recorded before the process's end. If stdoutEnded came
    // already, this call changes nothing.
    endOutput();
    endProcess(raw->exitStatus());
  });
}

// The host's account may use any shell; it only has to pass one quoted word on to sh, which runs
// the script.
QString RemoteAcpTransport::remoteCommand(const AiAgentSpec& spec, const QString& cwd) {
  return QStringLiteral("sh -c ") + GitClone::quote(AiAgents::remoteScript(spec, cwd));
}

QCoro::Task<std::shared_ptr<RemoteAcpTransport>> RemoteAcpTransport::start(OpenProcess openProcess, AiAgentSpec spec,
                                                                           QString cwd, std::optional<QString> key) {
  QCoro::Task<std::shared_ptr<SshProcess>> opening = openProcess(remoteCommand(spec, cwd));
  std::shared_ptr<SshProcess> process = co_await std::move(opening);
  std::shared_ptr<RemoteAcpTransport> transport(new RemoteAcpTransport(process));
  // Written before the transport is handed out, so that no protocol line can get ahead of it.
  process->write(AiAgents::remoteEnvironmentLine(spec.environment(key)));
  // The process may have ended before the constructor connected to its signals. The ends are then
  // entered by hand; entering them twice does no harm.
  if (process->isDone()) {
    transport->endOutput();
    transport->endProcess(process->exitStatus());
  }
  co_return transport;
}

void RemoteAcpTransport::send(const QString& line) {
  if (process_->isDone()) return;
  process_->write(line.toUtf8() + '\n');
}

QCoro::Task<void> RemoteAcpTransport::close() {
  // Done at once, waiting for no answer from the connection's thread: a chat let go as the
  // program ends closes when no event loop runs any more, and a wait would then never end,
  // holding the connection and its SSH thread past the program's bounded wait for them.
  // Closing the channel closes the agent's standard input on the host all the same.
  process_->kill();
  co_return;
}

QCoro::Task<std::shared_ptr<AcpTransport>> launchAcpAgent(AiAgentSpec spec, QString cwd, TerminalSession* host,
                                                          std::optional<QString> key, Clock& clock) {
  if (!host) {
    QCoro::Task<std::shared_ptr<LocalAcpTransport>> starting = LocalAcpTransport::start(spec, cwd, key);
    co_return co_await std::move(starting);
  }
  auto* session = qobject_cast<ResilientSession*>(host);
  if (!session) throw AcpException(AcpException::kNotConnected, QStringLiteral("not connected"));
  // The session can be destroyed while we wait for it; the QPointer then turns null, which is why
  // it is checked after the wait and once more when the process is opened.
  QPointer<ResilientSession> watched(session);
  QCoro::Task<bool> waiting = GitCloneService::waitConnected(*session, clock);
  const bool connected = co_await std::move(waiting);
  if (!connected || !watched) throw AcpException(AcpException::kNotConnected, QStringLiteral("not connected"));
  RemoteAcpTransport::OpenProcess open = [watched](QString command) -> QCoro::Task<std::shared_ptr<SshProcess>> {
    if (!watched) throw AcpException(AcpException::kNotConnected, QStringLiteral("not connected"));
    return watched->openProcess(std::move(command));
  };
  QCoro::Task<std::shared_ptr<RemoteAcpTransport>> starting = RemoteAcpTransport::start(open, spec, cwd, key);
  co_return co_await std::move(starting);
}

}  // namespace quorindal
