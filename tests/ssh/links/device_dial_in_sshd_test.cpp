// Another of the user's devices opens this computer through the relay, as the two programs do:
// the laptop holds what sync brings it from the desk (the published host and its pins) and opens
// the host's relay path from its own session manager with its own device key.
#include "ssh/links/device_pair_fixture.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using DeviceDialIn = DevicePairTest;

TEST_F(DeviceDialIn, AnotherDeviceOpensThisComputerThroughTheRelayWithItsKeyUntilItLeavesTheAccount) {
  // The laptop's key reaches the desk by sync; the desk turns remote access on.
  ASSERT_TRUE(shareDesk()) << publisher.info().error.value_or("").toStdString();
  EXPECT_EQ(publisher.sshdPort(), sshd.port());
  EXPECT_EQ(authorizedLines().filter(kLaptop).size(), 1) << authorizedLines().join('\n').toStdString();

  // The desk's host and pins reach the laptop by sync; it opens the host's relay path.
  const HostItemPtr host = syncDeskToLaptop();
  ASSERT_TRUE(host);
  const HostPath relayPath = host->paths().last();
  ASSERT_EQ(relayPath.address(), "relay:" + kDesk);

  const TerminalSessionPtr session = runTask(laptop.manager->openHost(host->id(), relayPath));
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 30s))
      << session->link().reason.value_or("none").toStdString() << "\n"
      << authorizedLines().join('\n').toStdString() << "\n"
      << sshd.serverLog().right(3000).toStdString();
  session->sendText("echo dialed-$((6*7))\n");
  EXPECT_TRUE(waitUntil([&] { return sessionShows(*session, "dialed-42"); }, 15s));
  EXPECT_TRUE(laptop.hostKeyPrompts.isEmpty()) << "the desk's pin did not reach the laptop";
  EXPECT_EQ(listener.activeSessions(), 1);
  EXPECT_EQ(relay.pairedSessions(), 1);
  runTask(session->terminate(), 20s);

  // The laptop leaves the account: the desk's next reconciliation drops its line, and the
  // laptop's key no longer opens the desk.
  accountDevices = {kDesk};
  runTask(publisher.reconcileDevices({kDesk}));
  handKeysToTheAccount();
  EXPECT_TRUE(authorizedLines().filter(kLaptop).isEmpty()) << authorizedLines().join('\n').toStdString();
  EXPECT_EQ(authorizedLines().filter(kDesk).size(), 1);
  const TerminalSessionPtr refused = runTask(laptop.manager->openHost(host->id(), relayPath));
  EXPECT_TRUE(waitUntil([&] { return refused->state() == LinkState::failed; }, 30s))
      << "state " << int(refused->state());
  EXPECT_EQ(refused->link().reason, reasons::deviceKeyRefused);
}

}  // namespace
}  // namespace quorindal::test
