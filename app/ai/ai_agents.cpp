/*
 * Describes the four startable agents in one table and turns an entry into what a host needs to
 * run it. The script from remoteScript() and the line from remoteEnvironmentLine() are two halves
 * of one protocol: the script's first act is to read that line, so the line must be the first
 * thing written to its input. environment() builds the name and value pairs that the line encodes.
 */
#include "ai/ai_agents.h"

#include "ssh/editor/git_clone.h"

#include <QByteArrayList>
#include <QStringList>

#include <algorithm>

namespace quorindal {
namespace {

// Both inserted words go into the shell line unquoted, so they must be plain words. For codex-acp
// the installed program is run when `command -v` finds it, otherwise npx fetches the pinned
// package. `exec` replaces the shell, leaving the agent directly on its input and output.
QString adapterLaunch(const QString& program, const char* package) {
  return QStringLiteral("command -v %1 >/dev/null 2>&1 && exec %1 || exec npx -y %2")
      .arg(program, QLatin1String(package));
}

// of() uses the enum value as an index, so the rows must stay in the order of AiAgentKind.
const std::array<AiAgentSpec, 4> kAgents{{
    {AiAgentKind::claudeCode,
     AiProvider::anthropic,
     adapterLaunch(QStringLiteral("claude-agent-acp"), AiAgents::kClaudeAdapter),
     {QStringLiteral("ANTHROPIC_API_KEY")},
     {},
     QStringLiteral("npm i -g @anthropic-ai/claude-code@2.1.348 ") + QLatin1String(AiAgents::kClaudeAdapter),
     QStringLiteral("https://console.anthropic.com/settings/keys")},
    {AiAgentKind::codex,
     AiProvider::openai,
     adapterLaunch(QStringLiteral("codex-acp"), AiAgents::kCodexAdapter),
     {QStringLiteral("OPENAI_API_KEY"), QStringLiteral("CODEX_API_KEY")},
     {{QStringLiteral("NO_BROWSER"), QStringLiteral("1")}},
     QStringLiteral("npm i -g @openai/codex@0.177.3 ") + QLatin1String(AiAgents::kCodexAdapter),
     QStringLiteral("https://platform.openai.com/api-keys")},
    {AiAgentKind::gemini,
     AiProvider::gemini,
     QStringLiteral("exec gemini --acp"),
     {QStringLiteral("GEMINI_API_KEY")},
     {},
     QStringLiteral("npm i -g @google/gemini-cli@0.61.0"),
     QStringLiteral("https://aistudio.google.com/apikey")},
    {AiAgentKind::zaiClaudeCode,
     AiProvider::zai,
     adapterLaunch(QStringLiteral("claude-agent-acp"), AiAgents::kClaudeAdapter),
     {QStringLiteral("ANTHROPIC_AUTH_TOKEN")},
     {{QStringLiteral("ANTHROPIC_BASE_URL"), QStringLiteral("https://api.z.ai/api/anthropic")},
      {QStringLiteral("API_TIMEOUT_MS"), QStringLiteral("3000000")}},
     QStringLiteral("npm i -g @anthropic-ai/claude-code@2.1.348 ") + QLatin1String(AiAgents::kClaudeAdapter),
     QStringLiteral("https://z.ai/manage-apikey/apikey-list")},
}};

}  // namespace

QString aiProviderName(AiProvider provider) {
  switch (provider) {
    case AiProvider::anthropic:
      return QStringLiteral("anthropic");
    case AiProvider::openai:
      return QStringLiteral("openai");
    case AiProvider::gemini:
      return QStringLiteral("gemini");
    case AiProvider::zai:
      return QStringLiteral("zai");
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // provider lacks a name.
  return QStringLiteral("anthropic");
}

// A missing or empty key leaves just the extras, so no key variable is set to an empty text. For
// codex with key "k" the result is NO_BROWSER=1, OPENAI_API_KEY=k, CODEX_API_KEY=k.
AiEnvironment AiAgentSpec::environment(const std::optional<QString>& key) const {
  AiEnvironment environment = extraEnvironment;
  if (!key || key->isEmpty()) return environment;
  for (const QString& name : keyVariables) {
    auto found =
        std::find_if(environment.begin(), environment.end(), [&](const auto& entry) { return entry.first == name; });
    // The key replaces an extra of the same name in place, so it adds no second entry for that
    // name.
    if (found != environment.end()) {
      found->second = *key;
    } else {
      environment.emplace_back(name, *key);
    }
  }
  return environment;
}

const std::array<AiAgentSpec, 4>& AiAgents::all() { return kAgents; }

const AiAgentSpec& AiAgents::of(AiAgentKind kind) { return kAgents[std::size_t(kind)]; }

// `read` takes one line and leaves the rest of the input to the agent; input that ends before a
// newline exits with 97. Each word is cut at its first "=", so base64 padding survives: "A=MQ=="
// exports A as 1. `-D` is tried for a base64 tool that rejects `-d`. The login shell reads the
// user's profile, so programs on a PATH set there are found.
QString AiAgents::remoteScript(const AiAgentSpec& spec, const QString& cwd) {
  const QStringList lines{
      QStringLiteral("IFS= read -r QX_ENV || exit 97"),
      QStringLiteral("for kv in $QX_ENV; do n=${kv%%=*}; v=$(printf %s \"${kv#*=}\" | base64 -d 2>/dev/null || "
                     "printf %s \"${kv#*=}\" | base64 -D); export \"$n=$v\"; done"),
      QStringLiteral("unset QX_ENV kv n v"),
      QStringLiteral("cd ") + GitClone::shellPath(cwd) + QStringLiteral(" 2>/dev/null || cd"),
      QStringLiteral("exec \"${SHELL:-/bin/sh}\" -lc ") + GitClone::quote(spec.launch),
  };
  return lines.join(QLatin1Char('\n'));
}

// Base64 keeps spaces and newlines in a value from breaking the line into wrong words:
// NO_BROWSER=1 becomes "NO_BROWSER=MQ==". Names are written as they are. An empty environment
// still yields the newline the script waits for.
QByteArray AiAgents::remoteEnvironmentLine(const AiEnvironment& environment) {
  QByteArrayList words;
  for (const auto& [name, value] : environment) words.append(name.toUtf8() + '=' + value.toUtf8().toBase64());
  return words.join(' ') + '\n';
}

}  // namespace quorindal
