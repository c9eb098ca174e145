// The frame of the hosts-and-keys screen: its tabs and the navigation, the inspector's place by
// width class, the toolbar's compact form and the unlock form of a locked vault.
#include "ui/screens/parc/parc_screen.h"

#include "ui/screens/parc/inspector_host.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/vault/unlock_view.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Offers two ways in: mount puts the bare screen in the window with a width class of the test's
// choice, while mountShell lets the shell choose the class from the window's width.
class ParcScreenTest : public ::testing::Test {
 protected:
  ParcScreen* mount(WidthClass widthClass, QSize size = {1280, 800}) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    return window->put(new ParcScreen(widthClass));
  }
  // The shell in a window `width` wide, showing the hosts section; the screen the user sees.
  ParcScreen* mountShell(int width) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(width, 760));
    window->put(new AdaptiveShell);
    state.nav().openParc(ParcSection::hosts);
    QCoreApplication::processEvents();
    // The shell may hold more than one such screen, and the visible one is the one to test. The
    // result is null when none is shown, so callers assert on it first.
    for (ParcScreen* screen : window->findChildren<ParcScreen*>()) {
      if (screen->isVisible()) return screen;
    }
    return nullptr;
  }
  void clickTab(ParcScreen* screen, ParcSection section) {
    // The tab is found by the section's number in the enum, so the tabs must stand in the order of
    // ParcSection. Hosts is 0 and logs is 5, as the checks of the tab index below expect.
    QTest::mouseClick(screen->tabs()->tab(int(section)), Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  ShellState state;
  std::unique_ptr<ShellWindow> window;
};

TEST_F(ParcScreenTest, TheShownSectionFollowsTheNavigationAndItsTabs) {
  state.nav().openSettings();  // not a hosts target: the hosts section
  ParcScreen* screen = mount(WidthClass::wide);
  EXPECT_EQ(screen->section(), ParcSection::hosts);
  EXPECT_EQ(screen->tabs()->index(), 0);

  clickTab(screen, ParcSection::keychain);
  EXPECT_EQ(state.nav().current().target, WorkspaceTarget(ParcTarget{ParcSection::keychain}));
  EXPECT_EQ(screen->section(), ParcSection::keychain);
  // Kept to compare by address: the same view must stay when the section stays, and another one
  // must come when the section changes.
  QWidget* keychainView = screen->sectionView();

  // Opening the area without a section keeps the section shown, and its view.
  state.nav().openParc();
  EXPECT_EQ(screen->section(), ParcSection::keychain);
  EXPECT_EQ(screen->sectionView(), keychainView);
  EXPECT_EQ(state.nav().current().phoneTab, PhoneTab::parc);

  state.nav().openParc(ParcSection::logs);
  EXPECT_EQ(screen->tabs()->index(), 5);
  EXPECT_NE(screen->sectionView(), keychainView) << "a fresh view for another section";
}

TEST_F(ParcScreenTest, ADarkThemeGivenToTheWindowAloneReachesTheTabBandAndTheSearchField) {
  ParcScreen* screen = mount(WidthClass::wide);
  // Shown light first, then the window alone turns dark: no application-wide colour is left.
  VoColors dark = appThemes().first();
  // Takes the last dark theme of the list. The first theme is only a start value, and the
  // assertion after the loop stops the test if no dark one was found.
  for (const VoColors& colors : appThemes()) {
    if (colors.isDark()) dark = colors;
  }
  ASSERT_TRUE(dark.isDark());
  // The theme is installed on this window and not through the application-wide service, so a
  // widget that took its colours from elsewhere would still show the light ones.
  VoThemeScope::install(window.get(), buildAppTheme(dark, VoDensity::desktop, true, true, "Geist").vo);
  QCoreApplication::processEvents();
  const QImage shot = window->grab().toImage();
  // Turns a point inside a widget into window coordinates, because the picture is taken of the
  // whole window.
  const auto colorAt = [&](QWidget* widget, QPoint at) { return shot.pixelColor(widget->mapTo(window.get(), at)); };
  EXPECT_EQ(colorAt(screen->tabs(), QPoint(2, 2)), dark.background) << "behind the tabs";
  auto* toolbar = screen->findChild<ParcToolbar*>();
  ASSERT_NE(toolbar, nullptr);
  SearchField* search = toolbar->search();
  EXPECT_EQ(colorAt(search, QPoint(40, search->height() / 2)), dark.surface) << "inside the search field";
}

TEST_F(ParcScreenTest, AnotherTabAndANarrowerClassEmptyTheSidePanel) {
  ParcScreen* screen = mount(WidthClass::wide);
  // A QPointer becomes null when its widget is deleted, which lets the test see that the panel
  // destroys the editor and does not merely hide it.
  QPointer<QWidget> editor = new QWidget;
  screen->inspectorHost().show(screen, editor);
  EXPECT_EQ(screen->inlineView(), editor.data());
  EXPECT_EQ(screen->sidePanelWidth(), 360);

  clickTab(screen, ParcSection::forwards);
  EXPECT_EQ(screen->inlineView(), nullptr);
  EXPECT_EQ(screen->sidePanelWidth(), 0);
  // An object given to deleteLater stays alive until its deferred event is delivered. Sending
  // those events here makes the deletion happen before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(editor.isNull());

  editor = new QWidget;
  screen->inspectorHost().show(screen, editor);
  // The panel has no place at this width, so the editor is dropped. Going back to wide afterwards
  // must start with an empty panel.
  screen->setWidthClass(WidthClass::medium);
  EXPECT_EQ(screen->inlineView(), nullptr);
  EXPECT_EQ(screen->sectionView()->widthClass(), WidthClass::medium) << "the section holds the new host";
  screen->setWidthClass(WidthClass::wide);
  EXPECT_EQ(screen->inlineView(), nullptr) << "the dropped editor does not come back";
  EXPECT_EQ(screen->sidePanelWidth(), 0);
}

// Walks both sides of each width limit and checks where the editor lands, when the task returned
// by show completes and that close clears the place again.
TEST_F(ParcScreenTest, TheInspectorTakesItsPlaceByTheWindowsWidth) {
  enum class Place { inline_, sheet, page };
  const struct {
    int width;
    Place place;
  } cases[] = {{1024, Place::inline_}, {1023, Place::sheet}, {600, Place::sheet}, {599, Place::page}};
  // The widths lie right at the limits: 1024 still has the panel inside the screen, 1023 down to
  // 600 gives a sheet, and 599 gives a full page.
  for (const auto& c : cases) {
    ParcScreen* screen = mountShell(c.width);
    ASSERT_NE(screen, nullptr) << c.width;
    auto* editor = new QWidget;
    const InspectorHost host = screen->inspectorHost();
    // The task is kept, not awaited, so the test can ask whether it has completed before and after
    // the editor is closed.
    QCoro::Task<void> showing = host.show(screen, editor);
    QCoreApplication::processEvents();
    VoModalRoute* route = window->route();
    switch (c.place) {
      case Place::inline_:
        EXPECT_EQ(screen->inlineView(), editor) << c.width;
        EXPECT_EQ(route, nullptr) << c.width;
        EXPECT_TRUE(showing.isReady()) << "completes at once";
        break;
      case Place::sheet:
        ASSERT_NE(route, nullptr) << c.width;
        EXPECT_TRUE(route->page()->isAncestorOf(editor)) << c.width;
        // The sheet is 420 pixels wide, lies against the right edge and takes the full height of
        // 760 set by mountShell. In a window of 1023 it starts at 603, in one of 600 at 180.
        EXPECT_EQ(route->page()->geometry(), QRect(c.width - 420, 0, 420, 760)) << c.width;
        EXPECT_EQ(screen->inlineView(), nullptr) << c.width;
        break;
      case Place::page:
        ASSERT_NE(route, nullptr) << c.width;
        EXPECT_TRUE(route->page()->isAncestorOf(editor)) << c.width;
        EXPECT_EQ(route->page()->geometry(), QRect(0, 0, c.width, 760)) << c.width;
        break;
    }
    // A sheet or page keeps the caller of show waiting until it is closed, unlike the panel, which
    // lets it go on at once.
    if (c.place != Place::inline_) {
      EXPECT_FALSE(showing.isReady()) << "waits for the sheet or page" << c.width;
    }
    // Closing may take a moment for a sheet or page, so the end of the task is waited for. For the
    // panel the task is ready already and the wait passes immediately.
    host.close(editor);
    EXPECT_TRUE(waitUntil([&] { return showing.isReady(); })) << c.width;
    EXPECT_EQ(screen->inlineView(), nullptr) << c.width;
    // Nothing left to close: a second close does nothing.
    host.close(screen);
    EXPECT_EQ(window->route(), nullptr) << c.width;
  }
}

TEST_F(ParcScreenTest, ALockedVaultShowsOnlyTheUnlockForm) {
  ParcScreen* screen = mount(WidthClass::wide);
  // Something is put in the side panel before locking, so the end of the test can tell whether it
  // survived the unlock form.
  screen->inspectorHost().show(screen, new QWidget);
  state.vaults.lock();
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->showsUnlock());
  EXPECT_FALSE(screen->tabs()->isVisible());
  auto* unlock = screen->findChild<VaultUnlockView*>();
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->geometry().size(), screen->size()) << "the form fills the screen";

  state.vaults.unlock();
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->showsUnlock());
  EXPECT_TRUE(screen->tabs()->isVisible());
  EXPECT_NE(screen->inlineView(), nullptr) << "the side panel shows what it held";
}

