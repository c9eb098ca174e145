#pragma once

// The application's one current assistant conversation: reused when the pane is opened again
// for the same folder, host and agent, replaced otherwise (and always after a failure).

#include "ai/ai_chat.h"
#include "core/notifier.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class Clock;
class TerminalSession;

class AiChatController {
 public:
  // The stored key of a provider, read at the time of the call.
  using KeyLookup = std::function<std::optional<QString>(AiProvider)>;

  AiChatController(AcpLauncher launcher, KeyLookup keys, Clock& clock);
  ~AiChatController();

  // The chat for that folder, host and agent, reused or new (then started without waiting).
  AiChat& open(const QString& cwd, TerminalSession* host, AiAgentKind kind);

  // The current chat, or null.
  const Notifier<AiChat*>& state() const { return state_; }
  AiChat* current() const { return state_.value(); }
  AiAgentKind lastKind() const { return lastKind_; }

 private:
  AcpLauncher launcher_;
  KeyLookup keys_;
  Clock& clock_;
  std::unique_ptr<AiChat> chat_;
  AiAgentKind lastKind_ = AiAgentKind::claudeCode;
  Notifier<AiChat*> state_{nullptr};
};

}  // namespace quorindal
