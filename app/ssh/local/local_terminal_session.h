#pragma once

#include "ssh/session/terminal_session.h"

namespace quorindal {

// A shell of this computer on a pseudo-terminal, listed beside the SSH sessions. Its `id` is
// "local-" followed by `sessionId`.
class LocalTerminalSession : public TerminalSession {
  Q_OBJECT
 public:
  using TerminalSession::TerminalSession;

  // The persistent session id; it also names the local tmux or screen session.
  virtual QString sessionId() const = 0;
  // The path of the user's shell.
  virtual QString shell() const = 0;
  // A local multiplexer keeps the shell alive, so the session can be kept and reopened.
  virtual bool shareable() const = 0;
  // Only a local multiplexer keeps a local shell alive to attach to again.
  std::optional<QString> persistentSessionId() const override {
    if (shareable()) return sessionId();
    return std::nullopt;
  }
};

}  // namespace quorindal
