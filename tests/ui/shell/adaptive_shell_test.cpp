/*
 * Mounts the application's shell in a window over a ShellState, drives it with clicks, keys and
 * resizes, and reads the outcome from the navigation state and the widget tree. The window's width
 * picks the frame: from 1024 up the wide one and from 600 the medium one, both with a rail and a
 * workspace, and below 600 the phone layout. Navigation decides what is shown, while the views of
 * the sessions must survive visits to other screens and changes of width. Keys go to the focused
 * widget, so many tests first settle where the keyboard is.
 */
#include "ui/shell/adaptive_shell.h"

#include "shell_window.h"
#include "ui/app/browser_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/session/phone/phone_pager.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/rail_session_entry.h"
#include "ui/shell/session_rail.h"
#include "ui/shell/workspace_top_bar.h"
#include "ui/widgets/vo_interactive.h"
#include "web/browser_tabs.h"
#include "web/web_host.h"
#include "web/web_page.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class AdaptiveShellTest : public ::testing::Test {
 protected:
  // Mounting again replaces the window but keeps the state, so a shell pointer from an earlier
  // mount must not be used afterwards.
  AdaptiveShell* mount(QSize size) {
    window = std::make_unique<ShellWindow>(*state.container, size);
    return window->put(new AdaptiveShell);
  }
  // The widgets of a kind in the window, once those let go are gone.
  template <class T>
  int live() {
    // A widget let go with deleteLater() stays in the tree until its DeferredDelete event is
    // delivered. Without this line findChildren would still count pages that are on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(window->findChildren<T*>().size());
  }
  // Declared before the window so that it is destroyed after it: the window is built on this
  // state's container.
  ShellState state;
  std::unique_ptr<ShellWindow> window;
};

TEST_F(AdaptiveShellTest, TheWindowsWidthChoosesTheFrame) {
  // The widths sit on both sides of each limit, 1024 against 1023 and 600 against 599. In the
  // narrow rows the last two values are not checked, because there is no rail to measure.
  const struct {
    int width;
    WidthClass widthClass;
    int railWidth;
    bool collapseButton;
  } cases[] = {
      {1280, WidthClass::wide, 232, true},  {1024, WidthClass::wide, 232, true},  {1023, WidthClass::medium, 56, false},
      {800, WidthClass::medium, 56, false}, {600, WidthClass::medium, 56, false}, {599, WidthClass::narrow, 0, false},
      {400, WidthClass::narrow, 0, false},
  };
  for (const auto& c : cases) {
    AdaptiveShell* shell = mount({c.width, 700});
    EXPECT_EQ(shell->widthClass(), c.widthClass) << c.width;
    const bool narrow = c.widthClass == WidthClass::narrow;
    // A window narrow from its first frame builds nothing of the wider layouts, and the reverse.
    EXPECT_EQ(shell->rail() != nullptr, !narrow) << c.width;
    EXPECT_EQ(shell->workspace() != nullptr, !narrow) << c.width;
    ASSERT_EQ(shell->phone() != nullptr, narrow) << c.width;
    if (narrow) {
      EXPECT_TRUE(shell->phone()->isVisible()) << c.width;
    } else {
      EXPECT_TRUE(shell->rail()->isVisible()) << c.width;
      EXPECT_TRUE(shell->workspace()->isVisible()) << c.width;
      EXPECT_EQ(shell->rail()->width(), c.railWidth) << c.width;
      EXPECT_EQ(shell->rail()->findChild<QWidget*>("rail-collapse") != nullptr, c.collapseButton) << c.width;
      // No expand button at any of these widths: the wide rail is already open, and the medium one
      // has nothing to expand to.
      EXPECT_EQ(shell->rail()->findChild<QWidget*>("rail-expand"), nullptr) << "never in the medium rail";
    }
  }
}

