// The local multiplexer's rules: which program it picks and the environment its commands get.
#include "ssh/local/local_multiplexer.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::runTask;

// Programs as a test describes them: what exists and what each prints for its version.
class DescribedPrograms : public LocalPrograms {
 public:
  std::map<QString, QString> paths;     // name → full path
  std::map<QString, QString> versions;  // full path → version line
  // A log of the questions asked, so that a test can show a version was not needed.
  QStringList versionsAsked;

  // Starts nothing and returns a default result; the answers that matter here come from the two
  // lookups below.
  QCoro::Task<LocalRunResult> run(QString, QStringList, std::map<QString, QString>) override {
    co_return LocalRunResult{};
  }
  QCoro::Task<std::optional<QString>> findExecutable(QString name) override {
    // A copy: co_return moves from what it is given.
    if (auto found = paths.find(name); found != paths.end()) co_return QString(found->second);
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<QString>> versionLine(QString program) override {
    // Logged before the lookup, so a question about an unknown program is recorded too.
    versionsAsked.append(program);
    if (auto found = versions.find(program); found != versions.end()) co_return QString(found->second);
    co_return std::nullopt;
  }
};

TEST(LocalMultiplexer, PrefersTmuxThenAScreenFromVersion46On) {
  struct Case {
    const char* name;
    bool tmux;
    bool screen;
    // None makes versionLine answer nullopt, as for a program that prints no version; such a
    // screen is still accepted.
    std::optional<QString> screenVersion;
    std::optional<ActivePersistence> expected;
  };
  const Case cases[] = {
      {"tmux and screen", true, true, "Screen version 4.09.00 (GNU) 30-Jan-22", ActivePersistence::tmux},
      {"only an old screen", false, true, "Screen version 4.00.03 (FAU) 23-Oct-06", std::nullopt},
      {"only screen 4.6", false, true, "Screen version 4.06.02 (GNU) 23-Oct-17", ActivePersistence::screen},
      {"screen 5", false, true, "Screen version 5.0.0 (GNU) 28-Aug-24", ActivePersistence::screen},
      {"screen silent about its version", false, true, std::nullopt, ActivePersistence::screen},
      {"nothing", false, false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DescribedPrograms programs;
    if (c.tmux) programs.paths["tmux"] = "/opt/homebrew/bin/tmux";
    if (c.screen) programs.paths["screen"] = "/usr/bin/screen";
    if (c.screenVersion) programs.versions["/usr/bin/screen"] = *c.screenVersion;

    // The result depends on the described programs alone, so the cases do not care what this
    // computer has installed.
    const std::optional<LocalMultiplexer> found = runTask(LocalMultiplexer::resolve(programs));
    // Fatal on a mismatch: past this line both optionals are full or both are empty, which the
    // continue and the dereference of c.expected rely on.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind(), *c.expected);
    const QString program = *c.expected == ActivePersistence::tmux ? "tmux" : "screen";
    // The full path that findExecutable gave must be kept, not the bare name.
    EXPECT_EQ(found->executable(), programs.paths[program]) << found->executable().toStdString();
    if (c.tmux) {
      // Once tmux is found, screen's version makes no difference, and nothing is run to ask for
      // it.
      EXPECT_TRUE(programs.versionsAsked.isEmpty());
    }
  }
}

TEST(LocalMultiplexer, AncientScreenIsBefore46) {
  struct Case {
    std::optional<QString> line;
    bool ancient;
  };
  // The parts are compared as numbers: 4.05.99 has minor 5 and is too old, 4.9.1 has minor 9 and
  // is not, and 10.0 is newer although its text sorts before 4.6. A line without a readable major
  // and minor number counts as not ancient, so an odd version text does not rule screen out.
  const Case cases[] = {
      {"Screen version 4.00.03 (FAU) 23-Oct-06", true},
      {"Screen version 4.05.99", true},
      {"Screen version 3.9.15", true},
      {"Screen version 4.06.02 (GNU) 23-Oct-17", false},
      {"Screen version 4.9.1", false},
      {"Screen version 10.0", false},
      {"Screen version unknown", false},
      {"Screen 4", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LocalMultiplexer::isAncientScreen(c.line), c.ancient) << c.line.value_or("(none)").toStdString();
  }
}

TEST(LocalMultiplexer, CommandsFindTheDetectedProgramThroughPath) {
  // The cases change PATH for the whole test process, so its own value is saved here and put back
  // in each round.
  const QByteArray ownPath = qgetenv("PATH");
  struct Case {
    const char* name;
    QString executable;
    std::optional<QString> shellPath;
    std::optional<QByteArray> processPath;  // none: unset
    QString expected;
  };
  // The executable's folder goes in front unless it is already a whole entry: /usr/bin2 does not
  // stand for /usr/bin, so /usr/bin is added before it. A bare name has no folder to add. With no
  // PATH in either place the list starts as /usr/bin:/bin, and /opt/tools goes before that.
  const Case cases[] = {
      {"folder put in front", "/opt/homebrew/bin/tmux", "/usr/bin:/bin", ownPath, "/opt/homebrew/bin:/usr/bin:/bin"},
      {"folder already listed", "/usr/bin/tmux", "/usr/local/bin:/usr/bin:/bin", ownPath,
       "/usr/local/bin:/usr/bin:/bin"},
      {"a prefix of a listed folder is not that folder", "/usr/bin/tmux", "/usr/bin2:/bin", ownPath,
       "/usr/bin:/usr/bin2:/bin"},
      {"executable without a folder", "tmux", "/usr/bin:/bin", ownPath, "/usr/bin:/bin"},
      {"shell without PATH takes this program's", "/usr/bin/tmux", std::nullopt, QByteArray("/sbin:/usr/bin"),
       "/sbin:/usr/bin"},
      {"no PATH anywhere", "/opt/tools/tmux", std::nullopt, std::nullopt, "/opt/tools:/usr/bin:/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.processPath) {
      qputenv("PATH", *c.processPath);
    } else {
      qunsetenv("PATH");
    }
    LocalShell shell{"/bin/bash", {"-l"}, "/home/ada", {{"HOME", "/home/ada"}, {"TERM", "xterm-256color"}}};
    // The shell's environment starts without PATH, so a case with no shellPath falls through to
    // the process's value.
    if (c.shellPath) shell.environment["PATH"] = *c.shellPath;
    const LocalMultiplexer multiplexer(ActivePersistence::tmux, c.executable);

    // Both calls must come before PATH is restored, because they may read the process's value.
    const std::map<QString, QString> environment = multiplexer.environmentFrom(shell);
    const LocalShell attach = multiplexer.attachCommand("abcdefghijkl", 80, 24, shell);
    qputenv("PATH", ownPath);
    EXPECT_EQ(environment.at("PATH"), c.expected);
    EXPECT_EQ(environment.at("TERM"), "xterm-256color");  // the rest of the user's environment stays
    // The attach runs through sh -c, not through the user's own bash -l, while home and
    // environment carry over.
    EXPECT_EQ(attach.path, "/bin/sh");
    EXPECT_EQ(attach.args.value(0), "-c");
    EXPECT_EQ(attach.home, shell.home);
    EXPECT_EQ(attach.environment, environment);
  }
}

}  // namespace
}  // namespace quorindal
