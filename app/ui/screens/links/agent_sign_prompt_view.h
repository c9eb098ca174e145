#pragma once

// The question the link agent asks before a vault key signs for a session's host. "Refuse"
// holds the keyboard focus when the dialog opens: an Enter typed for the terminal as it
// appears must never approve a signature.

#include "ssh/links/agent_sign_prompt.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quorindal {

class AppLocalizations;
class VoButton;
class VoText;

// "<requester> asks for a signature with the key <key> (<fingerprint>) for <target>."
QString agentSignBodyText(const AppLocalizations& l10n, const AgentSignPrompt& prompt);

class AgentSignPromptView : public QWidget {
  Q_OBJECT

 public:
  AgentSignPromptView(AgentSignPrompt prompt, std::function<void(bool allow)> onDecision, QWidget* parent = nullptr);

  VoButton* refuseButton() const { return refuse_; }
  VoButton* allowButton() const { return allow_; }

 private:
  AgentSignPrompt prompt_;
  std::function<void(bool)> onDecision_;
  VoText* title_ = nullptr;
  VoText* body_ = nullptr;
  VoButton* refuse_ = nullptr;
  VoButton* allow_ = nullptr;
};

// Shows the dialog over the window of `context`; only "Allow" answers yes. Closed any other
// way, or without a window, it answers no.
QCoro::Task<bool> showAgentSignPrompt(QWidget* context, AgentSignPrompt prompt);

}  // namespace quorindal
