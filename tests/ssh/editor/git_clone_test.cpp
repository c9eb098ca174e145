// The clone's pieces that need no machine: the header, the environment, the failure rules, the
// path marker, and what cloneRemote sends and makes of each answer of a command runner.
#include "ssh/editor/git_clone.h"

#include "core/timeout_exception.h"
#include "git_clone_printer.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

TEST(GitCloneHeader, IsBasicAuthOfTheTokenAsXAccessTokenAndGoesOnlyInTheLastVariable) {
  EXPECT_EQ(GitClone::authHeader("ghp_abc"), "AUTHORIZATION: basic eC1hY2Nlc3MtdG9rZW46Z2hwX2FiYw==");
  EXPECT_EQ(GitClone::authHeader("é"), "AUTHORIZATION: basic " + QByteArray("x-access-token:\xc3\xa9").toBase64());
  const std::map<QString, QString> expected = {
      {"GIT_TERMINAL_PROMPT", "0"},
      {"GIT_CONFIG_COUNT", "1"},
      {"GIT_CONFIG_KEY_0", "http.https://github.com/.extraheader"},
      {"GIT_CONFIG_VALUE_0", GitClone::authHeader("ghp_abc")},
  };
  EXPECT_EQ(GitClone::environment("ghp_abc"), expected);
  EXPECT_EQ(GitClone::environment("t", "http://127.0.0.1:9/").at("GIT_CONFIG_KEY_0"),
            "http.http://127.0.0.1:9/.extraheader");
}

TEST(GitCloneClassify, ExitCodesFirstThenTheErrorOutputInAnyCase) {
  struct Case {
    std::optional<int> exitCode;
    QString errorOutput;
    GitCloneResult expected;
  };
  const Case cases[] = {
      {90, "quorindal:no-git\n", GitCloneResult::failed(GitCloneFailure::noGit)},
      {127, "sh: git: not found", GitCloneResult::failed(GitCloneFailure::noGit)},
      {91, "quorindal:exists", GitCloneResult::failed(GitCloneFailure::exists)},
      {93, "quorindal:old-git:2.30.1\n", GitCloneResult::failed(GitCloneFailure::oldGit, "2.30.1")},
      {93, "noise quorindal:old-git:2.9 more", GitCloneResult::failed(GitCloneFailure::oldGit, "2.9")},
      {93, "quorindal:old-git:\n", GitCloneResult::failed(GitCloneFailure::oldGit, "")},
      {93, "", GitCloneResult::failed(GitCloneFailure::oldGit)},
      {128, "remote: Repository NOT FOUND.\nfatal: repository 'x' not found",
       GitCloneResult::failed(GitCloneFailure::notFound,
                              "remote: Repository NOT FOUND.\nfatal: repository 'x' not found")},
      {128, "fatal: Authentication FAILED for 'x'",
       GitCloneResult::failed(GitCloneFailure::auth, "fatal: Authentication FAILED for 'x'")},
      {128, "fatal: could not read Username for 'x': terminal prompts disabled",
       GitCloneResult::failed(GitCloneFailure::auth,
                              "fatal: could not read Username for 'x': terminal prompts disabled")},
      {128, "The requested URL returned error: 403",
       GitCloneResult::failed(GitCloneFailure::auth, "The requested URL returned error: 403")},
      {128, "fatal: Could Not Resolve Host: github.com",
       GitCloneResult::failed(GitCloneFailure::network, "fatal: Could Not Resolve Host: github.com")},
      {128, "fatal: unable to access 'x': Failed to connect",
       GitCloneResult::failed(GitCloneFailure::network, "fatal: unable to access 'x': Failed to connect")},
      {std::nullopt, "  \n\t\n", GitCloneResult::failed(GitCloneFailure::other, "")},
      {1, "something else", GitCloneResult::failed(GitCloneFailure::other, "something else")},
      {97, "", GitCloneResult::failed(GitCloneFailure::other, "")},
      // A port that holds the digits 403 is not a refusal.
      {128, "fatal: unable to access 'x': Failed to connect to 127.0.0.1 port 40345",
       GitCloneResult::failed(GitCloneFailure::network,
                              "fatal: unable to access 'x': Failed to connect to 127.0.0.1 port 40345")},
      {128, "error: 1403 objects\nerror: 403",
       GitCloneResult::failed(GitCloneFailure::auth, "error: 1403 objects\nerror: 403")},
      // First hit wins: "not found" before "unable to access".
      {128, "unable to access: not found",
       GitCloneResult::failed(GitCloneFailure::notFound, "unable to access: not found")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorOutput.toStdString());
    EXPECT_EQ(GitClone::classify(c.exitCode, c.errorOutput), c.expected);
  }
  QStringList ten;
  for (int i = 1; i <= 10; ++i) ten << QStringLiteral("line %1").arg(i) << QStringLiteral("   ");
  EXPECT_EQ(GitClone::classify(128, ten.join('\n')).detail, "line 7\nline 8\nline 9\nline 10");
}

