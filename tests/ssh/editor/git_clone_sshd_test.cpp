// Clones on a host: the script runs under the real sshd fixture's sh with the real git (and stub
// ones on the search path), reaching the fake GitHub on 127.0.0.1; and the wait for a session.
#include "ssh/editor/git_clone.h"

#include "git_clone_printer.h"
#include "process_command_lines.h"
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/fake_github_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Folders of programs for the host's search path, readable by the test accounts.
class HostPrograms {
 public:
  HostPrograms() {
    QFile::setPermissions(dir_.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  }
  // A folder holding links to the named system programs and the given scripts.
  QString folder(const QString& name, const QStringList& systemPrograms, const QMap<QString, QByteArray>& scripts) {
    const QString path = dir_.path() + "/" + name;
    QDir().mkpath(path);
    for (const QString& program : systemPrograms) QFile::link("/usr/bin/" + program, path + "/" + program);
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
      QFile file(path + "/" + it.key());
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n" + it.value());
      file.close();
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    }
    return path;
  }

 private:
  QTemporaryDir dir_;
};

class GitCloneSshdTest : public ResilientSessionTest {
 protected:
  ResilientSession& connectedTo(const TestSshServer& sshd) {
    ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
    EXPECT_TRUE(reaches(session, LinkState::connected));
    return session;
  }

  GitCloneResult clone(ResilientSession& session, const QString& folder, std::optional<QString> branch = std::nullopt,
                       std::optional<QString> url = std::nullopt, std::optional<QString> token = std::nullopt) {
    return runTask(service.remote(session, std::move(branch), folder, token.value_or(server.token()),
                                  url.value_or(server.cloneUrl())),
                   90s);
  }

  FakeGithubServer server;
  GitCloneService service{Clock::system(), server.webAddress()};
};

TEST_F(GitCloneSshdTest, ClonesIntoTheAbsoluteFolderOfAnAwkwardNameWithoutTheTokenInItsConfiguration) {
  TestSshServer sshd;
  ResilientSession& session = connectedTo(sshd);
  const QString name = "clones/it's a $x\nrepo";
  const GitCloneResult result = clone(session, "~/" + name, QStringLiteral("dev"));
  ASSERT_EQ(result, GitCloneResult::success(sshd.home() + "/" + name));
  EXPECT_EQ(sshd.readHomeFile(name + "/README"), "hello dev\n");
  const QByteArray config = sshd.readHomeFile(name + "/.git/config");
  EXPECT_FALSE(config.isEmpty());
  EXPECT_FALSE(config.contains(server.token().toUtf8()));
  EXPECT_FALSE(config.toLower().contains("extraheader"));

  // A relative folder is taken in the login folder, and comes back absolute.
  EXPECT_EQ(clone(session, "plain"), GitCloneResult::success(sshd.home() + "/plain"));
  EXPECT_EQ(sshd.readHomeFile("plain/README"), "hello main\n");
  closeAll();
}

TEST_F(GitCloneSshdTest, EachFailureOfTheHostIsRecognisedAndAnExistingFolderStopsBeforeAnyRequest) {
  TestSshServer sshd;
  ResilientSession& session = connectedTo(sshd);
  sshd.writeHomeFile("taken/file", "mine\n");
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
      {"wrong token", "~/a", std::nullopt, QStringLiteral("ghp_wrong"), GitCloneFailure::auth, true},
      {"missing repository", "~/b", server.missingCloneUrl(), std::nullopt, GitCloneFailure::notFound, true},
      {"nobody listening", "~/c", deadUrl, std::nullopt, GitCloneFailure::network, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = server.gitRequests().size();
    const GitCloneResult result = clone(session, c.folder, std::nullopt, c.url, c.token);
    EXPECT_EQ(result.failure, c.failure) << result.detail.value_or("").toStdString();
    EXPECT_EQ(server.gitRequests().size() > before, c.asksTheServer);
  }
  EXPECT_EQ(sshd.readHomeFile("taken/file"), "mine\n");
  closeAll();
}

