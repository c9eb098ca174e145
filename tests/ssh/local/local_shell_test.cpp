/*
 * Checks how LocalShell::resolve turns an environment and a home folder into the shell to start,
 * and how a platform without local terminals reports that. The environment is handed in as a map,
 * so the tests leave the process's own variables alone. The last two tests fix the exact texts of
 * the errors a caller can show.
 */
#include "ssh/local/pty.h"

#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(LocalShell, ChoosesTheFirstShellThatExists) {
  QTemporaryDir dir;
  const QString ownShell = dir.filePath("myshell");
  QFile file(ownShell);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Left empty and without execute permission: being an existing file is enough for the choice.
  file.close();
  // Without a usable $SHELL the result depends on the computer: zsh where it is installed,
  // otherwise sh.
  const QString fallback = QFileInfo("/bin/zsh").isFile() ? "/bin/zsh" : "/bin/sh";

  struct Case {
    const char* name;
    std::optional<QString> shellVariable;
    QString expected;
  };
  const Case cases[] = {
      {"existing $SHELL", ownShell, ownShell},
      {"$SHELL with blanks around it", "  " + ownShell + "\t", ownShell},
      {"$SHELL that does not exist", dir.filePath("missing"), fallback},
      {"$SHELL that is a folder", dir.path(), fallback},
      {"empty $SHELL", QString("   "), fallback},
      {"no $SHELL", std::nullopt, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<QString, QString> environment;
    if (c.shellVariable) environment["SHELL"] = *c.shellVariable;
    const LocalShell shell = LocalShell::resolve(environment, "/home/ada");
    EXPECT_EQ(shell.path, c.expected);
    EXPECT_EQ(shell.args, QStringList{"-l"});
  }
}

TEST(LocalShell, SetsTheTerminalVariablesAndKeepsTheRest) {
  const LocalShell shell = LocalShell::resolve(
      {{"TERM", "dumb"}, {"LANG", "fr_FR.UTF-8"}, {"HOME", "/elsewhere"}, {"PATH", "/usr/bin"}}, "/home/ada");
  const std::map<QString, QString> expected{{"COLORTERM", "truecolor"}, {"HOME", "/home/ada"},
                                            {"LANG", "fr_FR.UTF-8"},    {"PATH", "/usr/bin"},
                                            {"TERM", "xterm-256color"}, {"TERM_PROGRAM", "Quorindal"}};
  EXPECT_EQ(shell.environment, expected);
  EXPECT_EQ(shell.home, std::optional<QString>("/home/ada"));

  // An empty home folder means none: HOME keeps the value it came with and home stays unset. LANG
  // was not given, so it gets the default.
  const LocalShell homeless = LocalShell::resolve({{"HOME", "/kept"}}, "");
  EXPECT_EQ(homeless.environment.at("LANG"), "en_US.UTF-8");
  EXPECT_EQ(homeless.environment.at("HOME"), "/kept");
  EXPECT_FALSE(homeless.home.has_value());
}

TEST(NoPty, IsUnsupportedAndRefusesToSpawn) {
  NoPty spawner;
  EXPECT_FALSE(spawner.supported());
  const LocalShell shell = spawner.shell();
  EXPECT_TRUE(shell.path.isEmpty());
  EXPECT_TRUE(shell.args.isEmpty());
  EXPECT_TRUE(shell.environment.empty());
  try {
    // Reaching FAIL means that no error was thrown; an error of another type escapes the catch and
    // fails the test as well.
    test::runTask(spawner.spawn(80, std::nullopt, 24));
    FAIL() << "spawn succeeded";
  } catch (const UnsupportedOperation& error) {
    EXPECT_EQ(error.message(), "no local PTY on this platform");
  }
}

TEST(PtyException, TextFormWrapsTheMessage) {
  EXPECT_EQ(PtyException("forkpty: out of ptys").toString(), "PtyException(forkpty: out of ptys)");
}

}  // namespace
}  // namespace quorindal
