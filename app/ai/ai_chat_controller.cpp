/*
 * Keeps at most one conversation alive: open either hands back the current chat or disposes it,
 * builds a replacement, publishes that through state_ and only then destroys the old object.
 */
#include "ai/ai_chat_controller.h"

#include "ssh/session/terminal_session.h"

namespace quorindal {

AiChatController::AiChatController(AcpLauncher launcher, KeyLookup keys, Clock& clock)
    : launcher_(std::move(launcher)), keys_(std::move(keys)), clock_(clock) {}

AiChatController::~AiChatController() {
  if (chat_) chat_->dispose();
}

AiChat& AiChatController::open(const QString& cwd, TerminalSession* host, AiAgentKind kind) {
  const std::optional<QString> hostId = host ? std::optional<QString>(host->id()) : std::nullopt;
  // A different folder, agent or host id, or a failed chat, falls through to replacement; without
  // a host, only a chat that has no host session id either is reused.
  if (chat_ && chat_->spec().kind == kind && chat_->cwd() == cwd && chat_->hostSessionId() == hostId &&
      chat_->current().status != AiChatStatus::failed) {
    return *chat_;
  }
  if (chat_) chat_->dispose();
  lastKind_ = kind;
  const AiAgentSpec& spec = AiAgents::of(kind);
  auto chat = std::make_unique<AiChat>(spec, cwd, host, keys_ ? keys_(spec.provider) : std::nullopt, launcher_, clock_);
  // The old chat goes after the new one is announced: a listener never reads a dead one.
  std::unique_ptr<AiChat> old = std::exchange(chat_, std::move(chat));
  state_.set(chat_.get());
  old.reset();
  chat_->start();
  return *chat_;
}

}  // namespace quorindal
