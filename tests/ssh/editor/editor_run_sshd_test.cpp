// A file run from the editor in a session opened by typed address: it runs on that session's
// host over its own link, in the file's folder, with its streams, exit code and time limit.
#include "ui/screens/editor/editor_run.h"

#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/run_task.h"
#include "ui/screens/editor/editor_screen_controller.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class EditorRunOverSshd : public ResilientSessionTest {};

TEST_F(EditorRunOverSshd, ATypedAddressSessionRunsTheFileOnItsOwnHostInTheFilesFolder) {
  TestSshServer sshd;
  ResilientSession& session =
      open(specFor(sshd.host(), sshd.port(), sshd.user(), SessionPersistence::none, std::nullopt), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  ASSERT_FALSE(session.hostId().has_value());
  sshd.writeHomeFile("app/main.sh", "cat marker; echo oops >&2; exit 2\n");
  sshd.writeHomeFile("app/marker", "on the host\n");
  const QString line = EditorScreenController::runLine(sshd.home() + "/app/main.sh", "sh 'main.sh'");
  const CommandResult result = runTask(runOverOwnLink(session, line, 30s), 40s);
  EXPECT_EQ(result.stdout, "on the host\n");
  EXPECT_EQ(result.stderr, "oops\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(result.truncated);
  EXPECT_GT(result.elapsed.count(), 0);

  try {
    runTask(runOverOwnLink(session, "sleep 5", 1s), 20s);
    ADD_FAILURE() << "the run outlived its limit";
  } catch (const CommandRunException& error) {
    EXPECT_EQ(error.code(), "timeout");
  }
  closeAll();
}

}  // namespace
}  // namespace quorindal::test