TEST(GitClonePathMarker, TheLastMarkerLineWinsKeepsTheLineFeedsOfTheNameAndOnlyTheOutputsEndIsRead) {
  EXPECT_EQ(pathFromCloneOutput("Cloning…\nquorindal:path:/a\nquorindal:path:/home/u/my repo\n"), "/home/u/my repo");
  EXPECT_EQ(pathFromCloneOutput("x quorindal:path:/a\n"), std::nullopt);
  EXPECT_EQ(pathFromCloneOutput("quorindal:path:/home/u/a\nquorindal\n\n"), "/home/u/a\nquorindal\n");
  EXPECT_EQ(pathFromCloneOutput("noise\nquorindal:path:/x\n"), "/x");
  EXPECT_EQ(pathFromCloneOutput(""), std::nullopt);
  const QString huge = QStringLiteral("quorindal:path:/early\n") + QString(kMaxCloneOutputTail, 'x') + "\n";
  EXPECT_EQ(pathFromCloneOutput(huge), std::nullopt);
}

TEST(GitCloneLocalTarget, EveryFolderThatIsNotAbsoluteLandsUnderHome) {
  struct Case {
    const char* folder;
    const char* target;
  };
  const Case cases[] = {
      {"~", "/home/u"},
      {"~/", "/home/u/"},
      {"~/src/a b", "/home/u/src/a b"},
      {"repo", "/home/u/repo"},
      {"./x/../y", "/home/u/./x/../y"},
      {"~other/x", "/home/u/~other/x"},
      {"/srv/repo", "/srv/repo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(GitClone::localTarget(c.folder, "/home/u"), c.target);
  }
}

// A command runner that records what it is asked and answers as it is told.
class ScriptedRunner : public RemoteCommandRunner {
 public:
  bool isConnected() const override { return true; }
  QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText,
                                  std::chrono::milliseconds timeout) override {
    commands.append(command);
    inputs.append(stdinText.value_or("<none>"));
    timeouts.append(timeout);
    if (error) std::rethrow_exception(error);
    co_return answer;
  }
  SshExecResult answer;
  std::exception_ptr error;
  QStringList commands, inputs;
  QList<std::chrono::milliseconds> timeouts;
};

TEST(GitCloneRemote, SendsTheHeaderOnInputOnlyAndReadsEachAnswer) {
  struct Case {
    const char* name;
    SshExecResult answer;
    std::exception_ptr error;
    GitCloneResult expected;
  };
  const Case cases[] = {
      {"path marker", {"Cloning\nquorindal:path:/home/u/r\n", "", 0}, nullptr, GitCloneResult::success("/home/u/r")},
      {"no marker", {"", "", 0}, nullptr, GitCloneResult::success("~/r")},
      {"no exit code",
       {"", "fatal: unable to access 'x'", std::nullopt},
       nullptr,
       GitCloneResult::failed(GitCloneFailure::network, "fatal: unable to access 'x'")},
      {"dropped",
       {},
       std::make_exception_ptr(std::logic_error("session is not connected")),
       GitCloneResult::failed(GitCloneFailure::notConnected)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRunner runner;
    runner.answer = c.answer;
    runner.error = c.error;
    EXPECT_EQ(runTask(GitClone::cloneRemote(runner, "dev", "~/r", "ghp_secret", "https://github.com/o/r.git")),
              c.expected);
    ASSERT_EQ(runner.commands.size(), 1);
    EXPECT_EQ(runner.commands[0], kGitCloneRemoteCommand);
    EXPECT_FALSE(runner.commands[0].contains("ghp_secret"));
    EXPECT_TRUE(runner.inputs[0].startsWith(GitClone::authHeader("ghp_secret") + "\n"));
    EXPECT_EQ(runner.inputs[0].count(GitClone::authHeader("ghp_secret")), 1);
    EXPECT_EQ(runner.timeouts[0], std::chrono::milliseconds(600s));
  }
  ScriptedRunner slow;
  slow.error = std::make_exception_ptr(TimeoutException());
  EXPECT_THROW(runTask(GitClone::cloneRemote(slow, std::nullopt, "r", "t", "u")), TimeoutException);
}

TEST(GitCloneRemote, TheBranchArgumentIsThereOnlyForANonEmptyBranch) {
  const QString url = "https://github.com/o/r.git";
  EXPECT_TRUE(GitClone::remoteScript(QStringLiteral("it's"), "r", url).contains("git clone --branch 'it'\\''s' -- "));
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("")}) {
    const QString script = GitClone::remoteScript(none, "r", url);
    EXPECT_FALSE(script.contains("--branch"));
    EXPECT_TRUE(script.contains("git clone -- 'https://github.com/o/r.git' \"$d\" || exit $?"));
  }
}

}  // namespace
}  // namespace quorindal::test