// --- The toolbar

class ParcToolbarTest : public ::testing::Test {
 protected:
  // Builds the bar with three actions, one extra action and callbacks that record what they are
  // told. A second call in one test replaces the window and sets the widget pointers to the new
  // ones.
  ParcToolbar* mount(int width, int selection = 0) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(width, 200));
    first = new VoButton("Groups");
    second = new VoIconButton(VoGlyph::plus, "New group");
    last = new VoButton("New host");
    extra = new VoIconButton(VoGlyph::more, "Groups");
    ParcToolbar::Options options;
    options.onQuery = [this](const QString& text) { queries << text; };
    options.summary = "12 hosts";
    options.actions = {first, second, last};
    options.extraActions = {extra};
    options.selectionCount = selection;
    options.onDeleteSelection = [this] { ++deletes; };
    options.onClearSelection = [this] { ++clears; };
    auto* bar = window->put(new ParcToolbar(options));
    QCoreApplication::processEvents();
    return bar;
  }

  // Comes before the window, which is built on its container and must be gone first.
  ShellState state;
  std::unique_ptr<ShellWindow> window;
  QWidget* first = nullptr;
  QWidget* second = nullptr;
  QWidget* last = nullptr;
  QWidget* extra = nullptr;
  QStringList queries;
  int deletes = 0;
  int clears = 0;
};

