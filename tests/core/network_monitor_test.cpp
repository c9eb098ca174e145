/*
 * Follows connectivity from the list of network interfaces to the online flag that the application
 * reads. A source answers one initial query and then signals new lists of kinds; the monitor takes
 * ownership of it, reduces each list to a summary and an online state, and emits its own signals.
 * Scripted sources, a manual clock and a fake monitor make the reports repeatable, while one test
 * asks the real system. The address ranges of Tailscale are checked at the end.
 */
#include "core/connectivity_network_monitor.h"
#include "core/system_connectivity_source.h"
#include "core/tailscale.h"
#include "support/fake_network_monitor.h"
#include "support/manual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using K = NetworkKind;

// Stands for the platform service: answers a query and delivers reports when told.
class ScriptedSource : public ConnectivitySource {
 public:
  // An empty optional stands for a query that failed, which differs from an empty list: that one
  // means no network.
  explicit ScriptedSource(std::optional<NetworkKinds> initial) : initial_(std::move(initial)) {}
  std::optional<NetworkKinds> current() override { return initial_; }
  void deliver(const NetworkKinds& kinds) { Q_EMIT kindsChanged(kinds); }

 private:
  std::optional<NetworkKinds> initial_;
};

struct SummaryCase {
  NetworkKinds kinds;
  const char* summary;
  bool online;
};

TEST(ConnectivityNetworkMonitorTest, SummarizesAndDecidesOnline) {
  // The summary is sorted by name, duplicates are merged and "none" is dropped beside a real kind,
  // so ethernet, wifi, ethernet, none becomes "ethernet+wifi".
  const std::vector<SummaryCase> cases = {
      {{K::wifi, K::vpn}, "vpn+wifi", true},
      {{K::none}, "none", false},
      {{}, "none", false},
      {{K::ethernet, K::wifi, K::ethernet, K::none}, "ethernet+wifi", true},
      {{K::satellite, K::bluetooth, K::mobile, K::other}, "bluetooth+mobile+other+satellite", true},
  };
  for (const auto& c : cases) {
    auto source = std::make_unique<ScriptedSource>(c.kinds);
    ConnectivityNetworkMonitor monitor(std::move(source));
    EXPECT_EQ(monitor.summary(), c.summary);
    EXPECT_EQ(monitor.online(), c.online) << c.summary;
  }
}

TEST(ConnectivityNetworkMonitorTest, EveryReportIsAChangeButOnlineIsToldOnlyWhenItFlips) {
  auto owned = std::make_unique<ScriptedSource>(NetworkKinds{K::wifi});
  // The monitor is about to own the source, so this plain pointer is valid just as long as the
  // monitor lives.
  ScriptedSource* source = owned.get();
  ConnectivityNetworkMonitor monitor(std::move(owned));
  QSignalSpy online(&monitor, &NetworkMonitor::onlineChanged);
  QSignalSpy changes(&monitor, &NetworkMonitor::changes);
  QString summarySeenByObserver;
  // Reads the summary from inside the signal, which proves that the state is updated before
  // observers are told.
  QObject::connect(&monitor, &NetworkMonitor::onlineChanged, [&] { summarySeenByObserver = monitor.summary(); });

  // Wifi to ethernet to ethernet with VPN: two reports, yet the monitor is online throughout, so
  // the flag's signal stays silent.
  source->deliver({K::ethernet});
  source->deliver({K::ethernet, K::vpn});
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(online.count(), 0);

  source->deliver({K::none});
  ASSERT_EQ(online.count(), 1);
  EXPECT_FALSE(online.at(0).at(0).toBool());
  EXPECT_EQ(summarySeenByObserver, "none");
  EXPECT_EQ(changes.count(), 3);
}

// Until something is known the monitor counts as online, so a failed query does not look like a
// lost network. The next report replaces the "unknown" summary.
TEST(ConnectivityNetworkMonitorTest, AFailedFirstQueryKeepsTheInitialState) {
  auto owned = std::make_unique<ScriptedSource>(std::nullopt);
  ScriptedSource* source = owned.get();
  ConnectivityNetworkMonitor monitor(std::move(owned));
  EXPECT_TRUE(monitor.online());
  EXPECT_EQ(monitor.summary(), "unknown");
  source->deliver({K::mobile});
  EXPECT_EQ(monitor.summary(), "mobile");
}

