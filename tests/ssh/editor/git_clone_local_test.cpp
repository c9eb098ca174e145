// Clones on this computer with the real git against the fake GitHub: the result of each outcome,
// where the clone lands, and where the token never goes.
#include "ssh/editor/git_clone.h"

#include "git_clone_printer.h"
#include "process_command_lines.h"
#include "support/fake_github_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

// An executable shell script.
void writeScript(const QString& path, const QByteArray& body) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body);
  file.close();
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

class GitCloneLocalTest : public ::testing::Test {
 protected:
  GitCloneResult clone(const QString& folder, std::optional<QString> branch = std::nullopt,
                       std::optional<QString> url = std::nullopt, std::optional<QString> token = std::nullopt) {
    return runTask(GitClone::cloneLocal(std::move(branch), folder, token.value_or(server.token()),
                                        url.value_or(server.cloneUrl()), options),
                   60s);
  }

  QTemporaryDir home;
  ScopedEnv homeVariable{"HOME", home.path().toUtf8()};
  FakeGithubServer server;
  LocalGitOptions options{.webAddress = server.webAddress()};
};

TEST_F(GitCloneLocalTest, ClonesTheBranchIntoAnAbsoluteFolderWithoutTheTokenInItsConfiguration) {
  const GitCloneResult result = clone("~/clones/my demo", QStringLiteral("dev"));
  ASSERT_EQ(result, GitCloneResult::success(home.path() + "/clones/my demo"));
  EXPECT_EQ(readFile(*result.path + "/README"), "hello dev\n");
  const QByteArray config = readFile(*result.path + "/.git/config");
  EXPECT_FALSE(config.isEmpty());
  EXPECT_FALSE(config.contains(server.token().toUtf8()));
  EXPECT_FALSE(config.contains(GitClone::authHeader(server.token()).toUtf8().mid(21)));
  EXPECT_FALSE(config.toLower().contains("extraheader"));

  // Without a branch the repository's own default comes.
  const GitCloneResult plain = clone(home.path() + "/plain");
  ASSERT_EQ(plain, GitCloneResult::success(home.path() + "/plain"));
  EXPECT_EQ(readFile(home.path() + "/plain/README"), "hello main\n");
}

TEST_F(GitCloneLocalTest, ARelativeFolderLandsUnderHomeAndComesBackAbsolute) {
  const GitCloneResult result = clone("nested/repo");
  ASSERT_EQ(result, GitCloneResult::success(home.path() + "/nested/repo"));
  EXPECT_EQ(readFile(home.path() + "/nested/repo/README"), "hello main\n");
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("nested/repo/README")));
}

TEST_F(GitCloneLocalTest, EachFailureIsRecognisedAndAnExistingFolderStopsBeforeAnyRequest) {
  QDir(home.path()).mkpath("taken");
  QFile::link(home.path() + "/nowhere", home.path() + "/dangling");
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString deadUrl = QStringLiteral("http://127.0.0.1:%1/octo/demo.git").arg(closed.serverPort());
  closed.close();
  struct Case {
    const char* name;
    QString folder;
    std::optional<QString> url;
    std::optional<QString> token;
    GitCloneFailure failure;
    bool asksTheServer;
  };
  const Case cases[] = {
      {"existing folder", "~/taken", std::nullopt, std::nullopt, GitCloneFailure::exists, false},
      {"home itself", "~", std::nullopt, std::nullopt, GitCloneFailure::exists, false},
      {"a link to nothing", "dangling", std::nullopt, std::nullopt, GitCloneFailure::exists, false},
      {"wrong token", "~/a", std::nullopt, QStringLiteral("ghp_wrong"), GitCloneFailure::auth, true},
      {"missing repository", "~/b", server.missingCloneUrl(), std::nullopt, GitCloneFailure::notFound, true},
      {"nobody listening", "~/c", deadUrl, std::nullopt, GitCloneFailure::network, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = server.gitRequests().size();
    const GitCloneResult result = clone(c.folder, std::nullopt, c.url, c.token);
    EXPECT_EQ(result.failure, c.failure) << result.detail.value_or("").toStdString();
    EXPECT_EQ(result.path, std::nullopt);
    EXPECT_EQ(server.gitRequests().size() > before, c.asksTheServer);
  }
  EXPECT_TRUE(QDir(home.path() + "/taken").isEmpty());
}

TEST_F(GitCloneLocalTest, NoUsableGitOrAnOldOneIsSaidBeforeCloning) {
  QTemporaryDir stubs;
  writeScript(stubs.path() + "/failing", "exit 1\n");
  QDir(stubs.path()).mkpath("old");
  writeScript(stubs.path() + "/old/git", "echo 'git version 2.30.2'\n");
  QDir(stubs.path()).mkpath("odd");
  writeScript(stubs.path() + "/odd/git",
              "[ \"$1\" = --version ] && { echo 'git version unknown'; exit 0; }\n"
              "exec /usr/bin/git \"$@\"\n");

  options.candidates = {stubs.path() + "/missing", stubs.path() + "/failing", "no-such-git-here"};
  EXPECT_EQ(clone("~/x"), GitCloneResult::failed(GitCloneFailure::noGit));

  {  // a git 2.30 first on the search path
    ScopedEnv path("PATH", (stubs.path() + "/old:").toUtf8() + qgetenv("PATH"));
    options.candidates = {stubs.path() + "/missing", "git"};
    EXPECT_EQ(runTask(GitClone::findLocalGit(options)), "git");
    EXPECT_EQ(clone("~/x"), GitCloneResult::failed(GitCloneFailure::oldGit, "2.30"));
  }
  // A version that cannot be read does not stop the clone.
  options.candidates = {stubs.path() + "/failing", stubs.path() + "/odd/git"};
  EXPECT_EQ(clone("~/odd"), GitCloneResult::success(home.path() + "/odd"));
  EXPECT_TRUE(server.gitRequests().size() > 0);
}

TEST_F(GitCloneLocalTest, TheTokenIsInNoProcesssArgumentsWhileTheCloneRuns) {
  server.holdGit();
  bool done = false;
  GitCloneResult result;
  // The lambda outlives its coroutine, whose captures live in it.
  auto runningBody = [&]() -> QCoro::Task<void> {
    QCoro::Task<GitCloneResult> cloning =
        GitClone::cloneLocal(std::nullopt, "~/held", server.token(), server.cloneUrl(), options);
    result = co_await std::move(cloning);
    done = true;
  };
  QCoro::Task<void> running = runningBody();
  ASSERT_TRUE(waitUntil([&] { return server.heldGitRequests() > 0; }, 30s));
  const QByteArray encoded = GitClone::authHeader(server.token()).toUtf8().mid(21);
  EXPECT_EQ(commandLinesHolding(server.token().toUtf8()), QStringList());
  EXPECT_EQ(commandLinesHolding(encoded), QStringList());
  EXPECT_FALSE(commandLinesHolding(server.cloneUrl().toUtf8()).isEmpty());  // git is running
  server.releaseGit();
  ASSERT_TRUE(waitUntil([&] { return done; }, 60s));
  EXPECT_EQ(result, GitCloneResult::success(home.path() + "/held"));
}

}  // namespace
}  // namespace quorindal::test