// Tests the two widths on either side of the limit: 639 is compact and 640 is not.
TEST_F(ParcToolbarTest, BelowSixHundredFortyPixelsTheBarIsCompact) {
  {
    ParcToolbar* bar = mount(639);
    EXPECT_TRUE(bar->isCompact());
    EXPECT_FALSE(bar->summaryView()->isVisible());
    // In the compact form the extra action stands in front and only the last of the three actions
    // stays. At full width the extra one still leads, followed by all three in the order given.
    EXPECT_EQ(bar->shownTrailing(), (QList<QWidget*>{extra, last}));
    EXPECT_GT(bar->search()->width(), 400) << "the search field takes the width";
  }
  {
    ParcToolbar* bar = mount(640);
    EXPECT_FALSE(bar->isCompact());
    EXPECT_TRUE(bar->summaryView()->isVisible());
    EXPECT_EQ(bar->summaryView()->text(), "12 hosts");
    EXPECT_EQ(bar->shownTrailing(), (QList<QWidget*>{extra, first, second, last}));
    EXPECT_EQ(bar->search()->width(), 240);
    // The right of a QRect is its last pixel, one less than x plus width. In a bar 640 wide the
    // action ends at pixel 627, which leaves 12 free pixels behind it.
    EXPECT_EQ(last->geometry().right(), bar->width() - 13) << "actions at the right end";
  }
}

