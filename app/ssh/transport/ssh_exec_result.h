#pragma once

#include <QString>

#include <optional>

namespace quorindal {

// What a command run on a host's exec channel gave back.
struct SshExecResult {
  QString stdout;
  QString stderr;
  std::optional<int> exitCode;  // none when the server sent no exit status
};

}  // namespace quorindal