TEST_F(AdaptiveShellTest, TheRailToggleCollapsesOnlyTheWideRail) {
  AdaptiveShell* shell = mount({1280, 700});
  QTest::mouseClick(shell->rail()->findChild<QWidget*>("rail-collapse"), Qt::LeftButton);
  EXPECT_TRUE(state.nav().current().railCollapsed);
  EXPECT_EQ(shell->rail()->width(), 56);
  ASSERT_NE(shell->rail()->findChild<QWidget*>("rail-expand"), nullptr);

  window->resize(800, 700);
  QCoreApplication::processEvents();
  // The click above left railCollapsed true, so this toggle sets it to false. The flag changes
  // although the medium rail does not follow it and keeps its 56 pixels.
  state.nav().toggleRail();
  EXPECT_FALSE(state.nav().current().railCollapsed);
  EXPECT_EQ(shell->rail()->width(), 56) << "the medium rail stays collapsed";
}

TEST_F(AdaptiveShellTest, VisitingAnotherScreenKeepsTheSessionsViews) {
  AdaptiveShell* shell = mount({1280, 700});
  state.open("s1", std::nullopt, "alpha");
  state.open("s2", std::nullopt, "beta");
  state.nav().openSession("s1");
  SessionWorkspace* sessions = shell->workspace()->sessions();
  // Kept to compare addresses after the round trip: a view built anew would be a different object.
  QWidget* view = sessions->viewOf("s1");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(sessions->shownView(), view);
  EXPECT_TRUE(sessions->isEnabled());

  QTest::mouseClick(shell->rail()->settingsEntry(), Qt::LeftButton);
  EXPECT_TRUE(std::holds_alternative<SettingsTarget>(state.nav().current().target));
  // The workspace with the sessions is covered, not destroyed. Disabling it is what keeps clicks
  // and keys away from the terminals behind the settings page.
  EXPECT_FALSE(sessions->isEnabled()) << "covered terminals take no input";
  EXPECT_EQ(shell->workspace()->targetScreen()->objectName(), "settings");
  EXPECT_EQ(shell->workspace()->topBar()->title(), "Settings");

  auto* entry = shell->rail()->findChild<RailSessionEntry*>("rail-session-s1");
  ASSERT_NE(entry, nullptr);
  QTest::mouseClick(entry, Qt::LeftButton);
  EXPECT_EQ(state.shown(), QString("s1"));
  EXPECT_EQ(sessions->viewOf("s1"), view) << "the same view, not a new one";
  EXPECT_EQ(sessions->shownView(), view);
  EXPECT_EQ(shell->workspace()->topBar()->title(), "Sessions");
}

