/*
 * Checks the sheet where the keys of the phone's key bar are added, removed and reordered. open()
 * builds a window with a bar, presses the bar's customize button and returns the sheet once its
 * rows are laid out. The tests then act on the sheet and compare three places that must agree: its
 * rows, the bar underneath and the key ids stored in the device settings. No stored list means the
 * default bar, which differs from a stored empty list. Widgets are found by object names that end
 * in the key's id.
 */
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"

#include "phone_support.h"
#include "ui/app/device_settings.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class KeyBarCustomizeSheetTest : public ::testing::Test {
 protected:
  // Each call replaces the window, and with it the bar and the sheet of the call before. The
  // result is null when no sheet appeared in time, so callers check it first.
  KeyBarCustomizeSheet* open(QSize size = {390, 800}) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    // The motion setting goes in before the bar is made, so the bar and its sheet start with it.
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = reducedMotion;
    VoThemeScope::install(window.get(), vo);
    bar = window->put(new PhoneKeyBar(recordingSession("s"), TerminalInputMode::composition, {}));
    QTest::mouseClick(bar->findChild<VoInteractive*>("key-bar-customize"), Qt::LeftButton);
    KeyBarCustomizeSheet* sheet = nullptr;
    // The sheet is assigned inside the condition: the wait ends once a route is open and the sheet
    // is found in it.
    waitUntil([&] { return window->route() && (sheet = window->route()->findChild<KeyBarCustomizeSheet*>()); });
    // Laid out: the rows have their height.
    waitUntil([&] {
      return sheet && !sheet->rows().isEmpty() && sheet->rows().first()->isVisible() &&
             sheet->rows().first()->height() <= 52;
    });
    return sheet;
  }
  DeviceSettingsController& device() { return *state.container->read(deviceSettingsProvider); }
  // Empty optional: no override, the default bar. Empty list: an override that leaves the bar
  // without keys.
  std::optional<QStringList> stored() { return device().settings().keyBarKeyIds; }
  // Finds a widget of the sheet by name and type; null when there is none, which click() turns
  // into a failure.
  template <class W = VoInteractive>
  W* in(KeyBarCustomizeSheet* sheet, const QString& name) {
    return sheet->findChild<W*>(name);
  }
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  // Uses the real key catalogue, since the tests rely on real ids and on the default bar's 13
  // keys.
  ShellState state{nullptr, realKeyBarCatalogue()};
  std::unique_ptr<ShellWindow> window;
  PhoneKeyBar* bar = nullptr;
  // On by default, so changes land at once. A test that wants the animation must change it before
  // calling open().
  bool reducedMotion = true;
};

TEST_F(KeyBarCustomizeSheetTest, AddingThenRemovingAKeyGivesTheDefaultBarBack) {
  KeyBarCustomizeSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(in<VoLinkButton>(sheet, "keybar-restore")->isInteractive()) << "the default bar: nothing to restore";
  EXPECT_EQ(sheet->rows().size(), 13);

  // Adding puts the key at the end: the 13 default keys plus f5 make 14, with f5 last.
  click(in(sheet, "keybar-add-f5"));
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(stored()->last(), "f5");
  EXPECT_EQ(stored()->size(), 14);
  EXPECT_EQ(bar->keys().last()->key().id, "f5") << "the bar under the sheet follows";
  EXPECT_TRUE(in<VoLinkButton>(sheet, "keybar-restore")->isInteractive());
  auto* chip = in<KeyBarCatalogChip>(sheet, "keybar-add-f5");
  EXPECT_TRUE(chip->isOnBar());
  EXPECT_TRUE(chip->isSelected());
  click(chip);  // already on the bar: no action
  EXPECT_EQ(stored()->size(), 14);

  // Without f5 the list equals the default order again, and the override must go rather than be
  // stored as a copy of the default.
  click(in<VoIconButton>(sheet, "keybar-remove-f5"));
  EXPECT_FALSE(stored().has_value()) << "back in the default order: no override";
  EXPECT_FALSE(in<VoLinkButton>(sheet, "keybar-restore")->isInteractive());
  EXPECT_FALSE(in<KeyBarCatalogChip>(sheet, "keybar-add-f5")->isOnBar());
}

