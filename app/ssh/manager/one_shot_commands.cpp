/*
 * Runs a command or opens a port forward over a connection made for that one purpose. run
 * connects, lets execute gather the output, closes the connection and only then returns or
 * rethrows. openTunnel hands its connection over to an SshLocalTunnel, which holds it until it is
 * closed or destroyed. Connection failures become CommandRunException, with a code from
 * commandCode or tunnelCode.
 */
#include "ssh/manager/one_shot_commands.h"

#include "core/error_type_name.h"
#include "core/notifier.h"
#include "ssh/transport/capped_buffer.h"

#include <QCoroSignal>

#include <exception>

namespace quorindal {
namespace {

using SteadyClock = std::chrono::steady_clock;

QString failureMessageOf(const SshConnectException& failure) {
  return failure.detail().value_or(sshConnectFailureName(failure.kind()));
}

// A timeout while connecting is reported as "unreachable", which leaves "timeout" from run to mean
// that the command itself took too long.
QString commandCode(SshConnectFailure kind) {
  switch (kind) {
    case SshConnectFailure::authFailed:
      return QStringLiteral("auth_failed");
    case SshConnectFailure::hostKeyRejected:
      return QStringLiteral("host_key_unknown");
    case SshConnectFailure::unreachable:
    case SshConnectFailure::timeout:
      return QStringLiteral("unreachable");
    case SshConnectFailure::other:
      break;
  }
  return QStringLiteral("failed");
}

// Differs from commandCode in two cases: a connect timeout keeps its own code, and `other` becomes
// "unreachable". In openTunnel, "failed" is thus left for a forward that could not be opened.
QString tunnelCode(SshConnectFailure kind) {
  switch (kind) {
    case SshConnectFailure::authFailed:
      return QStringLiteral("auth_failed");
    case SshConnectFailure::hostKeyRejected:
      return QStringLiteral("host_key_unknown");
    case SshConnectFailure::timeout:
      return QStringLiteral("timeout");
    case SshConnectFailure::unreachable:
    case SshConnectFailure::other:
      break;
  }
  return QStringLiteral("unreachable");
}

// Reads both streams to their ends (keeping at most the cap of each), then the exit status.
QCoro::Task<CommandResult> execute(SshTransport& transport, QString command, std::chrono::milliseconds timeout) {
  QCoro::Task<std::shared_ptr<SshProcess>> opening = transport.openProcess(command);
  const std::shared_ptr<SshProcess> process = co_await std::move(opening);
  QObject context;  // ends the connections below with this frame
  CappedBuffer out;
  CappedBuffer err;
  Notifier<int> streamsEnded(0);
  // The handlers are connected before the next suspension, so output that arrives while stdin is
  // being closed is still collected.
  QObject::connect(process.get(), &SshProcess::stdoutData, &context, [&out](const QByteArray& b) { out.add(b); });
  QObject::connect(process.get(), &SshProcess::stderrData, &context, [&err](const QByteArray& b) { err.add(b); });
  const auto countEnd = [&streamsEnded] { streamsEnded.set(streamsEnded.value() + 1); };
  QObject::connect(process.get(), &SshProcess::stdoutEnded, &context, countEnd);
  QObject::connect(process.get(), &SshProcess::stderrEnded, &context, countEnd);
  // Gives the command an end of input. One that reads stdin would otherwise wait until the
  // timeout.
  QCoro::Task<void> closingInput = process->closeStdin();
  co_await std::move(closingInput);

  // One deadline covers both streams and is not restarted. With a timeout of 10 s and stdout
  // ending after 4 s, stderr has at most 6 s left.
  const auto deadline = SteadyClock::now() + timeout;
  while (streamsEnded.value() < 2) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    bool changed = false;
    // Less than a full millisecond is cut to 0 and counts as expired. A negative value must not
    // reach qCoro, where -1 means waiting without a limit.
    if (left.count() > 0) {
      // qCoro resumes through a queued call: when both streams end in one turn, the second call
      // would run into this wait's awaiter after it went. A relay of this wait alone takes its
      // pending calls with it when it goes.
      NotifierSignals relay;
      QObject::connect(&streamsEnded, &NotifierSignals::changed, &relay, &NotifierSignals::changed);
      auto waiting = qCoro(&relay, &NotifierSignals::changed, left);
      changed = (co_await std::move(waiting)).has_value();
    }
    // The count is read again after the wait: if the second stream ended just as time ran out, the
    // result is still used and the process is not killed.
    if (!changed && streamsEnded.value() < 2) {
      process->kill();
      throw CommandRunException(QStringLiteral("timeout"));
    }
  }
  // The streams can end before the exit status arrives. `finished` is awaited only if the process
  // is not done yet, as a signal already sent would not come again, and the wait is bounded in
  // case it never comes.
  if (!process->isDone()) {
    auto exiting = qCoro(process.get(), &SshProcess::finished, OneShotCommands::kExitStatusWait);
    co_await std::move(exiting);
  }
  co_return CommandResult{.stdout = out.text(),
                          .stderr = err.text(),
                          .exitCode = process->exitStatus(),
                          .truncated = out.truncated() || err.truncated()};
}

// Owns the connection and the forward on it. The port is copied at construction, so port() still
// answers after close() has given the forward up. port_ must stay declared after forward_, because
// its initializer reads that member.
class SshLocalTunnel final : public LocalTunnel {
 public:
  SshLocalTunnel(std::unique_ptr<SshTransport> transport, std::shared_ptr<ForwardHandle> forward)
      : transport_(std::move(transport)), forward_(std::move(forward)), port_(forward_->boundPort()) {}
  // A destructor cannot await, so a tunnel that was not closed just has its connection destroyed.
  // After close() transport_ is null and nothing happens here.
  ~SshLocalTunnel() override {
    if (transport_) transport_->destroy();
  }

