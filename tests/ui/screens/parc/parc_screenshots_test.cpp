// Pictures of the hosts list and the host editor in a light and a dark theme, for a person to
// look at: QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "parc_fixture.h"
#include "ui/screens/parc/hosts/host_editor.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_inspector.h"
#include "vault/live_session_item.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace quorindal::test {
namespace {

// Adds nothing to the fixture; it gives the pictures a suite name of their own, by which they can
// be run or filtered.
class ParcScreenshots : public ParcFixture {};

// Fills the vault once, then takes the same four pictures in each theme: the list, the start of an
// editor, the end of another, and a new host saved while still empty.
TEST_F(ParcScreenshots, HostsListAndHostEditorInALightAndADarkTheme) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  // The groups are stored before the hosts, whose groupId names them by these ids. The host
  // "scratch" further down has no group, so the list also shows one outside them.
  runTask(state.vault().upsert(std::make_shared<const GroupItem>(
      "g1", Timestamp::fromMicros(1),
      GroupItem::Fields{.label = "Production", .color = GroupColor::teal, .sortOrder = 0})));
  runTask(state.vault().upsert(std::make_shared<const GroupItem>(
      "g2", Timestamp::fromMicros(1), GroupItem::Fields{.label = "Lab", .color = GroupColor::orange, .sortOrder = 1})));
  state.addHost("h1", {.label = "web-prod-01",
                       .address = "10.0.0.5",
                       .groupId = "g1",
                       .username = "deploy",
                       .password = "hunter2",
                       .tags = {"nginx", "eu", "tls", "front", "cdn"}});
  state.addHost("h2", {.label = "db-main",
                       .address = "db.example.org",
                       .port = 2222,
                       .groupId = "g1",
                       .username = "postgres",
                       .tags = {"sql"}});
  state.addHost("h3",
                {.label = "pi-kitchen", .address = "192.168.1.40", .groupId = "g2", .username = "pi", .tags = {"arm"}});
  state.addHost("h4", {.label = "scratch", .address = "127.0.0.1"});
  // Three paths to one host fill the editor with several path rows; this is the host whose editor
  // is pictured from the top.
  state.addHost("h5", {.label = "bastion",
                       .address = "203.0.113.7",
                       .paths = {HostPath("public", "203.0.113.7", 22), HostPath("vpn", "100.64.0.7", 22),
                                 HostPath("relay", "relay:pc-office", 22)},
                       .username = "ops"});
  // Sessions open here on two hosts (one reconnecting), two kept on a third.
  state.open("s1", "h1", "web one")->setState(LinkState::connected);
  state.open("s2", "h1", "web two")->setState(LinkState::connected);
  state.open("s3", "h2", "db")->setState(LinkState::reconnecting);
  // Times are counted from the state's own clock, not from the machine's. The kept sessions were
  // thus last seen ten minutes ago and detached five minutes ago.
  const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
  for (const char* sessionId : {"aaaabbbbcccc", "ddddeeeeffff"}) {
    runTask(state.vault().upsert(
        std::make_shared<const LiveSessionItem>(QString("live-") + sessionId, Timestamp(),
                                                LiveSessionItem::Fields{.hostId = "h3",
                                                                        .sessionId = sessionId,
                                                                        .deviceName = "laptop",
                                                                        .lastSeenAt = now.addSecs(-600),
                                                                        .detachedAt = now.addSecs(-300)})));
  }
  // The theme service is shared by the whole process, so the theme in force is remembered here and
  // put back at the end for the tests that follow.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    // Themes are looked up by id in the list. An id that matched nothing would leave the theme as
    // it was, and the picture would be saved under the wrong name.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    // The window is made after the theme is set, so it is built in the new colours from the start.
    mount(WidthClass::wide);
    window->grab().save(QDir(folder).filePath(QString("parc-hosts-%1.png").arg(themeId)));
    section()->openEditor(state.vault().byId<HostItem>("h5"));
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(QString("parc-host-editor-%1.png").arg(themeId)));
    // The end of an editor: its tag chips, the stored password and the terminal choices.
    section()->openEditor(state.vault().byId<HostItem>("h1"));
    QCoreApplication::processEvents();
    for (HostEditor* editor : window->findChildren<HostEditor*>()) {
      // The body is scrolled to its maximum, because the tags and the password lie below what the
      // window can show at once.
      QScrollBar* bar = editor->inspector()->bodyScroll()->verticalScrollBar();
      bar->setValue(bar->maximum());
    }
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(QString("parc-host-editor-end-%1.png").arg(themeId)));
    // Empties the side panel and delivers the deferred deletions, so the old editor is gone. The
    // click on "editor-save" below goes by name and must find the button of the new host's editor.
    screen->inspectorHost().showInline(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click("new-host");
    // Nothing has been typed, so the picture shows how the form answers a save without the needed
    // values.
    click("editor-save");
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(QString("parc-new-host-errors-%1.png").arg(themeId)));
    // Closes this window before the next theme is set, so the switch does not have to restyle it.
    window.reset();
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
