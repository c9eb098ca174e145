// Pictures of another device's sessions in the rail (expanded and collapsed) and the hosts list,
// in a light and a dark theme, for a person to look at: QUORINDAL_SCREENSHOTS=<folder> saves
// them there; without it the test has nothing to do.
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/shell/handoff_state.h"
#include "ui/shell/session_rail.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"

#include <QDir>
#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Renders two session rails and the hosts list side by side, once for each of two themes, and
// saves each picture as handoff-<theme>.png. Hosts, device presences and live sessions are seeded
// once and shared by both pictures. For each theme the theme is set first, then a new window is
// built, laid out and grabbed. The theme service is shared by the whole process, so the theme
// found at the start is put back at the end.
TEST(HandoffScreenshots, RailAndHostsListWithAnotherDevicesSessions) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  HandoffState handoff;
  handoff.state.addHost("web", {.label = "web-prod-01", .address = "10.0.0.5", .username = "deploy"});
  handoff.state.addHost("db", {.label = "db-main", .address = "db.example.org", .port = 2222});
  // The device id in the relay path, dev-laptop, is the one given to presence() below, which ties
  // the host to that device.
  handoff.state.addHost("laptop", {.label = "laptop",
                                   .address = "192.168.1.20",
                                   .paths = {HostPath("LAN", "192.168.1.20"), HostPath("Relais", "relay:dev-laptop")}});
  handoff.state.addHost("desk", {.label = "desk",
                                 .address = "192.168.1.30",
                                 .paths = {HostPath("LAN", "192.168.1.30"), HostPath("Relais", "relay:dev-desk")}});
  handoff.presence("p-laptop", "laptop", "dev-laptop", true, 20);
  handoff.presence("p-desk", "desk", "dev-desk", true, 200);
  // The sessions differ in age, from the default through 40, 60 and 400 to 3600 seconds, and one
  // has no persistence, so that different row states can appear in one picture.
  handoff.live("deploy", {.host = "web", .title = "deploy", .links = {"db-main"}});
  handoff.live("psql", {.host = "db", .session = "bbbbbbbbbbbb", .title = "psql", .seenSecondsAgo = 40});
  handoff.live("top",
               {.host = "web", .session = "cccccccccccc", .title = "top", .seenSecondsAgo = 60, .persistence = "none"});
  handoff.live("logs", {.host = "db", .session = "dddddddddddd", .title = "tail logs", .seenSecondsAgo = 400});
  handoff.live(
      "kept",
      {.host = "web", .session = "eeeeeeeeeeee", .title = "build", .seenSecondsAgo = 3600, .detachedSecondsAgo = 120});

  // A copy, not a reference, because the service's theme is replaced inside the loop.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    // Looks the colours up by id. An id that matches none would leave the current theme in place.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    {
      // The inner scope destroys this window before the next theme is set, so each picture comes
      // from widgets built under their own theme.
      ShellWindow window(*handoff.state.container, {1280, 640});
      auto* row = new QWidget;
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new SessionRail(false, true));
      layout->addWidget(new SessionRail(true, true));
      // The stretch of 1 gives the hosts list the width that the two rails leave free.
      layout->addWidget(new ParcScreen(WidthClass::wide), 1);
      window.put(row);
      // Lets pending layout work run before the window is grabbed.
      QCoreApplication::processEvents();
      window.grab().save(QDir(folder).filePath(QString("handoff-%1.png").arg(themeId)));
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