TEST_F(AdaptiveShellTest, ResizingAcrossTheWidthClassesBuildsOnlyTheShownPagesAndKeepsTheTerminals) {
  const auto resize = [this](int width) {
    // The window's new size reaches the layouts through events, so they are delivered before the
    // caller looks at the shell.
    window->resize(width, 700);
    QCoreApplication::processEvents();
  };
  auto s1 = state.open("s1", std::nullopt, "alpha");
  state.nav().openSession("s1");
  AdaptiveShell* shell = mount({1280, 700});
  SessionView* view = shell->workspace()->sessions()->viewOf("s1");
  ASSERT_NE(view, nullptr);
  TerminalView* terminal = view->pane()->view();
  // Settings is left open during the steps because its page is the one whose identity is followed
  // through the layouts.
  state.nav().openSettings();
  EXPECT_EQ(live<SettingsScreen>(), 1);

  // Each page is built once, by the layout that shows it; the wide and medium layouts share theirs.
  const struct {
    int width;
    WidthClass widthClass;
    // Compared with the page of the step before, not with the first one: 599 enters the narrow
    // layout and gets a new page, and 400 stays in that layout and keeps it.
    bool sameSettingsPage;
  } steps[] = {
      {1024, WidthClass::wide, true},   {1023, WidthClass::medium, true}, {600, WidthClass::medium, true},
      {599, WidthClass::narrow, false}, {400, WidthClass::narrow, true},  {600, WidthClass::medium, false},
      {1024, WidthClass::wide, true},   {599, WidthClass::narrow, false}, {1280, WidthClass::wide, false},
  };
  SettingsScreen* settings = window->findChild<SettingsScreen*>();
  for (const auto& step : steps) {
    resize(step.width);
    // If the window refused the size, the checks below would judge some other width, so the test
    // stops here.
    ASSERT_EQ(window->width(), step.width) << "no screen's minimum holds the window back";
    ASSERT_EQ(shell->widthClass(), step.widthClass) << step.width;
    EXPECT_EQ(live<SettingsScreen>(), 1) << step.width;
    EXPECT_EQ(live<PhoneLayout>(), step.widthClass == WidthClass::narrow ? 1 : 0) << step.width;
    SettingsScreen* now = window->findChild<SettingsScreen*>();
    ASSERT_NE(now, nullptr) << step.width;
    EXPECT_TRUE(now->isVisible()) << step.width;
    EXPECT_EQ(now == settings, step.sameSettingsPage) << step.width;
    settings = now;
    // Holds in the narrow steps too. This window was wide first, so its workspace and the
    // session's view live on behind the phone layout, unlike in a window that was narrow from the
    // start.
    EXPECT_EQ(shell->workspace()->sessions()->viewOf("s1"), view) << step.width;
  }

  // The session shown in the narrow layout is the same session; back in the wide layout its
  // terminal is the same view as before the trip, and the terminal takes its width again.
  state.nav().openSession("s1");
  int wideColumns = 0;
  // The width has settled when two readings at least 50 ms apart agree and are not 80. With
  // readings of 80, 80, 140 and 140 the second is turned down for being 80, the third for
  // differing from the one before, and the fourth ends the wait with wideColumns at 140.
  ASSERT_TRUE(waitUntil([&] {
    const bool settled = s1->emulator.columns() == wideColumns && wideColumns != 80;
    wideColumns = s1->emulator.columns();
    QTest::qWait(50);
    return settled;
  }));
  resize(400);
  auto* pager = shell->phone()->findChild<PhonePager*>();
  ASSERT_NE(pager, nullptr);
  // The pointers are compared, not the ids: the phone layout must show the very session object
  // that the wide layout had.
  EXPECT_EQ(pager->current().get(), s1.get());
  EXPECT_EQ(live<SettingsScreen>(), 0) << "no target page behind the narrow layout";
  EXPECT_TRUE(waitUntil([&] { return s1->emulator.columns() < wideColumns; })) << "the phone's width";
  resize(1280);
  // The emulator gets its columns some time after the window's resize, hence the wait. Returning
  // to exactly wideColumns shows that the wide terminal sets the size again and that the phone's
  // narrower width did not stick.
  EXPECT_TRUE(waitUntil([&] { return s1->emulator.columns() == wideColumns; }))
      << s1->emulator.columns() << " columns, not " << wideColumns;
  EXPECT_EQ(live<PhonePager>(), 0);
  EXPECT_EQ(shell->workspace()->sessions()->shownView(), view);
  EXPECT_EQ(&view->session(), s1.get());
  EXPECT_EQ(view->pane()->view(), terminal);
  EXPECT_TRUE(terminal->isVisible());
  // The narrow layout is gone, along with whatever held the keyboard in it. Focus has to land on
  // the shell or inside it, or the shell's shortcuts would get no keys.
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && (focus == shell || shell->isAncestorOf(focus))) << "the shortcuts still reach the shell";
}

