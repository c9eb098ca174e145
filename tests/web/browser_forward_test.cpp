// A web server on a host, reached as a user would: through a local forward of a real SSH
// session, at http://localhost:<port>/.
#include "browser_fixture.h"

#include "core/connection_log_impl.h"
#include "ssh/session/port_forward_manager.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/manual_clock.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

using BrowserForwardTest = BrowserFixture;

TEST_F(BrowserForwardTest, APageBehindASessionsForwardLoadsAndAfterTheForwardClosesAReloadFails) {
  server.serve("/", "<html><head><title>Behind SSH</title></head><body>remote</body></html>");
  TestSshServer sshd;
  TempSupportDir dir;
  ManualClock clock;
  ConnectionLogImpl log(dir.filePath("connection_log.json"), clock);
  runTask(log.init());
  std::unique_ptr<SshTransport> transport = connectTo(sshd, passwordOf(sshd));
  PortForwardManager manager(QStringLiteral("user@127.0.0.1:22"), QStringLiteral("host-1"), log);
  PortForwardItem::Fields fields;
  fields.hostId = QStringLiteral("host-1");
  fields.kind = PortForwardKind::local;
  fields.bindAddress = QStringLiteral("127.0.0.1");
  // Port 0 lets the system pick a free port, so the real one is read back with boundPort once
  // attach has finished.
  fields.bindPort = 0;
  fields.destinationAddress = QStringLiteral("127.0.0.1");
  fields.destinationPort = server.port();
  runTask(manager.attach(transport.get(),
                         {std::make_shared<const PortForwardItem>(QStringLiteral("web"), Timestamp::now(), fields)}),
          30s);
  const std::optional<int> port = manager.boundPort(QStringLiteral("web"));
  ASSERT_TRUE(port);

  const auto page = tabs().newTab(true, QStringLiteral("localhost:%1/").arg(*port));
  EXPECT_EQ(page->requestedUrl, QStringLiteral("http://localhost:%1/").arg(*port));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->title.value() == QLatin1String("Behind SSH"); }, 20000));
  EXPECT_EQ(page->error.value(), std::nullopt);
  EXPECT_EQ(server.hits("/"), 1);

  // Detaching closes the forward while the web server itself keeps running. The reload must
  // therefore fail at the local port, and the hit count staying at 1 shows that the request never
  // got through to the server.
  runTask(manager.detach(), 30s);
  page->reload();
  // The wait is on the error, since a failed load brings no new title to wait for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->error.value().has_value(); }, 20000));
  EXPECT_FALSE(page->loading.value());
  EXPECT_EQ(server.hits("/"), 1);
}

}  // namespace
}  // namespace quorindal::test
