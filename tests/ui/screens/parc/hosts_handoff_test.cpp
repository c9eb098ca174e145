// The hosts list's marks of other devices: their sessions to take over, the device behind a host
// offline, and a new terminal on it; records come into a real vault as sync delivers them.
#include "ui/screens/parc/hosts/device_host_note.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/shell/handoff_state.h"
#include "ui/widgets/vo_menu.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Tests put presences and live sessions into the state, then call mount(); section and list stay
// null until then. The screen reads the same state, so records written after mounting also reach
// the list, and the tests wait for that or read it back.
class HostsHandoffTest : public ::testing::Test {
 protected:
  HostsHandoffTest() {
    handoff.state.addHost("web", {.label = "web", .address = "10.0.0.5"});
    // The laptop, published as a host reachable through the relay.
    handoff.state.addHost("laptop",
                          {.label = "laptop",
                           .address = "192.168.1.20",
                           .paths = {HostPath("LAN", "192.168.1.20"), HostPath("Relais", "relay:dev-laptop")}});
  }
  // The list and section pointers belong to the window's widget tree and last no longer than it.
  // The cast works because the hosts section is the one a new ParcScreen shows; any other section
  // would make it null.
  void mount() {
    window = std::make_unique<ShellWindow>(*handoff.state.container, QSize(1280, 800));
    auto* screen = window->put(new ParcScreen(WidthClass::wide));
    QCoreApplication::processEvents();
    section = qobject_cast<HostsSection*>(screen->sectionView());
    list = section->list();
  }
  // The note of the host's editor, empty when it shows none.
  QString noteOf(const QString& hostId) {
    section->openEditor(handoff.state.vault().byId<HostItem>(hostId));
    QCoreApplication::processEvents();
    // Both visibility and host id are checked, so a note from another host's editor is not read by
    // mistake. A visible note without text gives an empty string, while "no note" means that no
    // such widget was found; a test that expects "" therefore also proves that the widget is
    // there.
    for (DeviceHostNote* note : window->findChildren<DeviceHostNote*>()) {
      if (note->isVisible() && note->hostId() == hostId) return note->text();
    }
    return "no note";
  }
  // Spot keys end in the host id, so the prefix "host-remote-" for "web" asks for
  // "host-remote-web". The result is nullopt when the row has no such spot, which is how the tests
  // check that a marker is absent.
  std::optional<QRect> spot(const QString& host, const QString& key) { return list->spotRect(host, key + host); }
  // Sending the help event straight to the viewport skips the hover delay. An empty string means
  // that no tooltip came up.
  QString tipAt(QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }

  // Declared before the window so that it is destroyed after it: the window is built on this
  // state's container.
  HandoffState handoff;
  std::unique_ptr<ShellWindow> window;
  HostsSection* section = nullptr;
  VoDenseList<HostRow>* list = nullptr;
};

TEST_F(HostsHandoffTest, AnotherDevicesSessionsMarkTheirHostAndTheDeviceBehindItAndResumeFromTheMarker) {
  handoff.presence("p", "laptop", "dev-laptop", true, 20);
  // No device is given here, and the tooltips below show that the record then counts as the
  // laptop's. The other two records set their own session ids to stay distinct from it.
  handoff.live("deploy", {.host = "web", .title = "deploy"});
  handoff.live("tail", {.host = "web",
                        .session = "bbbbbbbbbbbb",
                        .device = "dev-desk",
                        .deviceName = "desk",
                        .title = "tail",
                        .seenSecondsAgo = 15});
  handoff.live("old", {.host = "web", .session = "cccccccccccc", .title = "old", .seenSecondsAgo = 200});
  mount();

  ASSERT_TRUE(spot("web", "host-remote-"));
  EXPECT_EQ(tipAt(spot("web", "host-remote-")->center()), "Session open on laptop, desk: click to resume it here")
      << "a stale session is not counted";
  // The laptop's own sessions, wherever they run, mark the host that stands for it.
  ASSERT_TRUE(spot("laptop", "host-remote-"));
  // The "deploy" session runs on "web" but is held by the laptop, so it marks the laptop's host as
  // well. "tail" is held by the desk, which is why the desk is not named here.
  EXPECT_EQ(tipAt(spot("laptop", "host-remote-")->center()), "Session open on laptop: click to resume it here");
  EXPECT_EQ(spot("laptop", "device-offline-"), std::nullopt);
  ASSERT_TRUE(spot("laptop", "device-new-terminal-"));
  EXPECT_EQ(spot("web", "device-new-terminal-"), std::nullopt) << "no device behind it";

  // Two sessions: a menu; the chosen one opens here.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot("web", "host-remote-")->center());
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  auto* panel = window->route()->findChild<VoMenuPanel*>("menu-panel");
  ASSERT_NE(panel, nullptr);
  // Rows count from 0, so row 1 is the second session, "tail". The manager records the calls made
  // to it, and the test looks for the one that names this record.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  ASSERT_TRUE(waitUntil([&] { return handoff.state.manager.calls.contains("openLiveSession tail"); }));

  // The new-terminal button opens a further session on the device even with one open.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, spot("laptop", "device-new-terminal-")->center());
  ASSERT_TRUE(waitUntil([&] { return handoff.state.manager.calls.contains("openHost laptop"); }));
}