TEST_F(KeyBarCustomizeSheetTest, RemovingEveryKeyLeavesAnEmptyBarThatRestoreUndoes) {
  KeyBarCustomizeSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  // Goes through the fixed list of default ids rather than the sheet's rows, which change with
  // each removal.
  for (const QString& id : KeyBarKeys::defaultIds()) click(in<VoIconButton>(sheet, "keybar-remove-" + id));
  EXPECT_EQ(stored(), QStringList{});
  // An emptied bar is saved as "-", so it stays apart from a preference that was never set.
  EXPECT_EQ(state.prefs.values.value("vo.keyBarKeys").toString(), "-");
  EXPECT_TRUE(in<VoText>(sheet, "keybar-empty")->isVisible());
  EXPECT_TRUE(bar->hint()->isVisible());
  click(in<VoLinkButton>(sheet, "keybar-restore"));
  EXPECT_FALSE(stored().has_value());
  EXPECT_EQ(sheet->rows().size(), 13);
  EXPECT_EQ(bar->keys().size(), 13);
}

TEST_F(KeyBarCustomizeSheetTest, DraggingAHandleMovesTheKeyAndDroppingInPlaceChangesNothing) {
  KeyBarCustomizeSheet* sheet = open();
  ASSERT_NE(sheet, nullptr);
  // Presses the handle at (10, 10), moves to 2 pixels above the lower edge of the target and lets
  // go there. The target is converted to the handle's coordinates, because the handle receives the
  // whole drag even when the pointer has left it.
  const auto drag = [&](const QString& id, QWidget* onto) {
    QWidget* handle = in<QWidget>(sheet, "keybar-handle-" + id);
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    const QPoint target = handle->mapFromGlobal(onto->mapToGlobal(QPoint(10, onto->height() - 2)));
    // The move is built by hand to state that the left button is held; the button argument is
    // NoButton, as no button changes during a move.
    QMouseEvent move(QEvent::MouseMove, target, handle->mapToGlobal(target), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
    QCoreApplication::processEvents();
  };
  // Dropped onto its own handle, the key keeps its place, so no override may be written.
  drag("esc", in<QWidget>(sheet, "keybar-handle-esc"));
  EXPECT_FALSE(stored().has_value()) << stored().value_or(QStringList()).join(",").toStdString();

  // esc starts first. Carried to the lower edge of the ctrl row, it passes three keys and ends at
  // index 3.
  drag("esc", in<QWidget>(sheet, "keybar-fav-ctrl"));  // below tab, enter and ctrl
  ASSERT_TRUE(stored().has_value());
  EXPECT_EQ(stored()->mid(0, 4), QStringList({"tab", "enter", "ctrl", "esc"}));
  EXPECT_EQ(bar->keys().at(3)->key().id, "esc");
}

TEST_F(KeyBarCustomizeSheetTest, TheCarriedRowFollowsTheFingerAndTheOthersGlideOutOfItsWay) {
  for (const bool reduced : {true, false}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "animated");
    reducedMotion = reduced;
    // The pass before stored an order with tab ahead of esc, so the preference and the settings go
    // back to the default first.
    state.prefs.values.remove("vo.keyBarKeys");
    runTask(device().resetKeyBarKeys());
    KeyBarCustomizeSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    QWidget* esc = in<QWidget>(sheet, "keybar-fav-esc");
    QWidget* tab = in<QWidget>(sheet, "keybar-fav-tab");
    ASSERT_TRUE(esc && tab);
    const int rowHeight = esc->height();
    // The two rows touch, which the position sums below depend on.
    ASSERT_EQ(tab->y(), esc->y() + rowHeight);
    const int escSlot = esc->y();
    // A carried row is framed: the top edge of its empty middle shows the line colour.
    const QRgb line = Vo::of(sheet).colors.line.rgb();
    // Reads one pixel on the row's top edge, 60 pixels from its right side, from a picture of the
    // whole window, so it sees what is really painted there.
    const auto edgeOf = [&](QWidget* row) {
      return window->grab().toImage().pixel(row->mapTo(window.get(), QPoint(row->width() - 60, 0)));
    };
    EXPECT_NE(edgeOf(esc), line);

    QWidget* handle = in<QWidget>(sheet, "keybar-handle-esc");
    // The press alone lifts the row; the frame is expected before any move.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    if (!reduced) {
      EXPECT_NE(edgeOf(esc), line) << "the lift fades in";
      waitUntil([&] { return edgeOf(esc) == line; });  // a slow (sanitized) build takes longer than its 260 ms
    }
    EXPECT_EQ(edgeOf(esc), line);
    // Past the middle of the tab row: esc is carried there, tab makes room above it.
    const QPoint at = handle->mapFromGlobal(tab->mapToGlobal(QPoint(10, rowHeight - 4)));
    QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    // The tab row's top, plus the finger's height in that row, minus the 10 pixels at which the
    // handle was pressed. With rows of 50 pixels and esc at 0, that is 50 + 46 - 10 = 86.
    const int carriedAt = escSlot + rowHeight + (rowHeight - 4) - 10;
    EXPECT_EQ(esc->y(), carriedAt) << "under the finger";
    if (!reduced) {
      // The carried row jumps to the finger at once, while the row making room starts from its old
      // place and then glides up by one row.
      EXPECT_EQ(tab->y(), escSlot + rowHeight) << "tab starts from its place";
      waitUntil([&] { return tab->y() == escSlot; });
    }
    EXPECT_EQ(tab->y(), escSlot);

    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    if (!reduced) {
      EXPECT_EQ(in<QWidget>(sheet, "keybar-fav-esc")->y(), carriedAt) << "settles from where it was let go";
      waitUntil([&] { return in<QWidget>(sheet, "keybar-fav-esc")->y() == escSlot + rowHeight; });
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->mid(0, 2), QStringList({"tab", "esc"}));
    // The row is looked up again by name, so the checks after the drop do not rest on the pointers
    // taken before it.
    QWidget* dropped = in<QWidget>(sheet, "keybar-fav-esc");
    EXPECT_EQ(dropped->y(), escSlot + rowHeight);
    EXPECT_EQ(in<QWidget>(sheet, "keybar-fav-tab")->y(), escSlot);
    EXPECT_NE(edgeOf(dropped), line) << "put down";
    // The route is closed and gone before the next pass replaces the window.
    window->route()->dismiss();
    waitUntil([&] { return window->route() == nullptr; });
  }
}