TEST_F(GitCloneSshdTest, AHostWithoutGitOrWithAnOldOneSaysSo) {
  HostPrograms programs;
  struct Case {
    const char* name;
    QString path;
    GitCloneResult expected;
  };
  const Case cases[] = {
      {"no git", programs.folder("none", {"sh", "cat"}, {}), GitCloneResult::failed(GitCloneFailure::noGit)},
      {"git 2.30", programs.folder("old", {"sh", "cat", "awk"}, {{"git", "echo 'git version 2.30.1'\n"}}),
       GitCloneResult::failed(GitCloneFailure::oldGit, "2.30.1")},
      {"unreadable version", programs.folder("odd", {"sh", "cat", "awk"}, {{"git", "echo 'git version'\n"}}),
       GitCloneResult::failed(GitCloneFailure::oldGit, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSshServer sshd(TestSshServer::Options{{"SetEnv PATH=" + c.path}});
    ResilientSession& session = connectedTo(sshd);
    EXPECT_EQ(clone(session, "~/x"), c.expected);
    EXPECT_EQ(server.gitRequests().size(), 0);
    closeAll();
  }
}

TEST_F(GitCloneSshdTest, ATcshAccountClonesAlike) {
  TestSshServer sshd(TestSshServer::Options{.tcshAccount = true});
  ResilientSession& session = connectedTo(sshd);
  const QString name = "it's a $x! repo";
  EXPECT_EQ(clone(session, "~/" + name, QStringLiteral("dev")), GitCloneResult::success(sshd.home() + "/" + name));
  EXPECT_EQ(sshd.readHomeFile(name + "/README"), "hello dev\n");
  closeAll();
}

TEST_F(GitCloneSshdTest, TheTokenIsInNoProcesssArgumentsWhileTheHostClones) {
  TestSshServer sshd;
  ResilientSession& session = connectedTo(sshd);
  server.holdGit();
  bool done = false;
  GitCloneResult result;
  // The lambda outlives its coroutine, whose captures live in it.
  auto runningBody = [&]() -> QCoro::Task<void> {
    QCoro::Task<GitCloneResult> cloning =
        service.remote(session, std::nullopt, "~/held", server.token(), server.cloneUrl());
    result = co_await std::move(cloning);
    done = true;
  };
  QCoro::Task<void> running = runningBody();
  ASSERT_TRUE(waitUntil([&] { return server.heldGitRequests() > 0; }, 60s));
  EXPECT_EQ(commandLinesHolding(server.token().toUtf8()), QStringList());
  EXPECT_EQ(commandLinesHolding(GitClone::authHeader(server.token()).toUtf8().mid(21)), QStringList());
  EXPECT_FALSE(commandLinesHolding(server.cloneUrl().toUtf8()).isEmpty());  // the host's git is running
  server.releaseGit();
  ASSERT_TRUE(waitUntil([&] { return done; }, 60s));
  EXPECT_EQ(result, GitCloneResult::success(sshd.home() + "/held"));
  closeAll();
}

TEST_F(GitCloneSshdTest, WaitingForASessionAnswersYesAtOnceNoWhenItFailsAndNoAfterFortyFiveSeconds) {
  TestSshServer sshd;
  {  // connected: answered without waiting
    ResilientSession& session = connectedTo(sshd);
    QCoro::Task<bool> waiting = GitCloneService::waitConnected(session, clock);
    EXPECT_TRUE(waiting.isReady());
    EXPECT_TRUE(runTask(std::move(waiting)));
    closeAll();
  }
  {  // connecting, then failed on a wrong password: no at that moment
    ResilientSession& session = open(specFor(sshd, SessionPersistence::none), SshCredentials{"wrong", {}});
    ASSERT_NE(session.state(), LinkState::failed);
    EXPECT_FALSE(runTask(GitCloneService::waitConnected(session, clock), 30s));
    EXPECT_EQ(session.state(), LinkState::failed);
    EXPECT_EQ(runTask(service.remote(session, std::nullopt, "~/x", "t", "u")),
              GitCloneResult::failed(GitCloneFailure::notConnected));
    closeAll();
  }
  {  // offline and never changing: no once 45 s passed on the given clock
    network.report(false);
    ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
    ASSERT_TRUE(reaches(session, LinkState::offline));
    bool answered = false;
    bool answer = true;
    // The lambda outlives its coroutine, whose captures live in it.
    auto watchingBody = [&]() -> QCoro::Task<void> {
      QCoro::Task<bool> waiting = GitCloneService::waitConnected(session, clock);
      answer = co_await std::move(waiting);
      answered = true;
    };
    QCoro::Task<void> watching = watchingBody();
    clock.advance(44s);
    waitUntil([] { return false; }, 200ms);
    EXPECT_FALSE(answered);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(answer);
    EXPECT_EQ(session.state(), LinkState::offline);
    closeAll();
  }
}

}  // namespace
}  // namespace quorindal::test
