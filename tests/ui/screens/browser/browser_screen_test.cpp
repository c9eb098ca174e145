/*
 * Runs the browser screen in a real window over fake preferences, a manual clock and a host that
 * hands out plain widgets, then checks what the user would see. The fixture's open() builds the
 * provider container, the window and the screen in that order; a test then acts through the tabs,
 * the screen model or key presses and looks parts up by object name. Expected dock sizes come from
 * the layout functions applied to the measured dock, not from the window size. The last two tests
 * need no screen: they cover the preview size and the device frame on their own.
 */
#include "ui/screens/browser/browser_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/browser_prefs.h"
#include "ui/app/browser_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/browser/browser_devtools.h"
#include "ui/screens/browser/browser_dock_area.h"
#include "ui/screens/browser/browser_dock_layout.h"
#include "ui/screens/browser/browser_screen_model.h"
#include "ui/screens/browser/device_frame.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "web/browser_tabs.h"
#include "web/web_host.h"
#include "web/web_page.h"

#include <QApplication>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Views without a web engine: plain widgets named as the real ones, counted as they are made.
class CountingWebHost : public WebHost {
 public:
  QWidget* buildView(WebPage& page, QWidget* parent) override {
    // Counted so that a test can tell a view that was kept from one that was built again.
    ++built;
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("web-") + page.id());
    return view;
  }
  bool supported() const override { return engine; }
  int built = 0;
  // What supported() reports. A test that wants no engine clears it before open().
  bool engine = true;
};

// Each test calls open() itself, so it can choose the window size and change the host first. The
// preferences and the host belong to the fixture, not to the container, and so outlive a reopened
// screen.
class BrowserScreenTest : public ::testing::Test {
 protected:
  void open(QSize size = {1100, 800}) {
    // The store and the clock are fixture members, so their shared pointers get a deleter that
    // does nothing; a normal one would delete an object that was never allocated with new.
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
        ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&clock, [](auto*) {})),
        ProviderContainer::overrideWithValue(webHostProvider, std::static_pointer_cast<WebHost>(host)),
        ProviderContainer::overrideWithValue(keymapProvider, std::make_shared<KeymapState>(deviceSettings)),
    });
    window = std::make_unique<QWidget>();
    window->resize(size);
    // Both scopes go on the window before the screen is made, so they are already in place when
    // its constructor runs.
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(QStringLiteral("en"))));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The window owns the screen. After window.reset() this pointer dangles until the next open()
    // sets it again.
    screen = new BrowserScreen(window.get());
    layout->addWidget(screen);
    window->show();
    // Lets the pending show and layout events run, so the tests measure real sizes.
    QCoreApplication::processEvents();
  }
  // Read from the current container on each call, so it follows a reopened screen.
  BrowserTabs& tabs() { return *container->read(browserTabsProvider); }
  // Null when the screen has no descendant of that name and type.
  template <class W = QWidget>
  W* part(const QString& name) {
    return screen->findChild<W*>(name);
  }
  // A part that does not exist and one that is hidden both give false. Visibility is judged up to
  // the window, so a hidden ancestor in between counts as hidden too.
  bool shown(const QString& name) {
    QWidget* w = part(name);
    return w && w->isVisibleTo(window.get());
  }

  // Presses a key combination with the focus in the address field, as a user would.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A widget gets the keyboard focus only in an active window, hence the two waits before the
    // key is sent. The key goes to the inner editor, and the browser's shortcuts have to work from
    // there.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* field = part<VoTextField>(QStringLiteral("browser-address"))->editor();
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
    QTest::keyClick(field, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
  }
  // Looks into the fake store itself, past the provider, to prove that a choice was written and
  // not just held in memory.
  QString stored() const { return prefs.values.value(LocalPrefs::keyOf(QStringLiteral("browserDock"))).toString(); }
  // Searches from the window, a wider reach than part(), because the sheet need not lie below the
  // screen.
  QWidget* sheetTools() { return window->findChild<QWidget*>(QStringLiteral("browser-devtools-sheet")); }

  // The order of the members matters: they are destroyed in reverse, so the window goes first,
  // then the container, and the clock and preferences it points to go after both.
  FakePreferenceStore prefs;
  ManualClock clock;
  Notifier<DeviceSettings> deviceSettings;
  std::shared_ptr<CountingWebHost> host = std::make_shared<CountingWebHost>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<QWidget> window;
  BrowserScreen* screen = nullptr;
};

