#include "support/scripted_agent.h"

#include "ssh/editor/git_clone.h"

#include <QFile>

namespace quorindal::test {

ScriptedAgent::ScriptedAgent(Json script) {
  // The folder is everyone's: an agent on the sshd fixture runs as a test account and logs here.
  QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
  script["log"] = dir_.filePath(QStringLiteral("received.log")).toStdString();
  QFile file(scriptPath());
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(script.dump()));
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther);
}

QString ScriptedAgent::program() { return QStringLiteral(QUORINDAL_TEST_ACP_AGENT); }

QString ScriptedAgent::launch() const {
  return QStringLiteral("exec ") + GitClone::quote(program()) + QLatin1Char(' ') + GitClone::quote(scriptPath());
}

AiAgentSpec ScriptedAgent::spec(AiAgentKind kind) const {
  AiAgentSpec spec = AiAgents::of(kind);
  spec.launch = launch();
  return spec;
}

QStringList ScriptedAgent::received() const {
  QFile file(dir_.filePath(QStringLiteral("received.log")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<Json> ScriptedAgent::receivedOf(const QString& method) const {
  QList<Json> found;
  for (const QString& line : received()) {
    const Json message = Json::parse(line.toStdString(), nullptr, false);
    if (message.is_object() && message.value("method", "") == method.toStdString()) found.append(message);
  }
  return found;
}

}  // namespace quorindal::test
