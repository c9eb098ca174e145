// Our scripts reach a host as sh's input, and a pseudo-terminal's command as `sh -c`.
#include "ssh/manager/remote_script.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorindal {
namespace {

QByteArray runUnder(const QString& shell, const QString& commandLine, const QByteArray& input = {}) {
  QProcess process;
  process.start(shell, {"-c", commandLine});
  process.write(input);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(10000));
  return process.readAllStandardOutput();
}

// What sh reads is parsed whole before any of it runs: a command that reads its standard input
// gets nothing of the script.
TEST(RemoteScript, TheScriptRunsUnderShWhateverTheLoginShell) {
  const QString script = "x=$((1+1)); echo \"sum=$x\" 2>/dev/null\ncat\necho after";
  for (const char* shell : {"/bin/sh", "/bin/bash", "tcsh"}) {
    SCOPED_TRACE(shell);
    EXPECT_EQ(runUnder(shell, kRemoteScriptCommand, remoteScriptInput(script).toUtf8()), "sum=2\nafter\n");
  }
}

TEST(RemoteScript, APtyCommandRunsUnderShOrIsRefused) {
  const QString command = "env X=\"$HOME:/bin\" sh -c 'echo never' >/dev/null 2>&1; echo ok";
  EXPECT_THROW(remoteShellCommand(command), std::invalid_argument);  // a quote inside
  for (const char* refused : {"a\\b", "echo hi!", "a\nb"})
    EXPECT_THROW(remoteShellCommand(refused), std::invalid_argument) << refused;
  const QString accepted = "Y=$((2*3)); echo \"y=$Y\" 2>/dev/null";
  for (const char* shell : {"/bin/sh", "/bin/bash", "tcsh"}) {
    SCOPED_TRACE(shell);
    EXPECT_EQ(runUnder(shell, remoteShellCommand(accepted)), "y=6\n");
  }
}

}  // namespace
}  // namespace quorindal