// Pictures of a row carried across the sheet in a light and a dark theme, for a person to look
// at: QUORINDAL_SCREENSHOTS=<folder> saves them there.
TEST_F(KeyBarCustomizeSheetTest, ScreenshotsOfACarriedRow) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  for (const char* themeId : {"papier", "graphite"}) {
    KeyBarCustomizeSheet* sheet = open();
    ASSERT_NE(sheet, nullptr);
    // Looks the theme up by id and builds it for touch. It replaces the one that open() installed,
    // so reduced motion has to be set again for the picture to show a finished lift.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        Vo vo = buildAppTheme(colors, VoDensity::touch, true, true, "Geist").vo;
        vo.motion.reduced = true;
        VoThemeScope::install(window.get(), vo);
      }
    }
    QCoreApplication::processEvents();
    QWidget* handle = in<QWidget>(sheet, "keybar-handle-esc");
    QWidget* enter = in<QWidget>(sheet, "keybar-fav-enter");
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    // 8 pixels below the middle of the enter row, so the carried row has passed that key and the
    // others have made room.
    const QPoint at = handle->mapFromGlobal(enter->mapToGlobal(QPoint(10, enter->height() / 2 + 8)));
    QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QCoreApplication::processEvents();
    // Taken while the button is still down, since the release would drop the row.
    window->grab().save(QDir(folder).filePath(QStringLiteral("keybar-carried-row-%1.png").arg(themeId)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    window->route()->dismiss();
    waitUntil([&] { return window->route() == nullptr; });
  }
}

TEST_F(KeyBarCustomizeSheetTest, ComesFromTheRightOnAWideWindowAndFromTheBottomOnANarrowOne) {
  open({390, 800});
  QRect page = window->route()->page()->geometry();
  EXPECT_EQ(page.width(), 390);
  // QRect::bottom() is the last row inside the rectangle, one less than the height, so the page
  // touches the window's lower edge.
  EXPECT_EQ(page.bottom(), window->height() - 1);
  window->route()->dismiss();
  waitUntil([&] { return window->route() == nullptr; });

  open({800, 600});
  page = window->route()->page()->geometry();
  // right() is likewise the last column inside: 799 in a window 800 wide. With a width of 420 the
  // sheet starts at 380 and leaves the left part uncovered.
  EXPECT_EQ(page.right(), 799);
  EXPECT_EQ(page.top(), 0);
  EXPECT_EQ(page.width(), 420);
}

}  // namespace
}  // namespace quorindal::test
