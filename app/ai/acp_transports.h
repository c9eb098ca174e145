#pragma once

// The two ways an agent runs: on this computer under the user's login shell, or on an SSH host
// through the host session's command channel, its environment (the key) on standard input.

#include "ai/acp_transport.h"
#include "ai/ai_agents.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace quorindal {

class Clock;
class SshProcess;
class TerminalSession;

// A start that failed before the agent could speak: the shell or folder is missing, the
// host's channel did not open.
class AcpStartException : public std::runtime_error {
 public:
  explicit AcpStartException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class LocalAcpTransport final : public AcpTransport {
  Q_OBJECT
 public:
  // The login shell ($SHELL, else /bin/zsh, else /bin/sh) runs `spec.launch` in `cwd`, with the
  // agent's environment added to ours. Throws AcpStartException.
  static QCoro::Task<std::shared_ptr<LocalAcpTransport>> start(AiAgentSpec spec, QString cwd,
                                                               std::optional<QString> key);
  ~LocalAcpTransport() override;

  void send(const QString& line) override;
  QCoro::Task<void> close() override;

 private:
  LocalAcpTransport();
  QProcess* process_;
};

class RemoteAcpTransport final : public AcpTransport {
  Q_OBJECT
 public:
  using OpenProcess = std::function<QCoro::Task<std::shared_ptr<SshProcess>>(QString command)>;

  // "sh -c" and the quoted remote script through `openProcess`; the environment line is the
  // first thing written to its input. Throws what `openProcess` throws.
  static QCoro::Task<std::shared_ptr<RemoteAcpTransport>> start(OpenProcess openProcess, AiAgentSpec spec, QString cwd,
                                                                std::optional<QString> key);
  // The command line run on the host (it holds no key).
  static QString remoteCommand(const AiAgentSpec& spec, const QString& cwd);

  void send(const QString& line) override;
  QCoro::Task<void> close() override;

 private:
  explicit RemoteAcpTransport(std::shared_ptr<SshProcess> process);
  std::shared_ptr<SshProcess> process_;
};

// Starts an agent: on this computer without a host; on the host when it is an SSH session that
// is (or within 45 s on `clock` becomes) connected; otherwise fails with -32098 "not connected".
QCoro::Task<std::shared_ptr<AcpTransport>> launchAcpAgent(AiAgentSpec spec, QString cwd, TerminalSession* host,
                                                          std::optional<QString> key, Clock& clock);

}  // namespace quorindal
