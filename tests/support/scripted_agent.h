#pragma once

// The scripted ACP agent (acp_agent/scripted_acp_agent.cpp) as the assistant's tests use it: a
// script written to a folder every account can read, the launch line that runs it, and the
// lines the agent received.

#include "ai/ai_agents.h"
#include "core/json.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorindal::test {

class ScriptedAgent {
 public:
  explicit ScriptedAgent(Json script);

  static QString program();
  QString scriptPath() const { return dir_.filePath(QStringLiteral("script.json")); }
  // "exec '<program>' '<script>'", for a spec's launch.
  QString launch() const;
  // The catalogue's entry of `kind`, launching this agent instead.
  AiAgentSpec spec(AiAgentKind kind = AiAgentKind::claudeCode) const;
  // Every line the agent read, in order.
  QStringList received() const;
  // The received messages of one method.
  QList<Json> receivedOf(const QString& method) const;

 private:
  QTemporaryDir dir_;
};

}  // namespace quorindal::test