TEST_F(BrowserScreenTest, WithoutTabsTheEmptyStateOffersANewTabAndTheBarsStayHidden) {
  open();
  EXPECT_TRUE(shown("browser-empty"));
  EXPECT_FALSE(shown("browser-toolbar"));
  // The flag stays set although no bar shows yet, which is why the find bar appears below as soon
  // as the first page exists.
  screen->model().setFindOpen(true);
  EXPECT_FALSE(shown("browser-find-bar"));  // a bar shows only with a page
  part<VoEmptyState>("browser-empty")->primaryButton()->activate();
  ASSERT_EQ(tabs().state().value().pages.size(), 1);
  EXPECT_TRUE(shown("browser-toolbar"));
  EXPECT_TRUE(shown("browser-find-bar"));
  EXPECT_TRUE(shown("tab-web-1"));
}

TEST_F(BrowserScreenTest, EveryTabKeepsItsOneViewThroughSwitchesAndThePreviewAndLosesItWhenClosed) {
  open();
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  tabs().newTab(true, QStringLiteral("http://b.test/"));
  tabs().select(QStringLiteral("web-1"));
  runTask(screen->model().setResponsive(true));
  EXPECT_TRUE(shown("browser-device-frame"));
  EXPECT_TRUE(shown("browser-responsive-bar"));
  runTask(screen->model().setResponsive(false));
  tabs().select(QStringLiteral("web-2"));
  // Two tabs, two views: neither switching nor moving into the device frame and back made another.
  EXPECT_EQ(host->built, 2);
  EXPECT_EQ(screen->pageStack()->currentWidget()->objectName(), QStringLiteral("page-web-2"));
  EXPECT_FALSE(shown("browser-device-frame"));
  // No events are processed before the lookups, so a widget only queued with deleteLater() would
  // still be found here.
  tabs().close(QStringLiteral("web-2"));
  EXPECT_FALSE(part("page-web-2"));
  EXPECT_FALSE(part("tab-web-2"));
  EXPECT_EQ(screen->pageStack()->currentWidget()->objectName(), QStringLiteral("page-web-1"));
}

TEST_F(BrowserScreenTest, ACompactWindowDropsBookmarksHistoryAndResponsiveButtons) {
  // 719 and 720 are the two sides of the limit that browserCompact() draws.
  for (const auto& [width, compact] : {std::pair(719, true), std::pair(720, false)}) {
    open({width, 700});
    tabs().newTab(true, QStringLiteral("http://a.test/"));
    QCoreApplication::processEvents();
    for (const char* name : {"browser-bookmarks", "browser-history", "browser-responsive"})
      EXPECT_EQ(shown(name), !compact) << width << " " << name;
    EXPECT_TRUE(shown("browser-find"));
    EXPECT_TRUE(shown("browser-menu"));
  }
}

TEST_F(BrowserScreenTest, WithoutAWebEngineTheAddressIsOfferedToTheSystemBrowserAndNoPreviewShows) {
  host->engine = false;
  open();
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  // Asking for the preview is allowed, but without an engine neither its bar nor its frame may
  // show.
  runTask(screen->model().setResponsive(true));
  EXPECT_TRUE(shown("browser-unsupported"));
  EXPECT_FALSE(shown("browser-responsive-bar"));
  EXPECT_FALSE(shown("browser-device-frame"));
  EXPECT_EQ(host->built, 0);
}

