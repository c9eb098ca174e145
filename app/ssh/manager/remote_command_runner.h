#pragma once

#include "ssh/transport/ssh_exec_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

// What one-shot remote work needs from an open SSH session: whether it is connected, and a
// command run on an exec channel beside the terminal's shell.
class RemoteCommandRunner {
 public:
  virtual ~RemoteCommandRunner() = default;

  virtual bool isConnected() const = 0;

  // Runs `command`; with `stdinText`, writes it and closes the input. Throws
  // TimeoutException when `timeout` passes first (the channel is closed), and a state error
  // when the session is not connected.
  virtual QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText,
                                          std::chrono::milliseconds timeout) = 0;
};

}  // namespace quorindal