struct InterfaceCase {
  const char* name;
  QNetworkInterface::InterfaceType type;
  // Empty for interfaces that are left out altogether, such as loopback and the bridges of
  // containers and virtual machines.
  std::optional<NetworkKind> kind;
};

// A known name prefix outweighs the type Qt reports: wlan0 is wifi and docker0 is left out
// although both are typed Ethernet. The type decides for names without a known prefix, as with
// mystery0.
TEST(SystemConnectivitySourceTest, ClassifiesInterfaces) {
  const std::vector<InterfaceCase> cases = {
      {"wlan0", QNetworkInterface::Ethernet, K::wifi},
      {"wlp3s0", QNetworkInterface::Wifi, K::wifi},
      {"eth0", QNetworkInterface::Ethernet, K::ethernet},
      {"enp0s31f6", QNetworkInterface::Ethernet, K::ethernet},
      {"tun0", QNetworkInterface::Unknown, K::vpn},
      {"wg0", QNetworkInterface::Unknown, K::vpn},
      {"ppp0", QNetworkInterface::Ppp, K::vpn},
      {"tailscale0", QNetworkInterface::Unknown, K::vpn},
      {"wwan0", QNetworkInterface::Unknown, K::mobile},
      {"bnep0", QNetworkInterface::Ethernet, K::bluetooth},
      {"lo", QNetworkInterface::Loopback, std::nullopt},
      {"docker0", QNetworkInterface::Ethernet, std::nullopt},
      {"veth1a2b", QNetworkInterface::Ethernet, std::nullopt},
      {"virbr0", QNetworkInterface::Ethernet, std::nullopt},
      {"mystery0", QNetworkInterface::Wifi, K::wifi},
      {"mystery1", QNetworkInterface::Unknown, K::other},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyInterface(c.name, c.type), c.kind) << c.name;
}

TEST(SystemConnectivitySourceTest, PollsAndReportsOnlyChanges) {
  test::ManualClock clock;
  // Captured by reference below, so assigning to it changes what the next poll finds.
  NetworkKinds now = {K::wifi};
  SystemConnectivitySource source(
      clock, [&] { return now; }, false);
  QSignalSpy reports(&source, &ConnectivitySource::kindsChanged);
  // This answer also becomes the list that the first poll is compared with.
  EXPECT_EQ(source.current(), NetworkKinds{K::wifi});

  clock.advance(SystemConnectivitySource::kPollInterval);
  EXPECT_EQ(reports.count(), 0) << "same list as the answer to the query";
  now = {K::vpn, K::wifi};
  clock.advance(SystemConnectivitySource::kPollInterval);
  ASSERT_EQ(reports.count(), 1);
  EXPECT_EQ(reports.at(0).at(0).value<NetworkKinds>(), (NetworkKinds{K::vpn, K::wifi}));
  // Three more polls find the same list, so the count stays at one.
  clock.advance(SystemConnectivitySource::kPollInterval * 3);
  EXPECT_EQ(reports.count(), 1);
}

// Runs against the machine's real interfaces, so it can't expect particular kinds, just that the
// first query succeeded and that both answers agree.
TEST(SystemConnectivitySourceTest, TheSystemMonitorAnswersAtOnce) {
  ConnectivityNetworkMonitor monitor;
  EXPECT_NE(monitor.summary(), "unknown");
  EXPECT_EQ(monitor.online(), monitor.summary() != "none");
}

TEST(FakeNetworkMonitorTest, ReportsLikeThePlatform) {
  test::FakeNetworkMonitor monitor;
  QSignalSpy online(&monitor, &NetworkMonitor::onlineChanged);
  QSignalSpy changes(&monitor, &NetworkMonitor::changes);
  // The fake starts online, so this report is a change without a flip; the next one is both.
  monitor.report(true);
  monitor.report(false);
  EXPECT_EQ(online.count(), 1);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(monitor.summary(), "none");
}

TEST(TailscaleAddressTest, RecognisesItsRanges) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"100.64.0.1", true},
      {"  100.127.255.255 ", true},
      {"100.128.0.1", false},
      {"100.63.0.1", false},
      {"10.64.0.1", false},
      {"100.64.0.1.5", false},
      {"[FD7A:115C:A1E0::1]", true},
      {"fd7a:115c:a1e0::5", true},
      {"fd7a:115c:a1e1::1", false},
      {"my-box.tailnet.ts.net", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(isTailscaleAddress(address), expected) << address;
}

}  // namespace
}  // namespace quorindal
