// A later launch without files handed over by the launcher alone, to the program's real single
// instance, and everything it leaves to the program.

#include "runner/quick_handover.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/integration/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// Runs the hand-over against a real SingleInstance, or a plain QLocalServer in its place, inside a
// temporary runtime folder. The fixture makes that folder and the instance folder in it
// owner-only, and a test then decides what is at instance.sock before it calls handOver(). The
// client blocks on a worker thread, while signals and received bytes are looked at on the test's
// own thread, whose event loop must run for the server to answer.
class QuickHandoverTest : public ::testing::Test {
 protected:
  QuickHandoverTest() : runtime(dir.root() + "/runtime"), folder(runtime + "/quorindal") {
    // The modes are set explicitly because those mkpath() gives depend on the umask, and looser
    // ones end in notTried.
    QDir().mkpath(folder);
    chmod(runtime, 0700);
    chmod(folder, 0700);
  }
  static void chmod(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }
  // Runs the hand-over on a thread of its own while this one's event loop answers it.
  QuickHandover handOver(std::chrono::milliseconds limit = 3s) {
    auto result =
        std::async(std::launch::async, [this, limit] { return handOverWithoutFiles(runtime.toStdString(), limit); });
    // The 10 s exceed the default limit of 3 s, so a hand-over that keeps its limit is finished
    // first and get() returns at once.
    EXPECT_TRUE(waitUntil([&] { return result.wait_for(0s) == std::future_status::ready; }, 10s));
    return result.get();
  }

  // The order matters: runtime is built from dir, and folder from runtime.
  test::TempSupportDir dir;
  QString runtime;
  QString folder;
};

TEST_F(QuickHandoverTest, TheRunningInstanceTakesALaunchWithoutFiles) {
  SingleInstance running(folder);
  ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
  ASSERT_TRUE(running.listen());
  QSignalSpy launched(&running, &SingleInstance::launched);
  QSignalSpy opened(&running, &SingleInstance::filesOpened);

  EXPECT_EQ(handOver(), QuickHandover::handedOver);
  // The worker's result does not show that launched has been emitted on this thread yet, so the
  // signal is waited for.
  ASSERT_TRUE(waitUntil([&] { return launched.size() == 1; }));
  EXPECT_TRUE(launched.first().first().value<QList<QUrl>>().isEmpty()) << "\"show yourself\"";
  EXPECT_EQ(opened.size(), 0);
}

TEST_F(QuickHandoverTest, LeavesToTheProgramWhatIsNotPlainlyOurs) {
  SingleInstance running(folder);
  ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
  ASSERT_TRUE(running.listen());
  QSignalSpy launched(&running, &SingleInstance::launched);
  // Each case loosens one folder while the other stays at 0700. Mode 0750 gives nothing to others,
  // only reading and entry to the group, and is still refused.
  const struct {
    const char* what;
    QString path;
    mode_t mode;
  } cases[] = {
      {"a runtime folder others may enter", runtime, 0755},
      {"a runtime folder that is not exactly owner-only", runtime, 0750},
      {"an instance folder others may enter", folder, 0770},
  };
  for (const auto& c : cases) {
    chmod(c.path, c.mode);
    EXPECT_EQ(quickHandoverSocket(runtime.toStdString()), "") << c.what;
    EXPECT_EQ(handOver(), QuickHandover::notTried) << c.what;
    // Back to owner-only, so that the next case is refused for its own folder alone.
    chmod(c.path, 0700);
  }
  EXPECT_EQ(handOverWithoutFiles(""), QuickHandover::notTried) << "no runtime folder";
  EXPECT_EQ(handOverWithoutFiles("relative/runtime"), QuickHandover::notTried);
  // Without this the count could be 0 merely because a connection was still queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(launched.size(), 0) << "nothing was sent";
}

TEST_F(QuickHandoverTest, NoInstanceListeningIsLeftToTheProgram) {
  EXPECT_EQ(handOver(), QuickHandover::notTried) << "no socket";

  // A socket left by an instance that crashed: its file is there, nobody listens.
  const QByteArray path = QFile::encodeName(folder + "/instance.sock");
  // bind() creates the socket file and close() leaves it behind; as listen() is never called, a
  // connection to it is refused.
  const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
  ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(left);
  ASSERT_TRUE(QFile::exists(folder + "/instance.sock"));
  EXPECT_EQ(handOver(), QuickHandover::notTried) << "a socket left by a crash";
}

TEST_F(QuickHandoverTest, AnAnswerOtherThanOkOrNoneInTimeFails) {
  // The empty array stands for silence: nothing is written back, and the hand-over has to end by
  // its 300 ms limit.
  for (const QByteArray& answer : {QByteArray("no\n"), QByteArray()}) {
    QLocalServer server;
    QLocalServer::removeServer(folder + "/instance.sock");
    ASSERT_TRUE(server.listen(folder + "/instance.sock"));
    QByteArray received;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
      QLocalSocket* socket = server.nextPendingConnection();
      // The socket pointer is captured by value, because the outer lambda's local is gone when
      // readyRead fires.
      QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] {
        received += socket->readAll();
        if (!answer.isEmpty()) socket->write(answer);
      });
    });
    EXPECT_EQ(handOver(300ms), QuickHandover::failed) << answer.constData();
    EXPECT_EQ(received, SingleInstance::message({}) + '\n') << "the single instance's own message";
  }
}

}  // namespace
}  // namespace quorindal