TEST_F(BrowserScreenTest, TheBrowsersKeysWorkWhileTheAddressFieldHasTheFocus) {
  open();
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(screen->model().flags().value().findOpen);
  // press() first puts the focus back in the address field, wherever opening the find bar left it.
  press(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(tabs().state().value().pages.size(), 2);
}

TEST_F(BrowserScreenTest, F12DocksTheToolsBelowThePageAtTheirShareAndTheHandleStopsThem) {
  open({1100, 900});
  press(Qt::Key_F12);  // without a page nothing opens
  EXPECT_EQ(screen->dockedTools(), nullptr);
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  press(Qt::Key_F12);
  BrowserDevTools* tools = screen->dockedTools();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->isVisible());
  auto* dock = part<BrowserDockArea>(QStringLiteral("browser-dock"));
  // Measured, as the bars above the dock take part of the window's 900 px.
  const int area = dock->height();
  EXPECT_EQ(tools->height(), dockedToolsHeight({}, area));
  // QRect::bottom() is top + height - 1, so area - 1 means that the tools touch the lower edge.
  EXPECT_EQ(tools->geometry().bottom(), area - 1);
  EXPECT_EQ(tools->shown(), DevTool::inspector);

  dock->handle()->onDrag(area);  // far down: the page keeps 85 %, the tools their least
  EXPECT_DOUBLE_EQ(screen->model().flags().value().splits.bottom, 0.85);
  // The tools' 120 px minimum wins over a smaller share. On an area of 800 px, for example, a far
  // drag down ends at exactly 120.
  EXPECT_EQ(tools->height(), std::max(120, dockedToolsHeight({0.85, 0.55}, area)));

  press(Qt::Key_F12);
  EXPECT_EQ(screen->dockedTools(), nullptr);
}

TEST_F(BrowserScreenTest, TheDockSideIsStoredAndAFreshScreenDocksThereAtItsShare) {
  open({1100, 800});
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  container->read(browserPrefsProvider)->setDock(DevToolsDock::right);
  EXPECT_FALSE(stored().isEmpty());
  // The window goes before the container it is scoped to, as in the fixture's own teardown. The
  // preferences stay, so the next open() reads what was stored here.
  window.reset();
  container.reset();

  open({1100, 800});
  EXPECT_EQ(container->read(browserPrefsProvider)->state().value().dock, DevToolsDock::right);
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  press(Qt::Key_F12);
  BrowserDevTools* tools = screen->dockedTools();
  ASSERT_NE(tools, nullptr);
  auto* dock = part<BrowserDockArea>(QStringLiteral("browser-dock"));
  EXPECT_EQ(tools->width(), dockedToolsWidth({}, dock->width()));
  EXPECT_EQ(tools->geometry().right(), dock->width() - 1);
  dock->handle()->onDrag(-5000);  // far left: the tools widen up to the page's least
  // The tighter of two limits holds: 200 px left for the page, or its 20 % share. On a dock of
  // 1000 px the share gives 793, below the 800 that the first would allow.
  EXPECT_EQ(tools->width(), std::min(dock->width() - 200, dockedToolsWidth({0.6, 0.2}, dock->width())));
}

TEST_F(BrowserScreenTest, ThePickKeyOpensTheToolsOnTheInspectorAndANarrowWindowUsesTheSheet) {
  open({1100, 800});
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  press(Qt::Key_F12);
  ASSERT_NE(screen->dockedTools(), nullptr);
  // Moves off the inspector first; it is the tool shown by default, so the check after the pick
  // key would otherwise prove nothing.
  screen->dockedTools()->choose(DevTool::console);
  press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(screen->dockedTools(), nullptr);
  EXPECT_EQ(screen->dockedTools()->shown(), DevTool::inspector);

  window.reset();
  container.reset();
  open({719, 800});
  tabs().newTab(true, QStringLiteral("http://a.test/"));
  press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(screen->dockedTools(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheetTools() != nullptr; }, 2000));
  // 600 px, the same as toolsSheetHeight(800).
  EXPECT_EQ(sheetTools()->height(), qRound(800 * 0.75));
  EXPECT_EQ(static_cast<BrowserDevTools*>(sheetTools())->shown(), DevTool::inspector);
  EXPECT_EQ(sheetTools()->findChild<QWidget*>(QStringLiteral("devtools-dock")), nullptr);
  EXPECT_EQ(sheetTools()->findChild<QWidget*>(QStringLiteral("devtools-close")), nullptr);
  // The flag covers the docked tools only; the sheet opens without setting it.
  EXPECT_FALSE(screen->model().flags().value().devToolsOpen);
}

