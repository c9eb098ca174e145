// Pictures of the phone session screens in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "phone_support.h"
#include "ui/app/device_settings.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/screens/session/phone/phone_pager.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Each theme gets one pass through the same sequence: empty list, filled list, pager, then the two
// sheets. The pictures build on each other, so moving a step changes the ones after it.
TEST(PhoneScreenshots, ListPagerSheetsAndKeyBar) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    AppTheme theme;
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) theme = buildAppTheme(colors, VoDensity::touch, true, true, "Geist");
    }
    // State and window belong to one pass, so the second theme starts again with an empty session
    // list. The window comes after the state and is therefore destroyed before the container it
    // refers to.
    ShellState state{nullptr, realKeyBarCatalogue()};
    ShellWindow window(*state.container, {390, 780});
    VoThemeScope::install(&window, theme.vo);
    // Events are processed and 50 ms pass before the grab, so that queued layout and painting
    // reach the picture. Saving "empty" under papier gives phone-empty-papier.png.
    const auto save = [&](const QString& name) {
      QCoreApplication::processEvents();
      QTest::qWait(50);
      window.grab().save(QDir(folder).filePath("phone-" + name + "-" + themeId + ".png"));
    };
    auto* page = window.put(new PhoneSessionsPage);
    save("empty");
    auto s1 = recordingSession("s1");
    s1->rename(QStringLiteral("web-1 · deploy"));
    auto s2 = recordingSession("s2", LinkState::reconnecting);
    // recordingSession sets just the link state, so the attempt and reason for the reconnecting
    // pictures are filled in by hand.
    s2->status.attempt = 3;
    s2->status.reason = QStringLiteral("timeout");
    state.manager.add(s1);
    state.manager.add(s2);
    save("list");
    state.nav().openSession("s1");
    QCoreApplication::processEvents();
    s1->print({"alice@web-1:~$ ls", "deploy  logs  notes.txt", "alice@web-1:~$ "});
    PhonePager* pager = page->pager();
    ASSERT_NE(pager, nullptr);
    pager->composeBar()->field()->setText("tail -f logs/app.log");
    pager->keyBar()->input().press(KeyBarKeys::resolve({"ctrl"}).value(0));
    save("pager");
    state.nav().openSession("s2");
    save("pager-reconnecting");
    // The mode changes while s2 is open, so this picture and both sheets after it show s2 in
    // direct mode.
    runTask(state.container->read(deviceSettingsProvider)->setInputMode(TerminalInputMode::direct));
    save("pager-direct");
    pager->openSessionSheet();
    waitUntil([&] { return window.route() != nullptr; });
    save("session-sheet");
    window.route()->dismiss();
    // The old route must be gone before the next sheet is asked for; otherwise the following wait
    // would end at once on the sheet being closed.
    waitUntil([&] { return window.route() == nullptr; });
    showKeyBarCustomizeSheet(pager);
    waitUntil([&] { return window.route() != nullptr; });
    save("customize-sheet");
    window.route()->dismiss();
    waitUntil([&] { return window.route() == nullptr; });
  }
}

}  // namespace
}  // namespace quorindal::test
