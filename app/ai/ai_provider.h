#pragma once

#include <QString>

namespace quorindal {

// The AI providers whose key the user may store, in the order the settings list them.
enum class AiProvider { anthropic, openai, gemini, zai };

// The provider's name as a stored credential names it: "anthropic", "openai", "gemini", "zai".
QString aiProviderName(AiProvider provider);

}  // namespace quorindal
