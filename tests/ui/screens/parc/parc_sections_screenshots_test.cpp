// Pictures of the snippets list and the forward editor in a light and a dark theme, for a person
// to look at: QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing
// to do.
#include "ui/screens/parc/forwards/forwards_section.h"
#include "ui/screens/parc/logs/logs_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/parc/snippets/snippets_section.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_dense_list.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Fills one state with hosts, snippets, forwards and log entries, then shows each of the three
// sections in a new window for each theme, six pictures in all.
TEST(ParcSectionsScreenshots, SnippetsListForwardEditorAndLogs) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  // Remembered because the theme service outlives this test; the last line puts it back.
  const AppTheme before = VoThemeService::instance().theme();
  ShellState state;
  state.addHost("h1", {.label = "db-primary", .address = "10.0.0.12"});
  state.addHost("h2", {.label = "web-1", .address = "10.0.0.21"});
  // Stores a snippet under a fresh id and waits for the write to finish, so the items are in the
  // vault before any window is made.
  const auto snippet = [&](const QString& label, const QString& script, QStringList tags) {
    runTask(state.vault().upsert(
        std::make_shared<const SnippetItem>(state.vault().newId(), Timestamp::epoch(),
                                            SnippetItem::Fields{.label = label, .script = script, .tags = tags})));
  };
  snippet("Disk usage", "df -h /", {"ops"});
  snippet("Restart nginx", "sudo systemctl restart nginx\nsudo systemctl status nginx --no-pager",
          {"web", "prod", "x"});
  snippet("Tail auth log", "sudo tail -f /var/log/auth.log", {});
  // The destination is optional because a dynamic forward has none: the SOCKS client names the
  // address for each connection. The local and remote ones give both an address and a port.
  const auto forward = [&](const QString& label, const QString& hostId, PortForwardKind kind, int bind,
                           std::optional<QString> dest, std::optional<int> destPort) {
    runTask(state.vault().upsert(
        std::make_shared<const PortForwardItem>(state.vault().newId(), Timestamp::epoch(),
                                                PortForwardItem::Fields{.label = label,
                                                                        .hostId = hostId,
                                                                        .kind = kind,
                                                                        .bindPort = bind,
                                                                        .destinationAddress = dest,
                                                                        .destinationPort = destPort})));
  };
  forward("Postgres", "h1", PortForwardKind::local, 15432, "127.0.0.1", 5432);
  forward("Grafana", "h2", PortForwardKind::remote, 3000, "127.0.0.1", 3000);
  forward("SOCKS", "h2", PortForwardKind::dynamic, 1080, std::nullopt, std::nullopt);
  // One entry for each of six kinds of event. The clock moves 61 seconds after each, more than a
  // minute, so no two entries fall in the same minute.
  for (const char* event :
       {"connected", "attempt_failed", "reconnected", "failed", "host_key_added", "forward_failed"}) {
    state.log.add({.endpoint = "deploy@10.0.0.12:22", .event = event, .hostId = "h1", .detail = "tmux"});
    state.vaults.clock.advance(61s);
  }

  for (const char* themeId : {"papier", "graphite"}) {
    // Finds the theme by its id and makes it the one for the whole process. The windows are
    // created after this and so start in its colours.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    // Lets pending events run before the picture is taken, so that what a click has just opened is
    // laid out and drawn. The theme's id is added to the name, as in "parc-snippets-papier.png",
    // which keeps the second theme from overwriting the first.
    const auto save = [&](QWidget* widget, const QString& name) {
      QCoreApplication::processEvents();
      widget->grab().save(QDir(folder).filePath(name + "-" + themeId + ".png"));
    };
    for (ParcSection section : {ParcSection::snippets, ParcSection::forwards, ParcSection::logs}) {
      // The window lives for one pass of the loop, so a section never shows what a click in
      // another one left open. It goes before the state, which was declared outside the loops.
      ShellWindow window(*state.container, {1180, 560});
      // The section is chosen before the screen is built, so sectionView already gives the view
      // that the casts below expect.
      state.nav().openParc(section);
      auto* screen = window.put(new ParcScreen(WidthClass::wide));
      if (section == ParcSection::snippets) {
        save(&window, "parc-snippets");
      } else if (section == ParcSection::forwards) {
        auto* list = qobject_cast<ForwardsSection*>(screen->sectionView())->list();
        // A click on the second entry opens that forward in the editor, so the picture holds the
        // list and the form together. The rectangle is given in the viewport's coordinates, which
        // is why the click goes there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(1).center());
        save(&window, "parc-forward-editor");
      } else {
        auto* list = qobject_cast<LogsSection*>(screen->sectionView())->list();
        // The first entry is clicked before the picture, so it shows the log with an entry chosen.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(0).center());
        save(&window, "parc-logs");
      }
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
