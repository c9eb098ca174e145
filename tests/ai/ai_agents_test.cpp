// The agent catalogue: environments, pinned fallbacks, and the host script run by a real sh.
#include "ai/ai_agents.h"

#include "ai/acp_transports.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(AiAgents, EnvironmentsCarryTheKeyInEveryVariableAfterTheFixedOnes) {
  const QString key = QStringLiteral("k-1");
  struct Case {
    AiAgentKind kind;
    std::optional<QString> key;
    AiEnvironment expected;
  };
  const Case cases[] = {
      {AiAgentKind::codex, key, {{"NO_BROWSER", "1"}, {"OPENAI_API_KEY", key}, {"CODEX_API_KEY", key}}},
      {AiAgentKind::codex, std::nullopt, {{"NO_BROWSER", "1"}}},
      {AiAgentKind::claudeCode, QString(), {}},
      {AiAgentKind::gemini, key, {{"GEMINI_API_KEY", key}}},
      {AiAgentKind::zaiClaudeCode,
       key,
       {{"ANTHROPIC_BASE_URL", "https://api.z.ai/api/anthropic"},
        {"API_TIMEOUT_MS", "3000000"},
        {"ANTHROPIC_AUTH_TOKEN", key}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(AiAgents::of(c.kind).kind, c.kind);
    EXPECT_EQ(AiAgents::of(c.kind).environment(c.key), c.expected);
  }
  EXPECT_EQ(AiAgents::remoteEnvironmentLine({}), "\n");
  EXPECT_EQ(AiAgents::remoteEnvironmentLine({{"A", "x y"}, {"B", ""}}), "A=eCB5 B=\n");
}

// Each launch falls back to a package run by npx, and the install command names packages: an
// unpinned name would run whatever was published last, with the user's key at hand.
TEST(AiAgents, EveryPackageTheLaunchOrTheInstallNamesIsPinnedToAnExactVersion) {
  const QRegularExpression package(QStringLiteral(R"((?:^|\s)(@[\w.-]+/[\w.-]+)(@[^\s']*)?)"));
  const QRegularExpression exact(QStringLiteral(R"(^@\d+\.\d+\.\d+$)"));
  for (const AiAgentSpec& spec : AiAgents::all()) {
    for (const QString& command : {spec.launch, spec.install}) {
      SCOPED_TRACE(command.toStdString());
      int named = 0;
      for (const QRegularExpressionMatch& match : package.globalMatch(command)) {
        ++named;
        EXPECT_TRUE(exact.match(match.captured(2)).hasMatch()) << match.captured(1).toStdString();
      }
      EXPECT_EQ(named > 0, command.contains("npx") || command.startsWith("npm"));
    }
  }
  EXPECT_TRUE(AiAgents::of(AiAgentKind::claudeCode).launch.contains(AiAgents::kClaudeAdapter));
  EXPECT_TRUE(AiAgents::of(AiAgentKind::codex).install.contains(AiAgents::kCodexAdapter));
}

// Runs the host's command under this machine's sh with the environment line on its input.
QByteArray runRemoteCommand(const AiAgentSpec& spec, const QString& cwd, const QByteArray& input, const QString& home,
                            int* exitCode) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("SHELL", "/bin/sh");
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(home);
  process.start("/bin/sh", {"-c", RemoteAcpTransport::remoteCommand(spec, cwd)});
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(20000));
  *exitCode = process.exitCode();
  return process.readAllStandardOutput();
}

TEST(AiAgents, TheHostScriptExportsTheDecodedEnvironmentEntersTheFolderAndRunsTheLaunch) {
  QTemporaryDir home;
  ASSERT_TRUE(QDir(home.path()).mkpath("it's here"));
  AiAgentSpec spec = AiAgents::of(AiAgentKind::codex);
  spec.launch = QStringLiteral(R"(printf '%s|%s|%s|%s' "$OPENAI_API_KEY" "$NO_BROWSER" "$PWD" "${QX_ENV-gone}")");
  const QString key = QStringLiteral("sk 'a\"b $HOME `x` é");
  const QByteArray line = AiAgents::remoteEnvironmentLine(spec.environment(key));
  int code = -1;
  EXPECT_EQ(QString::fromUtf8(runRemoteCommand(spec, "~/it's here", line, home.path(), &code)),
            key + "|1|" + home.path() + "/it's here|gone");
  EXPECT_EQ(code, 0);
  // A folder that is not there: the login folder.
  EXPECT_TRUE(QString::fromUtf8(runRemoteCommand(spec, "/no/such/folder", line, home.path(), &code))
                  .endsWith("|" + home.path() + "|gone"));
  // No environment line at all.
  EXPECT_EQ(runRemoteCommand(spec, "~", {}, home.path(), &code), "");
  EXPECT_EQ(code, 97);
  EXPECT_EQ(AiAgents::remoteScript(spec, "~").split('\n').at(3), "cd \"$HOME\" 2>/dev/null || cd");
  EXPECT_FALSE(RemoteAcpTransport::remoteCommand(spec, "~").contains(key));
}

}  // namespace
}  // namespace quorindal
