// Another local account cannot reach the running instance: its socket lives in an owner-only
// folder, and even where that folder and the socket are opened up, the peer's uid is checked.

#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/integration/single_instance.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace quorindal {
namespace {

using test::TempSupportDir;
using test::waitUntil;

// What the other account's process saw.
enum ChildOutcome { refused = 10, droppedUnanswered = 11, answeredOk = 12, answeredNo = 13, setupFailed = 14 };

// Runs as `uid` in a child process: connects, sends one well-formed message, reads the answer.
pid_t connectAs(uid_t uid, gid_t gid, const QByteArray& socketPath) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(setupFailed);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(refused);
  const char message[] = "{\"files\":[\"file:///tmp/x.qd\"]}\n";
  // MSG_NOSIGNAL: the instance may drop the connection before this is sent, and a SIGPIPE would
  // end the child without its outcome.
  [[maybe_unused]] const ssize_t sent = ::send(fd, message, sizeof message - 1, MSG_NOSIGNAL);
  char answer[8] = {};
  const ssize_t got = ::read(fd, answer, sizeof answer);
  if (got <= 0) ::_exit(droppedUnanswered);
  ::_exit(std::strncmp(answer, "ok", 2) == 0 ? answeredOk : answeredNo);
}

int waitFor(pid_t pid) {
  int status = 0;
  waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceOtherUser, CannotConnectNorBeHeard) {
  const passwd* other = ::getpwnam("qdtest7");
  if (::getuid() != 0 || !other) GTEST_SKIP() << "needs root and the test account qdtest7 (setup-test-user.sh)";
  TempSupportDir dir;
  // The other account may walk to the folder, as it could to /run/user.
  ::chmod(QFile::encodeName(dir.root()).constData(), 0755);
  const QString folder = dir.root() + "/runtime/quorindal";
  SingleInstance running(folder);
  ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
  ASSERT_TRUE(running.listen());
  ::chmod(QFile::encodeName(dir.root() + "/runtime").constData(), 0755);
  QSignalSpy launched(&running, &SingleInstance::launched);

  EXPECT_EQ(waitFor(connectAs(other->pw_uid, other->pw_gid, QFile::encodeName(running.socketPath()))), refused);

  // Opened up by mistake: the connection is taken, and dropped unheard.
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  ::chmod(QFile::encodeName(running.socketPath()).constData(), 0777);
  const pid_t child = connectAs(other->pw_uid, other->pw_gid, QFile::encodeName(running.socketPath()));
  EXPECT_EQ(waitFor(child), droppedUnanswered);
  EXPECT_TRUE(launched.isEmpty());
}

}  // namespace
}  // namespace quorindal
