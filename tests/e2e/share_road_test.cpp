// The real program sharing this computer with the user's other devices, as a user takes it: an
// account made on a new vault, remote access on (the default), the settings' remote access
// section looked at, then switched off and on again. This computer's SSH server is the sshd
// fixture, whose port the program is given in QUORINDAL_LOCAL_SSH_PORT. Checked outside the
// window: the device's restricted line in the home's authorized_keys, the relay fake's listener,
// and another device dialling this computer through the relay and reaching that sshd.

#include "e2e_road.h"
#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_connector.h"
#include "support/fake_account_server.h"
#include "support/fake_relay_server.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QElapsedTimer>
#include <QUrl>

namespace quorindal::test {
namespace {

const QString kShareEmail = QStringLiteral("grace@example.com");

class ShareRoad : public E2eRoad {
 protected:
  ShareRoad() : E2eRoad(QStringLiteral("share")) {}
  void SetUp() override {
    E2eRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const quint16 port = quint16(QUrl(QStringLiteral(QUORINDAL_API_URL)).port(80));
    server_ = std::make_unique<FakeAccountServer>(port);
    if (!server_->listening()) GTEST_SKIP() << "the account server's port " << port << " is taken";
    server_->attachRelay(&relay_);
    desk_->setProgramVariable("QUORINDAL_LOCAL_SSH_PORT", QString::number(sshd_.port()));
  }

  // The lines of the program's ~/.ssh/authorized_keys.
  QStringList authorizedLines() const {
    return readWholeFile(home_ + "/.ssh/authorized_keys").split('\n', Qt::SkipEmptyParts);
  }

  // Wheels the settings down until the widget shows whole inside the window.
  bool scrollTo(const QString& name) {
    for (int turn = 0; turn < 60; ++turn) {
      const std::optional<QRect> place = desk_->placeOf(shownAs(name), 2s);
      if (place && place->top() > 100 && place->bottom() < kRoadScreen.height() - 20) return true;
      desk_->wheel(kRoadScreen.width() / 2, kRoadScreen.height() / 2, 5, 3);
      waitUntil([] { return false; }, 150ms);
    }
    return false;
  }

  // Another device of the user dials `deviceId` through the relay and runs `echo` on what it
  // reaches; the output, or the failure's detail.
  QString dialAndEcho(const QString& deviceId) {
    RelayDevice other(*server_, otherClock_, QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e09"));
    PresenceMemory presence(otherClock_);
    presence.setConfirmation([](QString) -> QCoro::Task<bool> { co_return true; });
    SshClientConnector connector(std::make_shared<TicketRelayDialer>(
        TicketRelayDialer::Services{.tickets = &other.tickets,
                                    .presence = &presence,
                                    .deviceName = [](const QString& id) { return id; },
                                    .clock = &otherClock_}));
    RecordingVerifier verifier;
    try {
      std::unique_ptr<SshTransport> transport = runTask(
          connector.connect(passwordOf(sshd_), {"relay:" + deviceId, 0, sshd_.user()}, 10s, verifier.function()), 30s);
      const SshExecResult result = runTask(transport->exec("echo reached-$USER", std::nullopt, 10s), 20s);
      return result.stdout.trimmed();
    } catch (const SshConnectException& e) {
      return "failed: " + e.detail().value_or(QString());
    }
  }

  TestSshServer sshd_;
  FakeRelayServer relay_;
  std::unique_ptr<FakeAccountServer> server_;
  ManualClock otherClock_;
};

TEST_F(ShareRoad, ThisComputerSharedThroughTheRelayReachesItsSshServer) {
  QElapsedTimer road;
  road.start();

  // 1. A new vault with an account: remote access is on by default, so the program listens at
  //    the relay and authorises this device in authorized_keys.
  startProgram();
  if (HasFatalFailure()) return;
  createAccount(*server_, kShareEmail);
  if (HasFatalFailure()) return;
  QString deviceLine;
  ASSERT_TRUE(waitUntil(
      [&] {
        const QStringList lines = authorizedLines().filter("@quorindal ");
        if (lines.size() == 1) deviceLine = lines[0];
        return !deviceLine.isEmpty();
      },
      30s))
      << "no device line in authorized_keys: " << authorizedLines().join('\n').toStdString();
  for (const char* part : {"no-port-forwarding", "no-agent-forwarding", "no-user-rc", "ssh-ed25519 "})
    EXPECT_TRUE(deviceLine.contains(part)) << part;
  const QString deviceId = deviceLine.section(' ', -1);
  ASSERT_TRUE(waitUntil([&] { return relay_.isListening(deviceId); }, 30s))
      << "the program does not listen at the relay as " << deviceId.toStdString();
  EXPECT_GE(server_->count("POST", "/relay/listen"), 1);

  // 2. The settings' remote access section, scrolled to.
  desk_->key("ctrl+comma");
  ASSERT_TRUE(shows("remote-access-section", 15s)) << "no remote access section in the settings";
  ASSERT_TRUE(scrollTo("remote-access-switch")) << "the remote access switch does not come into view";
  settle();
  shot("remote-access-on");

  // 3. Another device dials this computer through the relay and reaches the SSH server the
  //    program was pointed at.
  EXPECT_EQ(dialAndEcho(deviceId), "reached-" + sshd_.user());
  EXPECT_EQ(relay_.pairedSessions(), 1);

  // 4. Switched off: the listener goes and a dial is refused; switched on, it listens again.
  ASSERT_TRUE(desk_->clickOn(shownAs("remote-access-switch"))) << "no remote access switch";
  EXPECT_TRUE(waitUntil([&] { return !relay_.isListening(deviceId); }, 20s)) << "still listening when off";
  settle();
  shot("remote-access-off");
  EXPECT_TRUE(dialAndEcho(deviceId).startsWith("failed")) << "a dial got through with remote access off";
  ASSERT_TRUE(desk_->clickOn(shownAs("remote-access-switch")));
  EXPECT_TRUE(waitUntil([&] { return relay_.isListening(deviceId); }, 20s)) << "not listening again when on";
  EXPECT_EQ(authorizedLines().filter(deviceId).size(), 1) << "the device line did not survive the switches";
  settle();
  shot("remote-access-on-again");

  desk_->key("ctrl+shift+q");
  desk_->waitForExit(15s);
  std::printf("the share road took %lld ms\n", static_cast<long long>(road.elapsed()));
}

}  // namespace
}  // namespace quorindal::test
