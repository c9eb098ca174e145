#pragma once

// The AI coding agents the assistant can start: how each starts in protocol mode, which
// variables carry the user's key, how it is installed, and the script that starts one on a
// host with its environment read from standard input (never from its command line).

#include "ai/ai_provider.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quorindal {

enum class AiAgentKind { claudeCode, codex, gemini, zaiClaudeCode };

// Name → value, in the order set.
using AiEnvironment = std::vector<std::pair<QString, QString>>;

struct AiAgentSpec {
  AiAgentKind kind;
  AiProvider provider;
  QString launch;  // a shell command line
  std::vector<QString> keyVariables;
  AiEnvironment extraEnvironment;
  QString install;
  QString keyUrl;

  // `extraEnvironment`, then every key variable set to `key` when there is one.
  AiEnvironment environment(const std::optional<QString>& key) const;
};

class AiAgents {
 public:
  // The versions of the protocol adapters that a launch falls back to and the install
  // command names: exact, so nothing published later runs with the user's key unasked.
  // Raise them on purpose, after trying the new release.
  static constexpr const char* kClaudeAdapter = "@agentclientprotocol/claude-agent-acp@0.101.0";
  static constexpr const char* kCodexAdapter = "@agentclientprotocol/codex-acp@2.13.0";

  static const std::array<AiAgentSpec, 4>& all();
  static const AiAgentSpec& of(AiAgentKind kind);

  // The sh script a host runs: reads one line of name=base64 words, exports them, enters
  // `cwd` (the login folder when that fails) and becomes the login shell running the agent.
  static QString remoteScript(const AiAgentSpec& spec, const QString& cwd);
  // The first line written to that script: the words joined by spaces, then "\n".
  static QByteArray remoteEnvironmentLine(const AiEnvironment& environment);
};

}  // namespace quorindal