TEST_F(AdaptiveShellTest, ClosingTheShownSessionMovesTheViewAway) {
  mount({1280, 700});
  auto s1 = state.open("s1");
  auto s2 = state.open("s2");
  state.nav().openSession("s2");
  // The session that is not shown goes first, so navigation has to stay on s2.
  state.manager.removeSession("s1");
  EXPECT_EQ(state.shown(), QString("s2")) << "a session that is not shown changes nothing";
  state.manager.removeSession("s2");
  // With s1 already removed there is no other session to move to, so navigation ends at a
  // ParcTarget.
  EXPECT_TRUE(std::holds_alternative<ParcTarget>(state.nav().current().target));
}

TEST_F(AdaptiveShellTest, ShortcutsWorkWithoutAClickAndFollowTheKeymap) {
  AdaptiveShell* shell = mount({1280, 700});
  state.open("a");
  state.open("b");
  state.open("c");
  // Nothing has been clicked yet, so the shell must have taken the keyboard by itself when it was
  // mounted.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == shell || shell->isAncestorOf(focus));

  QTest::keyClick(focus, Qt::Key_5, Qt::ControlModifier);
  EXPECT_EQ(state.shown(), std::nullopt) << "no fifth session";
  // Ctrl with a digit picks a session by its place, so 3 shows "c". The focused widget is asked
  // for anew before each key, because showing a session moves the keyboard into its terminal.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(state.shown(), QString("c"));
  // Steps to the next session and wraps round at the end: after "c", the last of three, comes "a".
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_BracketRight, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(state.shown(), QString("a"));
  // The shown session's terminal has the keyboard: the shell's Ctrl chords take Shift there.
  EXPECT_EQ(QApplication::focusWidget(), shell->workspace()->sessions()->viewOf("a")->pane()->view());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(state.nav().current().railCollapsed);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_NE(openPalette(window.get()), nullptr);
  // The palette is closed first, so that the check after the change of shortcut cannot find this
  // one still open.
  window->route()->dismiss();
  QCoreApplication::processEvents();

  auto device = state.container->read(deviceSettingsProvider);
  // "primary" is the Ctrl key in these tests, so the new combination is pressed below as
  // Ctrl+Shift+P. The shell is not mounted again, so it has to pick up the change while running.
  runTask(device->setShortcut("palette", QStringLiteral("primary+shift+p")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(openPalette(window.get()), nullptr) << "the old combination is free again";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(openPalette(window.get()), nullptr) << "the new one works at once";
}

TEST_F(AdaptiveShellTest, AFocusedTerminalKeepsItsControlKeys) {
  AdaptiveShell* shell = mount({1280, 700});
  auto session = state.open("s1");
  QString sent;
  // Collects what the terminal sends towards the remote program, which tells a key the terminal
  // took from one the shell took.
  session->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  session->status.state = LinkState::connected;
  // The state was written straight into the field, so the signal has to be emitted by hand for
  // listeners to learn of the connection.
  Q_EMIT session->linkChanged();
  state.nav().openSession("s1");
  QCoreApplication::processEvents();
  TerminalView* terminal = shell->workspace()->sessions()->viewOf("s1")->pane()->view();
  terminal->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), terminal);

  QTest::keyClick(terminal, Qt::Key_K, Qt::ControlModifier);
  // A terminal sends Ctrl with a letter as the letter's place in the alphabet: K is the 11th,
  // which gives 0x0b.
  EXPECT_EQ(sent, "\x0b") << "Ctrl+K reaches the shell";
  EXPECT_EQ(openPalette(window.get()), nullptr);
  QTest::keyClick(terminal, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(openPalette(window.get()), nullptr);
  // Still the single byte from before: the combination with Shift went to the shell and added
  // nothing to the terminal's output.
  EXPECT_EQ(sent, "\x0b");
}

// A web host without a web engine's cost: each view a plain widget.
class PlainWebHost : public WebHost {
 public:
  // The name is "web-" followed by the page's id, so the page "web-1" gets a view called
  // "web-web-1". The tests below find the view by that name. The parent owns the widget.
  QWidget* buildView(WebPage& page, QWidget* parent) override {
    auto* view = new QWidget(parent);
    view->setObjectName("web-" + page.id());
    return view;
  }
  bool supported() const override { return true; }
};

TEST(AdaptiveShellBrowserTest, TheRailsBrowserEntryShowsTheBrowserOnOneNewTab) {
  // The host is replaced while the container is built, before the shell can read the provider. The
  // cast gives the override a pointer to the base type WebHost instead of one to PlainWebHost.
  ShellState state(nullptr, {ProviderContainer::overrideWithValue(
                                webHostProvider, std::static_pointer_cast<WebHost>(std::make_shared<PlainWebHost>()))});
  ShellWindow window(*state.container, {1280, 700});
  AdaptiveShell* shell = window.put(new AdaptiveShell);
  RailFixedEntry* browser = shell->rail()->fixedEntry("rail-browser");
  ASSERT_NE(browser, nullptr);
  QTest::mouseClick(browser, Qt::LeftButton);
  // The click does not have to change the target at once, so the test waits for it before looking
  // at the screen.
  ASSERT_TRUE(waitUntil([&] { return state.nav().current().target == WorkspaceTarget(BrowserTarget{}); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(shell->workspace()->targetScreen()->objectName(), "browser");
  EXPECT_EQ(shell->workspace()->topBar()->title(), "Browser");
  EXPECT_TRUE(browser->isSelected());
  const BrowserTabsState& tabs = state.container->read(browserTabsProvider)->state().value();
  // The browser had no tabs before, so opening it must have made exactly one.
  ASSERT_EQ(tabs.pages.size(), 1);
  EXPECT_EQ(tabs.activeId, QString("web-1"));
  EXPECT_TRUE(shell->workspace()->targetScreen()->findChild<QWidget*>("web-web-1"));
}

// The palette hands the keyboard back to the view that opened it and only then opens the browser:
// the browser takes it from there, into its address field for an empty tab, else into the page.
TEST(AdaptiveShellBrowserTest, TheBrowserOpenedFromThePaletteHasTheKeyboard) {
  const struct {
    const char* typed;
    const char* command;
    const char* focused;
  } cases[] = {
      {"browser", "Browser", "browser-address"},
      {"127.0.0.1:9/p", "Open in the browser: http://127.0.0.1:9/p", "web-web-1"},
  };
  for (const auto& c : cases) {
    // Each case gets a state and a window of its own, so the second one also starts without tabs
    // and its page is "web-1" again.
    ShellState state(nullptr,
                     {ProviderContainer::overrideWithValue(
                         webHostProvider, std::static_pointer_cast<WebHost>(std::make_shared<PlainWebHost>()))});
    ShellWindow window(*state.container, {1280, 700});
    AdaptiveShell* shell = window.put(new AdaptiveShell);
    window.activateWindow();
    // Qt reports a focus widget only for an active window, so the keys below need the window to be
    // active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    RailFixedEntry* home = shell->rail()->fixedEntry("rail-parc");
    ASSERT_NE(home, nullptr);
    // The palette is opened from this widget and gives the keyboard back to it, so it needs the
    // focus beforehand.
    home->setFocus();
    // Kept but not awaited: the palette has to stay open while the test types into it.
    QCoro::Task<void> opening = showCommandPalette(home);
    PaletteDialog* palette = openPalette(&window);
    ASSERT_NE(palette, nullptr) << c.typed;
    QTest::keyClicks(QApplication::focusWidget(), c.typed);
    ASSERT_FALSE(palette->controller().commands().isEmpty()) << c.typed;
    // Return runs the first command in the list, so the one that is meant has to be at the top.
    EXPECT_EQ(palette->controller().commands().first().title, c.command);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state.nav().current().target == WorkspaceTarget(BrowserTarget{}); }));
    QWidget* screen = nullptr;
    // The palette's closing and the new screen can arrive at different moments, so both are polled
    // together. `screen` is read afresh at each poll and holds the browser's screen once the wait
    // succeeds.
    ASSERT_TRUE(waitUntil([&] {
      screen = shell->workspace()->targetScreen();
      return openPalette(&window) == nullptr && screen && screen->objectName() == "browser";
    }));
    // The screen can be there before the keyboard is: focus goes back to the opener first and
    // moves into the browser after that. The pause lets this second step happen.
    QTest::qWait(50);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << c.typed;
    EXPECT_TRUE(screen->isAncestorOf(focus))
        << c.typed << ": " << focus->objectName().toStdString() << " " << focus->metaObject()->className();
    QWidget* expected = screen->findChild<QWidget*>(c.focused);
    ASSERT_TRUE(expected) << c.focused;
    // The keyboard may also rest on a child of the expected widget, which counts just as well.
    EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus)) << c.typed;
  }
}