TEST_F(HostsHandoffTest, ADeviceSeenTwoHundredSecondsAgoIsOfflineWithoutANewTerminalButton) {
  handoff.presence("p", "laptop", "dev-laptop", true, 0);
  handoff.live("deploy", {.host = "web", .title = "deploy", .seenSecondsAgo = 0});
  // Both records were written with an age of 0, so moving the clock makes the presence and the
  // session 200 seconds old before the list is first built. The tooltip counts whole minutes: 200
  // s is 3 min 20 s, shown as 3.
  handoff.advance(200s);
  mount();
  ASSERT_TRUE(spot("laptop", "device-offline-"));
  EXPECT_EQ(tipAt(spot("laptop", "device-offline-")->center()), "Device offline. Seen 3 min ago.");
  EXPECT_EQ(spot("laptop", "device-new-terminal-"), std::nullopt);
  EXPECT_EQ(spot("web", "host-remote-"), std::nullopt) << "an offline device's sessions are not offered";

  // Writing the same record id again refreshes the presence in the mounted list. The session
  // record is left alone, so the device comes back online while its old session is still not
  // offered.
  handoff.presence("p", "laptop", "dev-laptop", true, 0);  // it beats again
  EXPECT_TRUE(waitUntil([&] { return spot("laptop", "device-new-terminal-").has_value(); }));
  EXPECT_EQ(spot("laptop", "device-offline-"), std::nullopt);
  EXPECT_EQ(spot("web", "host-remote-"), std::nullopt) << "still stale: 200 s since its last heartbeat";
}

TEST_F(HostsHandoffTest, TheEditorOfADevicesHostSaysWhyNoTerminalOpensThere) {
  // Unlike the laptop, this host has no relay path. Its device is online all the same, so the note
  // has to explain the missing remote access instead of saying that the device is offline.
  handoff.state.addHost("desk", {.label = "desk", .address = "192.168.1.30"});
  handoff.presence("p-laptop", "laptop", "dev-laptop", true, 10);
  handoff.presence("p-desk", "desk", "dev-desk", true, 10);
  handoff.presence("p-here", "web", "this-device", false, 10);  // this device's own presence says nothing
  mount();
  EXPECT_EQ(noteOf("laptop"), "") << "reachable through the relay";
  EXPECT_EQ(noteOf("desk"),
            "desk does not accept remote access yet: update Quorindal on it (1.0.7) or turn on Settings › Sessions › "
            "Remote access. On the same network, the direct connection still works.");
  EXPECT_EQ(noteOf("web"), "");
  // The record is still 10 seconds old and the relay path is still there; the changed flag alone
  // turns the empty note into the offline one.
  handoff.presence("p-laptop", "laptop", "dev-laptop", false, 10);
  EXPECT_EQ(noteOf("laptop"), "laptop is offline: open Quorindal on that computer to open a terminal there.");
}

}  // namespace
}  // namespace quorindal::test
