// The phone session sheet's "Connect via…" row: offered for a session with several paths, it
// opens the path menu where the row was and puts the session on the chosen path.

#include "phone_support.h"
#include "ui/screens/session/phone/phone_pager.h"
#include "ui/screens/session/phone/phone_session_sheet.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Works on the row specs alone, with no window: the same host is described once with a single path
// and once with several, and the labels are compared.
TEST(PhoneSheetConnectViaRowTest, OnlyASessionWithSeveralPathsOffersIt) {
  const AppLocalizationsEn en;
  for (const bool severalPaths : {false, true}) {
    SCOPED_TRACE(severalPaths);
    QStringList labels;
    for (const PhoneSheetRowSpec& row : phoneSheetRows(en, {.hasHost = true, .severalPaths = severalPaths}))
      labels << row.label;
    const qsizetype keyBar = labels.indexOf("Customize the key bar");
    // indexOf gives -1 for a missing label, and the check below would then look at row 0, so the
    // test stops here instead.
    ASSERT_GE(keyBar, 0);
    EXPECT_EQ(labels.contains("Connect via…"), severalPaths);
    if (severalPaths) {
      // value() returns an empty string past the end of the list, so a key bar row in last place
      // fails the comparison without an out-of-range access.
      EXPECT_EQ(labels.value(keyBar + 1), "Connect via…") << "after the key bar's row";
    }
  }
}

// Mounts the sessions page at phone size around one recording session and opens its sheet by a
// real click on the pager's button, so the tests go the way a user does.
class PhoneSheetConnectViaTest : public ::testing::Test {
 protected:
  // The session is added before the window is built, then opened by its id, and the events are
  // processed so that the page can make its pager. The result may be null; callers assert on it
  // before use.
  PhonePager* mountWith(const std::shared_ptr<RecordingSession>& session) {
    state.manager.add(session);
    window = std::make_unique<ShellWindow>(*state.container, QSize(390, 780));
    Vo vo = voWithDensity(window.get(), VoDensity::touch);
    // Reduced motion is set on a local Vo and takes effect through the install below, which comes
    // before the page is created.
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    auto* page = window->put(new PhoneSessionsPage);
    state.nav().openSession(session->id());
    QCoreApplication::processEvents();
    return page->pager();
  }
  // Clicks the button, then polls until a route is open and holds a row with this label. Returns
  // null if the wait ends without one, and the last match if several rows share the label.
  PhoneSheetRow* openSheetAt(PhonePager* pager, const QString& label) {
    QTest::mouseClick(pager->moreButton(), Qt::LeftButton);
    PhoneSheetRow* chosen = nullptr;
    waitUntil([&] {
      if (!window->route()) return false;
      for (PhoneSheetRow* row : window->route()->findChildren<PhoneSheetRow*>()) {
        if (row->spec().label == label) chosen = row;
      }
      return chosen != nullptr;
    });
    return chosen;
  }

  // Declared before the window, because members are destroyed in reverse order and the window uses
  // this state's container.
  ShellState state{nullptr, realKeyBarCatalogue()};
  std::unique_ptr<ShellWindow> window;
};

TEST_F(PhoneSheetConnectViaTest, TheChosenPathGoesToTheSessionFromAMenuWhereTheRowWas) {
  auto s1 = recordingSession("s1");
  s1->hostPaths = {HostPath("office", "10.0.0.5", 22), HostPath("vpn", "100.64.0.9", 22)};
  PhonePager* pager = mountWith(s1);
  ASSERT_NE(pager, nullptr);
  PhoneSheetRow* row = openSheetAt(pager, "Connect via…");
  ASSERT_NE(row, nullptr);
  // Taken before the click, since the row may be gone once the menu is open.
  const QPoint rowAt = row->mapToGlobal(QPoint(16, 0));
  // Kept for the pointer comparison below, which tells the menu's route from the sheet's.
  const VoModalRoute* sheet = window->route();
  QTest::mouseClick(row, Qt::LeftButton);
  VoMenuPanel* menu = nullptr;
  // An open route is not enough here: the sheet itself is one. The wait ends when a different
  // route is on top and its panel can be found.
  ASSERT_TRUE(waitUntil([&] {
    if (!window->route() || window->route() == sheet) return false;
    menu = window->route()->findChild<VoMenuPanel*>("menu-panel");
    return menu != nullptr;
  }));
  // The distance is the horizontal and vertical offsets added together: 30 across and 10 down make
  // 40 and pass, 30 and 11 make 41 and fail.
  EXPECT_LE((menu->mapToGlobal(QPoint(0, 0)) - rowAt).manhattanLength(), 40) << "the menu opens at the row";
  // Automatic, divider, office, vpn.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(3).center());
  // Row 3 is vpn, so its address and port are expected. The whole call list is compared, so a
  // second call or one for another path would fail too.
  EXPECT_TRUE(waitUntil([&] { return s1->calls == QStringList{"usePath 100.64.0.9:22"}; }));

  // One path: nothing to choose.
  s1->hostPaths = {HostPath("office", "10.0.0.5", 22)};
  // The paths were replaced on the session that is already open, so this sheet has to go by the
  // list as it stands now, not by the one the page was mounted with.
  QTest::mouseClick(pager->moreButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  for (PhoneSheetRow* shown : window->route()->findChildren<PhoneSheetRow*>())
    EXPECT_NE(shown->spec().label, "Connect via…");
}

// Pictures of the sheet with the row in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there.
TEST(PhoneSheetConnectViaScreenshots, TheSheetOfASessionWithTwoPaths) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    AppTheme theme;
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) theme = buildAppTheme(colors, VoDensity::touch, true, true, "Geist");
    }
    ShellState state{nullptr, realKeyBarCatalogue()};
    auto s1 = recordingSession("s1");
    s1->hostPaths = {HostPath("office", "10.0.0.5", 22), HostPath("vpn", "100.64.0.9", 22)};
    state.manager.add(s1);
    ShellWindow window(*state.container, {390, 900});
    VoThemeScope::install(&window, theme.vo);
    auto* page = window.put(new PhoneSessionsPage);
    state.nav().openSession("s1");
    QCoreApplication::processEvents();
    ASSERT_NE(page->pager(), nullptr);
    QTest::mouseClick(page->pager()->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window.route() != nullptr; }));
    // The route exists before the sheet has necessarily been painted; these 50 ms let the event
    // loop catch up before the grab.
    QTest::qWait(50);
    window.grab().save(QDir(folder).filePath(QStringLiteral("phone-sheet-connect-via-%1.png").arg(themeId)));
  }
}

}  // namespace
}  // namespace quorindal::test