// From an open session the hosts list is one step away: the rail's Library entry, Primary+T and
// the palette's "Open the Library", each from the keyboard or the pointer as a person would.
TEST_F(AdaptiveShellTest, FromAnOpenSessionTheRailPrimaryTAndThePaletteShowTheHosts) {
  AdaptiveShell* shell = mount({1280, 700});
  state.addHost("h1", {.label = "web", .address = "10.0.0.5"});
  auto session = state.open("s1", "h1", "web");
  QString sent;
  session->emulator.setOutputHandler([&sent](const QString& text) { sent += text; });
  session->setState(LinkState::connected);
  // The starting point for each way to the hosts. A failed ASSERT inside a lambda leaves only the
  // lambda, so the test itself runs on after it.
  const auto backToTheSession = [&] {
    state.nav().openSession("s1");
    QCoreApplication::processEvents();
    ASSERT_EQ(shell->workspace()->targetScreen()->objectName(), "session");
  };
  const auto intoTheTerminal = [&] {
    TerminalView* terminal = shell->workspace()->sessions()->viewOf("s1")->pane()->view();
    terminal->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), terminal);
  };
  // Asks for the target, a visible hosts list and the title together, so navigation that changed
  // without the page being drawn does not pass. It returns a bool so that waitUntil can poll it.
  const auto showsTheHosts = [&] {
    QWidget* screen = shell->workspace()->targetScreen();
    auto* hosts = screen ? screen->findChild<HostsSection*>() : nullptr;
    return state.nav().current().target == WorkspaceTarget(ParcTarget{ParcSection::hosts}) && hosts &&
           hosts->isVisible() && shell->workspace()->topBar()->title() == "Library · Hosts";
  };

  backToTheSession();
  RailFixedEntry* library = shell->rail()->fixedEntry("rail-parc");
  ASSERT_NE(library, nullptr);
  QTest::mouseClick(library, Qt::LeftButton);
  EXPECT_TRUE(showsTheHosts());
  EXPECT_TRUE(library->isSelected());

  backToTheSession();
  // The entry's selection has to follow navigation back to the session, not just react to the
  // click.
  EXPECT_FALSE(library->isSelected());
  // The terminal keeps its other Ctrl keys, but Ctrl+T, whose Ctrl+Shift form opens a local
  // terminal, is the Library's there too: nothing reaches the program.
  intoTheTerminal();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(showsTheHosts());
  // Had the terminal taken the key, it would have sent the byte 0x14, T being the 20th letter.
  EXPECT_EQ(sent, "");
  backToTheSession();
  // The same key once more with the keyboard on the rail, where no terminal is in the way.
  shell->rail()->findChild<RailSessionEntry*>("rail-session-s1")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(showsTheHosts());

  // Primary+T shows the hosts section even from another section.
  state.nav().openParc(ParcSection::keychain);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(state.nav().current().target, WorkspaceTarget(ParcTarget{ParcSection::hosts}));

  backToTheSession();
  intoTheTerminal();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  PaletteDialog* palette = openPalette(window.get());
  ASSERT_NE(palette, nullptr);
  QTest::keyClicks(QApplication::focusWidget(), "open the library");
  ASSERT_FALSE(palette->controller().commands().isEmpty());
  // The text was typed in lower case, so the palette's search must not depend on case.
  EXPECT_EQ(palette->controller().commands().first().title, "Open the Library");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return openPalette(window.get()) == nullptr; }));
  EXPECT_TRUE(waitUntil(showsTheHosts));
  // The terminal that had the keyboard is covered now: the shell's keys still work, without a click.
  QCoreApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && (focus == shell || shell->isAncestorOf(focus)));
  // Ctrl+B is enough here, without the Shift that the shell's shortcuts need while a terminal has
  // the keyboard. It shows that the focus has really left the covered terminal.
  QTest::keyClick(focus, Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(state.nav().current().railCollapsed);
}

