#pragma once

// The texts of the MCP connector's confirmation card.

#include "l10n/text.h"

namespace quorindal::mcp_texts {

extern const Text asksToRun;
extern const Text onHost;
extern const Text snippetOnHost;
extern const Text note;
extern const Text alwaysAllowFor;
extern const Text alwaysWarning;
extern const Text countdown;
extern const Text refuse;
extern const Text allowOnce;
extern const Text allowAlways;

}  // namespace quorindal::mcp_texts
