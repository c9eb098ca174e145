#pragma once

// The assistant in the state container: the one current conversation, and how agents start.

#include "ai/ai_chat_controller.h"
#include "ui/app/provider_container.h"

namespace quorindal {

// Starts an agent on this computer or on a host session (waiting for it on the application's
// clock); tests override it with the scripted agent.
extern const Provider<AcpLauncher> acpLauncherProvider;
// The current chat; its keys are read from the vault at each open. Disposing it ends the chat.
extern const Provider<AiChatController> aiChatProvider;

}  // namespace quorindal