TEST_F(AdaptiveShellTest, PrimaryShiftDSplitsWithTheNextSessionAndAgainClosesTheSplit) {
  AdaptiveShell* shell = mount({1280, 700});
  state.open("a");
  state.open("b");
  // "b" is the last session, so the next one, which becomes its partner in the split, is found by
  // wrapping round to "a".
  state.nav().openSession("b");
  QCoreApplication::processEvents();
  SessionWorkspace* sessions = shell->workspace()->sessions();
  ASSERT_EQ(QApplication::focusWidget(), sessions->viewOf("b")->pane()->view()) << "from the terminal itself";

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(state.nav().current().secondarySessionId, QString("a"));
  // "a" has not been shown before and may have no view until the split builds it, so each poll
  // checks the pointer before asking whether it is visible.
  EXPECT_TRUE(waitUntil([&] { return sessions->viewOf("a") && sessions->viewOf("a")->isVisible(); }))
      << "the partner is drawn beside the shown session";
  EXPECT_TRUE(sessions->viewOf("b")->isVisible());

  // The same shortcut closes the split again, and the partner's id must be cleared with it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(state.nav().current().secondarySessionId, std::nullopt);
}

TEST_F(AdaptiveShellTest, InTheNarrowLayoutBackClosesTheOpenSessionAndOnTheListPassesOn) {
  AdaptiveShell* shell = mount({390, 700});
  state.open("s1", std::nullopt, "alpha");
  // Run before each kind of Back, because the one before it has closed the phone's session page.
  const auto openOnThePhone = [&] {
    state.nav().openSession("s1");
    QCoreApplication::processEvents();
    ASSERT_TRUE(state.nav().current().phoneSessionOpen);
    ASSERT_FALSE(shell->phone()->nav()->isVisible()) << "the session has the whole screen";
  };
  const auto backAt = [&](QWidget* widget, bool mouse) {
    if (mouse) {
      QTest::mousePress(widget, Qt::BackButton, {}, widget->rect().center());
      QTest::mouseRelease(widget, Qt::BackButton, {}, widget->rect().center());
    } else {
      QTest::keyClick(widget, Qt::Key_Back);
    }
    QCoreApplication::processEvents();
  };
  for (const bool mouse : {false, true}) {
    openOnThePhone();
    auto* pager = shell->phone()->findChild<PhonePager*>();
    ASSERT_NE(pager, nullptr);
    // The key starts at whatever has the keyboard and the mouse button at the pager itself. Both
    // have to find their way up to the shell.
    backAt(mouse ? static_cast<QWidget*>(pager) : QApplication::focusWidget(), mouse);
    EXPECT_FALSE(state.nav().current().phoneSessionOpen) << (mouse ? "mouse" : "key");
    EXPECT_TRUE(shell->phone()->nav()->isVisible()) << "the tab bar is back";
    // Back clears only phoneSessionOpen. Navigation still names s1 as its session, so the list
    // appears without the session being ended.
    EXPECT_EQ(state.shown(), QString("s1")) << "the session stays open";
  }

  // On the list itself the request is not the shell's: it reaches the focused widget.
  struct BackProbe : QWidget {
    using QWidget::QWidget;
    // Counts Back presses. QWidget's own handler would ignore the key and let it travel on to the
    // parents; not calling it keeps the event here.
    void keyPressEvent(QKeyEvent* event) override { backs += event->key() == Qt::Key_Back ? 1 : 0; }
    int backs = 0;
  };
  auto* probe = new BackProbe(shell->phone()->page());
  probe->setFocusPolicy(Qt::StrongFocus);
  probe->show();
  probe->setFocus();
  QTest::keyClick(probe, Qt::Key_Back);
  // Exactly one press arrived. Had the shell taken Back on the list as well, the probe would have
  // counted none.
  EXPECT_EQ(probe->backs, 1);
  EXPECT_TRUE(shell->phone()->nav()->isVisible());
}