  int port() const override { return port_; }

  QCoro::Task<void> close() override {
    // Both members are moved into this frame before the first suspension. A second close(), or the
    // destructor running meanwhile, finds them null and releases nothing twice.
    std::shared_ptr<ForwardHandle> forward = std::move(forward_);
    std::unique_ptr<SshTransport> transport = std::move(transport_);
    if (forward) {
      try {
        co_await forward->close();
      } catch (const std::exception&) {
        // The connection goes next anyway.
      }
    }
    if (transport) transport->destroy();
  }

 private:
  std::unique_ptr<SshTransport> transport_;
  std::shared_ptr<ForwardHandle> forward_;
  int port_;
};

}  // namespace

QCoro::Task<CommandResult> OneShotCommands::run(OneShotTarget target, CredentialsReader credentials, QString command,
                                                std::chrono::milliseconds connectTimeout,
                                                std::chrono::milliseconds timeout) {
  // Taken before connecting, so `elapsed` includes the connection time, while `timeout` limits
  // only the wait for the command's output.
  const auto start = SteadyClock::now();
  std::unique_ptr<SshTransport> transport;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting =
        connectOneShot(connector_, pins_, target, credentials(), connectTimeout);
    transport = co_await std::move(connecting);
  } catch (const SshConnectException& failure) {
    logOneShot(log_, target, QStringLiteral("failed"), "mcp_command: " + sshConnectFailureName(failure.kind()));
    throw CommandRunException(commandCode(failure.kind()), failureMessageOf(failure));
  } catch (const std::exception& error) {
    throw CommandRunException(QStringLiteral("failed"), errorTypeName(error));
  }

  // Keeps the error until the connection is closed, since a handler cannot co_await.
  std::exception_ptr failure;
  CommandResult result;
  try {
    QCoro::Task<CommandResult> running = execute(*transport, command, timeout);
    result = co_await std::move(running);
    result.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start);
  } catch (const CommandRunException&) {
    // Passed on unchanged so that its code survives, such as "timeout" from execute; other
    // exceptions become "failed".
    failure = std::current_exception();
  } catch (const std::exception& error) {
    failure = std::make_exception_ptr(CommandRunException(QStringLiteral("failed"), errorTypeName(error)));
  }
  QCoro::Task<void> closing = closeOneShot(std::move(transport));
  co_await std::move(closing);
  if (failure) std::rethrow_exception(failure);
  co_return result;
}

QCoro::Task<std::shared_ptr<LocalTunnel>> OneShotCommands::openTunnel(OneShotTarget target,
                                                                      CredentialsReader credentials,
                                                                      QString destinationAddress, int destinationPort) {
  std::unique_ptr<SshTransport> transport;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting =
        connectOneShot(connector_, pins_, target, credentials(), tunnelConnectTimeout_);
    transport = co_await std::move(connecting);
  } catch (const SshConnectException& failure) {
    logOneShot(log_, target, QStringLiteral("failed"), "db_tunnel: " + sshConnectFailureName(failure.kind()));
    throw CommandRunException(tunnelCode(failure.kind()), failureMessageOf(failure));
  }

  std::shared_ptr<ForwardHandle> forward;
  try {
    // Port 0 lets the system choose a free port; boundPort() then tells which one it was.
    QCoro::Task<std::shared_ptr<ForwardHandle>> opening =
        transport->openLocalForward(QStringLiteral("127.0.0.1"), 0, destinationAddress, destinationPort);
    forward = co_await std::move(opening);
  } catch (const std::exception& error) {
    // closeOneShot would have to be awaited, which a handler cannot do, so the connection is
    // destroyed directly.
    transport->destroy();
    throw CommandRunException(QStringLiteral("failed"), errorTypeName(error));
  }
  // Must come before the return below, which moves `forward` away.
  logOneShot(log_, target, QStringLiteral("db_tunnel"),
             destinationAddress + ':' + QString::number(destinationPort) + QStringLiteral(" via 127.0.0.1:") +
                 QString::number(forward->boundPort()));
  co_return std::make_shared<SshLocalTunnel>(std::move(transport), std::move(forward));
}

}  // namespace quorindal
