#include "support/test_pty_spawner.h"

#include <QProcessEnvironment>

namespace quorindal::test {

LocalShell testUserShell(const QString& home) {
  std::map<QString, QString> environment;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString& name : system.keys()) environment[name] = system.value(name);
  environment[QStringLiteral("SHELL")] = QStringLiteral("/bin/sh");
  // A calm prompt and no history file in the test's home.
  environment[QStringLiteral("PS1")] = QStringLiteral("$ ");
  environment.erase(QStringLiteral("ENV"));
  environment.erase(QStringLiteral("TMUX"));
  return LocalShell::resolve(environment, home);
}

}  // namespace quorindal::test