TEST(DevicePreviewTest, PresetsRotateAndCustomTextsGiveThePreviewSize) {
  struct Case {
    DevicePreset preset;
    bool rotated;
    QString width;
    QString height;
    QSizeF size;
    QString text;
  };
  const Case cases[] = {
      {DevicePreset::phone, false, "1024", "768", {390, 844}, "390 × 844"},
      {DevicePreset::phone, true, "1024", "768", {844, 390}, "844 × 390"},
      {DevicePreset::laptop, true, "1024", "768", {768, 1366}, "768 × 1366"},
      {DevicePreset::tablet, false, "1024", "768", {820, 1180}, "820 × 1180"},
      {DevicePreset::custom, false, "abc", "600", {1024, 600}, "1024 × 600"},
      {DevicePreset::custom, false, "800.5", "768", {800.5, 768}, "801 × 768"},
      {DevicePreset::custom, false, "0", "-5", {1024, 768}, "1024 × 768"},
      {DevicePreset::custom, false, "20000", "inf", {1024, 768}, "1024 × 768"},
      {DevicePreset::custom, true, "500", "300", {300, 500}, "300 × 500"},
  };
  for (const Case& c : cases) {
    BrowserScreenFlags flags;
    flags.preset = c.preset;
    flags.rotated = c.rotated;
    flags.customWidth = c.width;
    flags.customHeight = c.height;
    EXPECT_EQ(previewSize(flags), c.size) << c.width.toStdString();
    // Only the text is rounded: 800.5 stays in the size and reads as 801.
    EXPECT_EQ(previewSizeText(previewSize(flags)), c.text);
  }
}

TEST(DevicePreviewTest, ThePhoneIsCentredWhenItFitsAndScrollsWithMarginsWhenNot) {
  DeviceFrame frame;
  auto* child = new QWidget;
  frame.hold(child);
  frame.setPreviewSize({390, 844});
  // The smallest frame that fits without scrolling: 390 + 2 * 8 by 844 + 2 * 8.
  frame.resize(406, 860);
  frame.show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame.scrolls());
  EXPECT_EQ(frame.box()->size(), QSize(390, 844));
  EXPECT_EQ(frame.box()->mapTo(&frame, QPoint(0, 0)), QPoint(8, 8));
  EXPECT_EQ(child->size(), QSize(390, 844));  // laid out at the preview size, never scaled

  // Wide enough, but 700 is less than the 860 needed in height, and one short side is enough to
  // scroll.
  frame.resize(800, 700);
  QCoreApplication::processEvents();
  EXPECT_TRUE(frame.scrolls());
  EXPECT_EQ(frame.box()->pos(), QPoint(8, 8));
  EXPECT_EQ(frame.scroller()->widget()->size(), QSize(406, 860));
  EXPECT_EQ(frame.box()->mapTo(&frame, QPoint(0, 0)).x(), 8);  // from the left, not centred
  // 600 + 2 * 8 = 616 fits into 700 again, so the frame goes back to centring, at (205, 50).
  frame.setPreviewSize({390, 600});
  QCoreApplication::processEvents();
  EXPECT_FALSE(frame.scrolls());
  EXPECT_EQ(frame.box()->mapTo(&frame, QPoint(0, 0)), QPoint((800 - 390) / 2, (700 - 600) / 2));
}

}  // namespace
}  // namespace quorindal::test