TEST_F(ParcToolbarTest, TwoSelectedItemsShowTheSelectionControls) {
  // Starts with one selected item, which must still show the summary; the controls come with the
  // second.
  ParcToolbar* bar = mount(900, 1);
  EXPECT_TRUE(bar->summaryView()->isVisible());
  EXPECT_FALSE(bar->selectionView()->isVisible());
  EXPECT_FALSE(bar->deselectButton()->isVisible());

  bar->setSelectionCount(2);
  EXPECT_FALSE(bar->summaryView()->isVisible());
  EXPECT_EQ(bar->selectionView()->text(), "2 selected");
  EXPECT_EQ(bar->deleteSelectionButton()->label(), "Delete");
  EXPECT_EQ(bar->deselectButton()->label(), "Deselect");
  QTest::mouseClick(bar->deleteSelectionButton(), Qt::LeftButton);
  QTest::mouseClick(bar->deselectButton(), Qt::LeftButton);
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(clears, 1);
}

TEST_F(ParcToolbarTest, TheSearchFieldReportsEveryEditAndItsClearOnce) {
  ParcToolbar* bar = mount(900);
  SearchField* search = bar->search();
  EXPECT_TRUE(search->showsPlaceholder());
  EXPECT_FALSE(search->clearButton()->isVisible());
  EXPECT_EQ(search->height(), 28);
  search->editor()->setFocus();
  QTest::keyClicks(search->editor(), "db");
  // The keys arrive one by one, so two letters give two reports, each with the whole text so far.
  EXPECT_EQ(queries, (QStringList{"d", "db"}));
  EXPECT_FALSE(search->showsPlaceholder());
  ASSERT_TRUE(search->clearButton()->isVisible());
  QTest::mouseClick(search->clearButton(), Qt::LeftButton);
  // Clearing adds exactly one empty query. A second one would show up here as a further entry in
  // the list.
  EXPECT_EQ(queries, (QStringList{"d", "db", ""}));
  EXPECT_EQ(search->text(), "");
  EXPECT_TRUE(search->showsPlaceholder());
}

// The word "Filter" stands where the input is not: a click on it, or on the field's frame, still
// puts the caret in the input, as a click on any text field does.
TEST_F(ParcToolbarTest, AClickAnywhereOnTheSearchFieldTypesIntoIt) {
  ParcToolbar* bar = mount(900);
  // A widget reports focus only in the active window, so the checks below mean nothing before this
  // one is active.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  SearchField* search = bar->search();
  const QWidget* placeholder = search->findChild<VoText*>();
  ASSERT_NE(placeholder, nullptr);
  const struct {
    const char* where;
    QPoint inField;
  } clicks[] = {
      {"on the word Filter", placeholder->geometry().center()},
      {"on the field's left edge", QPoint(2, search->height() / 2)},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.where);
    // Takes the focus away from the input before each click; otherwise the second case would pass
    // on the focus left by the first.
    window->setFocus();
    ASSERT_FALSE(search->editor()->hasFocus());
    // The click goes to the native window and not to a chosen widget, so Qt itself decides which
    // widget lies under the point, as it does for a real mouse.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, search->mapTo(window.get(), click.inField));
    EXPECT_TRUE(search->editor()->hasFocus());
  }
  // The keys go to whatever holds the focus, so the text in the field proves that the caret really
  // is there.
  QTest::keyClicks(QApplication::focusWidget(), "db");
  EXPECT_EQ(search->text(), "db");
}

}  // namespace
}  // namespace quorindal::test