// The phone's tab bar holds the Library between the sessions and the vault; its tab shows the
// Library at the section it was left at, from the keyboard as from a tap.
TEST_F(AdaptiveShellTest, ThePhoneTabBarLeadsToTheLibraryAtItsLastSection) {
  AdaptiveShell* shell = mount({390, 700});
  // Leaves the Library at a section other than hosts and then moves to another tab, so that
  // returning to it shows whether the section was remembered.
  state.nav().openParc(ParcSection::keychain);
  state.nav().setPhoneTab(PhoneTab::settings);
  QCoreApplication::processEvents();
  PhoneNav* nav = shell->phone()->nav();
  QStringList labels;
  for (const PhoneTab tab : {PhoneTab::sessions, PhoneTab::parc, PhoneTab::vault, PhoneTab::settings}) {
    QWidget* button = nav->tab(tab);
    ASSERT_NE(button, nullptr) << int(tab);
    EXPECT_TRUE(button->isVisible()) << int(tab);
    // The division rounds down and one more pixel is allowed for uneven sharing: a bar 390 wide
    // gives 97, so each tab needs at least 96.
    EXPECT_GE(button->width(), nav->width() / 4 - 1) << "four equal tabs";
    labels << button->accessibleName();
  }
  EXPECT_EQ(labels, QStringList({"Sessions", "Library", "Vault", "Settings"}));
  EXPECT_EQ(phoneTabs(), QList<PhoneTab>({PhoneTab::sessions, PhoneTab::parc, PhoneTab::vault, PhoneTab::settings}));

  const auto showsTheLibraryAt = [&](ParcSection section) {
    // findChild searches only below the page, so the next line also covers the case where the page
    // is itself the ParcScreen. Without a page the result stays null and the check fails instead
    // of crashing.
    auto* parc = shell->phone()->page() ? shell->phone()->page()->findChild<ParcScreen*>() : nullptr;
    if (!parc && shell->phone()->page()) parc = qobject_cast<ParcScreen*>(shell->phone()->page());
    return state.nav().current().phoneTab == PhoneTab::parc && parc && parc->isVisible() &&
           parc->section() == section && static_cast<VoInteractive*>(nav->tab(PhoneTab::parc))->isSelected();
  };
  QTest::mouseClick(nav->tab(PhoneTab::parc), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return showsTheLibraryAt(ParcSection::keychain); }));

  // Leaves the Library once more, so that the key press has a change to bring about.
  state.nav().setPhoneTab(PhoneTab::vault);
  QCoreApplication::processEvents();
  nav->tab(PhoneTab::parc)->setFocus();
  // Space on the focused tab has to do the same as a tap, including the return to the keychain
  // section.
  QTest::keyClick(nav->tab(PhoneTab::parc), Qt::Key_Space);
  EXPECT_TRUE(waitUntil([&] { return showsTheLibraryAt(ParcSection::keychain); }));
}

}  // namespace
}  // namespace quorindal::test
