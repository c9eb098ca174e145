/*
 * Drives the phone's sessions page by swipes, taps and sheets, against recording sessions that
 * note what they were sent and asked to do. The page shows either the list of sessions or a pager,
 * and the navigation state decides which, so tests open a session through it and read the shown
 * one back from it. Input mode and key list live in the device settings and reach the mounted
 * widgets from there. After a change of navigation, pending events are handled before the page is
 * read.
 */
#include "ui/screens/session/phone/phone_pager.h"

#include "phone_support.h"
#include "ui/app/device_settings.h"
#include "ui/app/remembered_sessions.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/screens/session/key_bar/phone_key_bar.h"
#include "ui/screens/session/phone/phone_session_sheet.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The narrow layout at 390 wide with the touch density, as a phone shows it.
class PhonePagerTest : public ::testing::Test {
 protected:
  // The theme goes in before the page, so the page is built with the touch density. Reduced motion
  // lets a test read a page's position right after a swipe, without waiting for an animation.
  PhoneSessionsPage* mount() {
    window = std::make_unique<ShellWindow>(*state.container, QSize(390, 780));
    Vo vo = voWithDensity(window.get(), VoDensity::touch);
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    return window->put(new PhoneSessionsPage);
  }
  // Adds the session to the manager without showing it; a test that wants it in sight also calls
  // openSession on the navigation.
  std::shared_ptr<RecordingSession> open(const QString& id, LinkState link = LinkState::connected) {
    auto made = recordingSession(id, link);
    state.manager.add(made);
    return made;
  }
  // Handles pending events first, so that a navigation change has reached the page. Gives null
  // while the list is shown.
  PhonePager* pager(PhoneSessionsPage* page) {
    QCoreApplication::processEvents();
    return page->pager();
  }
  // A finger dragged across the terminal from right to left (or back).
  static void swipe(PhonePager* pager, int dx) {
    // Looked up on each swipe, because the current pane changes when the page does.
    QWidget* view = pager->paneOf(pager->current()->id())->view();
    const QPoint from(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    // The drag comes in four even steps: a dx of -200 passes -50, -100 and -150 on its way.
    for (int step = 1; step <= 4; ++step) {
      const QPoint at = from + QPoint(dx * step / 4, 0);
      // For a move, Qt expects no button as the cause and the held button in the state; without
      // the held button this would be a hover, not a drag.
      QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(view, &move);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(dx, 0));
    QCoreApplication::processEvents();
  }
  DeviceSettingsController& device() { return *state.container->read(deviceSettingsProvider); }
  // Opens the session sheet and taps the row with `label`.
  void chooseSheetRow(PhonePager* shown, const QString& label) {
    QTest::mouseClick(shown->moreButton(), Qt::LeftButton);
    PhoneSheetRow* chosen = nullptr;
    // The sheet may not be open yet, so each round asks for the route again and treats a missing
    // one as having no rows. The result is checked after the wait, where the failure can name the
    // label.
    waitUntil([&] {
      for (PhoneSheetRow* row :
           window->route() ? window->route()->findChildren<PhoneSheetRow*>() : QList<PhoneSheetRow*>()) {
        if (row->spec().label == label) chosen = row;
      }
      return chosen != nullptr;
    });
    ASSERT_NE(chosen, nullptr) << label.toStdString();
    QTest::mouseClick(chosen, Qt::LeftButton);
  }

  // Declared before the window, so the container outlives the widgets that read from it.
  ShellState state{nullptr, realKeyBarCatalogue()};
  std::unique_ptr<ShellWindow> window;
};

TEST_F(PhonePagerTest, SwipesBetweenSessionsKeepingTheComposedTextAndTheArmedModifiers) {
  // The order in which sessions are added is the order of the pages: s1 is page 0, s2 page 1 and
  // s3 page 2.
  auto s1 = open("s1");
  auto s2 = open("s2");
  auto s3 = open("s3");
  PhoneSessionsPage* page = mount();
  ASSERT_NE(page->list(), nullptr);
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->current()->id(), "s1");
  EXPECT_EQ(shown->strip()->currentPage(), 0);
  shown->composeBar()->field()->setText("uptime");
  QTest::mouseClick(shown->keyBar()->findChild<KeyBarKeyCap*>("keybar-alt"), Qt::LeftButton);

  // A drag to the left goes to the next page, one to the right to the page before.
  swipe(shown, -200);
  EXPECT_EQ(state.shown(), "s2");
  EXPECT_EQ(page->pager(), shown) << "the same pager, on another page";
  EXPECT_EQ(shown->current()->id(), "s2");
  EXPECT_EQ(shown->strip()->currentPage(), 1);
  EXPECT_EQ(shown->findChild<VoText*>("phone-title")->text(), "s2");
  EXPECT_EQ(shown->paneOf("s2")->geometry().left(), 8) << "the page in sight";
  EXPECT_EQ(shown->composeBar()->field()->text(), "uptime");
  EXPECT_TRUE(shown->keyBar()->input().altArmed());

  // The line typed while s1 was in sight goes to s2, the session shown when Return is pressed. Alt
  // is still armed, yet the line leaves without an ESC before it: the modifiers act on the bar's
  // keys, not on composed text.
  QTest::keyClick(shown->composeBar()->field(), Qt::Key_Return);
  EXPECT_TRUE(s1->sent.isEmpty());
  EXPECT_EQ(s2->sent, QStringList{"uptime\n"});

  swipe(shown, -30);  // too short: the page stays
  EXPECT_EQ(state.shown(), "s2");
  swipe(shown, 200);
  EXPECT_EQ(state.shown(), "s1");
  swipe(shown, 200);  // nothing before the first page
  EXPECT_EQ(state.shown(), "s1");
  EXPECT_EQ(shown->strip()->currentPage(), 0);

  // Another session opened elsewhere: the pager jumps to its page.
  state.nav().openSession("s3");
  // The pager follows the navigation through the event loop. It goes from page 0 straight to page
  // 2, past s2.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown->strip()->currentPage(), 2);
  EXPECT_EQ(shown->paneOf("s3")->geometry().left(), 8);
}

TEST_F(PhonePagerTest, TheCurrentSessionGoneShowsTheListAndTheBackButtonReturnsToIt) {
  auto s1 = open("s1");
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  QTest::mouseClick(shown->findChild<VoIconButton*>("phone-back"), Qt::LeftButton);
  // While a pager is still there the expression is null and the check fails; once it is gone, the
  // list itself must exist.
  EXPECT_NE(pager(page) == nullptr ? page->list() : nullptr, nullptr);
  EXPECT_FALSE(state.nav().current().phoneSessionOpen);

  state.nav().openSession("s1");
  ASSERT_NE(pager(page), nullptr);
  // The session goes away under its open pager. It was the only one, so the list that replaces the
  // pager shows its empty state.
  state.manager.removeSession("s1");
  QCoreApplication::processEvents();
  EXPECT_EQ(page->pager(), nullptr) << "never an empty pager";
  ASSERT_NE(page->list(), nullptr);
  EXPECT_TRUE(page->list()->showsEmptyState());
}

TEST_F(PhonePagerTest, AnUnsetModeComposesAndDirectModeHandsTheKeyboardToTheTerminal) {
  auto s1 = open("s1");
  // A second session, so that the focus check further down can tell the current pane from another
  // one.
  auto s2 = open("s2");
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  // No mode has been stored at this point, and the phone starts with the compose bar and the focus
  // in its field.
  EXPECT_TRUE(shown->composeBar()->isVisible());
  EXPECT_TRUE(shown->composeBar()->field()->hasFocus());
  EXPECT_EQ(shown->keyBar()->inputModeButton()->toolTip(), "Direct mode");
  const AppLocalizationsEn en;
  QStringList labels;
  // The sheet names the mode a tap leads to, as the button on the key bar does.
  for (const PhoneSheetRowSpec& row : phoneSheetRows(en, {.mode = shown->inputMode()})) labels << row.label;
  EXPECT_TRUE(labels.contains("Direct mode"));

  QTest::mouseClick(shown->keyBar()->inputModeButton(), Qt::LeftButton);
  // The tap changes the stored setting, and the compose bar and the focus follow from it, so the
  // test waits for the setting before it looks at them.
  ASSERT_TRUE(waitUntil([&] { return device().settings().inputMode == TerminalInputMode::direct; }));
  EXPECT_FALSE(shown->composeBar()->isVisible());
  EXPECT_TRUE(shown->paneOf("s1")->view()->hasFocus());
  EXPECT_FALSE(shown->paneOf("s2")->view()->hasFocus());

  // Composition again; a tap on the connected terminal asks for the keyboard.
  runTask(device().setInputMode(TerminalInputMode::composition));
  EXPECT_TRUE(shown->composeBar()->isVisible());
  // Press and release at one point make a tap, not a swipe.
  QTest::mouseClick(shown->paneOf("s1")->view(), Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(waitUntil([&] { return device().settings().inputMode == TerminalInputMode::direct; }));
}

TEST_F(PhonePagerTest, BannersFollowTheCurrentSessionsLink) {
  auto s1 = open("s1", LinkState::connecting);
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  auto* reconnect = shown->findChild<ReconnectBanner*>();
  auto* failed = shown->findChild<VoBanner*>("phone-failed-banner");
  ASSERT_NE(reconnect, nullptr);
  EXPECT_FALSE(reconnect->isVisible()) << "a first attempt shows no banner";
  EXPECT_FALSE(failed->isVisible());
  EXPECT_FALSE(shown->composeBar()->sendEnabled());

  // The state is connecting both times; the attempt count of 2 is what makes this a reconnection.
  // It is set before setState, so it is in place when the banners react to the change.
  s1->status.attempt = 2;
  s1->setState(LinkState::connecting);
  EXPECT_TRUE(reconnect->isVisible());
  EXPECT_FALSE(reconnect->content().pausedInput.has_value()) << "compact on a phone";

  // A failed link swaps the banners: the reconnect one goes and the failure one appears, with an
  // action that asks the session to reconnect.
  s1->status.reason = "auth_failed";
  s1->setState(LinkState::failed);
  EXPECT_FALSE(reconnect->isVisible());
  ASSERT_TRUE(failed->isVisible());
  failed->action()->activate();
  EXPECT_EQ(s1->calls, QStringList{"reconnectNow"});

  // The recording session only notes the reconnect request, so the test moves the link to
  // connected itself.
  s1->setState(LinkState::connected);
  EXPECT_FALSE(failed->isVisible());
  EXPECT_TRUE(shown->composeBar()->sendEnabled());
}

TEST_F(PhonePagerTest, TheSheetOffersWhatTheSessionAllows) {
  const AppLocalizationsEn en;
  struct Case {
    const char* name;
    PhoneSheetFacts facts;
    QStringList labels;
    QStringList danger;
  };
  // The rows that depend neither on a host nor on persistence, in their order on the sheet.
  const QStringList common{"Reconnect now",
                           "Direct mode",
                           "Larger text",
                           "Smaller text",
                           "Default size",
                           "Customize the key bar",
                           "Send a file to the terminal",
                           "Files"};
  // The row marked as dangerous is the one that ends the session for good. A persistent session
  // has Terminate for that, so its Close is unmarked; a plain one has only Close, which then takes
  // the mark. Facts left out keep their defaults, the input mode among them.
  const QList<Case> cases{
      {"persistent host session",
       {.hasHost = true, .persistent = true},
       QStringList{"Rename session…", "New session on this host"} + common + QStringList{"Close", "Terminate session"},
       {"Terminate session"}},
      {"plain local terminal",
       {.hasHost = false, .persistent = false},
       QStringList{"Rename session…"} + common + QStringList{"Close"},
       {"Close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList labels, danger;
    for (const PhoneSheetRowSpec& row : phoneSheetRows(en, c.facts)) {
      labels << row.label;
      if (row.danger) danger << row.label;
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(danger, c.danger);
  }
}

TEST_F(PhonePagerTest, TerminatingFromTheSheetAsksFirstAndCancellingKeepsTheSession) {
  auto s1 = open("s1");
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  const auto chooseRow = [&](const QString& label) {
    QTest::mouseClick(shown->moreButton(), Qt::LeftButton);
    PhoneSheetRow* chosen = nullptr;
    waitUntil([&] {
      // The sheet can open some time after the tap, so a missing route means another round, not a
      // failure.
      if (!window->route()) return false;
      for (PhoneSheetRow* row : window->route()->findChildren<PhoneSheetRow*>()) {
        if (row->spec().label == label) chosen = row;
      }
      return chosen != nullptr;
    });
    ASSERT_NE(chosen, nullptr) << label.toStdString();
    QTest::mouseClick(chosen, Qt::LeftButton);
  };
  chooseRow("Terminate session");
  VoButton* cancel = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (VoButton* button : window->findChildren<VoButton*>()) {
      // The visibility test skips a button with the same label that is not on screen.
      if (button->label() == "Cancel" && button->isVisible()) cancel = button;
    }
    return cancel != nullptr;
  }));
  QTest::mouseClick(cancel, Qt::LeftButton);
  // The dialog has to be gone before the next row is chosen, or the search could look into the old
  // route.
  ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  EXPECT_TRUE(s1->calls.isEmpty());

  // Reconnecting asks nothing first, and the call shows that the session still answers after the
  // cancelled termination.
  chooseRow("Reconnect now");
  EXPECT_TRUE(waitUntil([&] { return s1->calls == QStringList{"reconnectNow"}; }));
}

// The sheet's "Send a file to the terminal" and the key bar's file key both start the upload
// into the current session: its source sheet opens.
TEST_F(PhonePagerTest, TheSheetRowAndTheFileKeyStartAnUpload) {
  auto tree = memoryTree();
  // Put in place before an upload starts, so the session's file service works on the in-memory
  // tree and needs no server.
  state.container->read(engineProvider)->sftpFactory = [tree](TerminalSession&) { return serviceOver(tree); };
  open("s1");
  // Stored before the page is mounted, so the bar has the file key's cap when the second start
  // looks for it.
  runTask(device().setKeyBarKeys({"file", "esc"}));
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  const struct {
    const char* what;
    std::function<void()> start;
  } starts[] = {
      {"sheet row", [&] { chooseSheetRow(shown, "Send a file to the terminal"); }},
      {"file key",
       [&] { QTest::mouseClick(shown->keyBar()->findChild<KeyBarKeyCap*>("keybar-file"), Qt::LeftButton); }},
  };
  for (const auto& s : starts) {
    SCOPED_TRACE(s.what);
    s.start();
    ASSERT_TRUE(
        waitUntil([&] { return window->route() && window->route()->findChild<QWidget*>("terminal-upload-source"); }));
    // Each start has to begin without a route, or the second one could pass on the sheet the first
    // left open.
    window->route()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  }
}

// A sheet open while the language switches speaks the new one in place.
TEST_F(PhonePagerTest, AnOpenSheetTakesAnotherLanguageInPlace) {
  auto tree = memoryTree();
  state.container->read(engineProvider)->sftpFactory = [tree](TerminalSession&) { return serviceOver(tree); };
  open("s1");
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s1");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);
  // Finds the row by its action, since its label changes with the language during the test.
  const auto sendRow = [&]() -> QWidget* {
    for (PhoneSheetRow* row : window->route()->findChildren<PhoneSheetRow*>()) {
      if (row->spec().action == PhoneSheetAction::sendFile) return row;
    }
    return nullptr;
  };
  // The content is the object name that shows the right sheet is open, and the control is the
  // widget followed through the change of language.
  const struct {
    const char* sheet;
    std::function<void()> open;
    const char* content;
    std::function<QWidget*()> control;
    const char* french;
  } sheets[] = {
      {"session", [&] { QTest::mouseClick(shown->moreButton(), Qt::LeftButton); }, "phone-session-sheet", sendRow,
       "Envoyer un fichier dans le terminal"},
      {"send a file", [&] { chooseSheetRow(shown, "Send a file to the terminal"); }, "terminal-upload-source",
       [&] { return window->route()->findChild<QWidget*>("upload-files"); }, "Depuis Fichiers"},
  };
  // Static, so it lives longer than the window, which still has French installed when the test
  // body ends.
  static const AppLocalizationsFr french;
  for (const auto& sheet : sheets) {
    SCOPED_TRACE(sheet.sheet);
    // The round before left the window in French, while the second sheet is reached through a row
    // with an English label.
    LocalizationScope::install(window.get(), ShellWindow::english());
    sheet.open();
    ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<QWidget*>(sheet.content); }));
    auto* control = qobject_cast<VoInteractive*>(sheet.control());
    ASSERT_NE(control, nullptr);
    LocalizationScope::install(window.get(), french);
    QCoreApplication::processEvents();
    // Compares pointers: a sheet that built its rows again would have the right text on another
    // widget.
    ASSERT_EQ(sheet.control(), control) << "the same row, not one made again";
    EXPECT_EQ(control->semanticLabel(), QString::fromUtf8(sheet.french));
    // Saving a picture does not create its folder, so the folder is made first. The result of the
    // save is not checked, so a picture that cannot be written does not fail the test.
    QDir().mkpath("/tmp/quorindal-phone-shots");
    window->grab().save(QStringLiteral("/tmp/quorindal-phone-shots/sheet-%1-fr.png").arg(sheet.sheet));
    window->route()->dismiss();
    ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  }
}

// The narrow layout shows the files pane of the current session in a sheet, opened from the
// session sheet or the shortcut; closing it closes the files panel.
TEST_F(PhonePagerTest, FilesOpenInASheetThatClosesThePanel) {
  auto tree = memoryTree();
  QString browsed;
  state.container->read(engineProvider)->sftpFactory = [tree, &browsed](TerminalSession& session) {
    // Notes which session the files were asked for. Two are open and the second is shown, so the
    // answer must be s2, not simply the first.
    browsed = session.id();
    return serviceOver(tree);
  };
  open("s1");
  open("s2");
  PhoneSessionsPage* page = mount();
  state.nav().openSession("s2");
  PhonePager* shown = pager(page);
  ASSERT_NE(shown, nullptr);

  chooseSheetRow(shown, "Files");
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<FilesPane*>(); }));
  EXPECT_TRUE(state.nav().current().sftpOpen);
  auto* pane = window->route()->findChild<FilesPane*>();
  EXPECT_LE(window->route()->page()->geometry().right(), window->width()) << "the sheet fits the phone";
  // The pane gets its controller and then the folder's entries later on, so both are tested in
  // that order and a null controller is not followed.
  ASSERT_TRUE(waitUntil([&] { return pane->controller() && pane->controller()->current().entries.has_value(); }));
  EXPECT_EQ(browsed, "s2");
  QTest::mouseClick(pane->findChild<QWidget*>("files-close"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  // Closing the sheet must also clear the flag in the navigation, or the next toggle would close a
  // panel that is no longer there.
  EXPECT_FALSE(state.nav().current().sftpOpen);

  // Open, close and open again before any event is handled. The last toggle counts, and the
  // requests in between must not leave a second sheet behind.
  state.nav().toggleSftp();
  state.nav().toggleSftp();
  state.nav().toggleSftp();
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<FilesPane*>(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(VoModalRoute::openRoutes(window.get()).size(), 1);
  // The pane opened again lists its folder and counts its trash before the test ends.
  auto* reopened = window->route()->findChild<FilesPane*>();
  EXPECT_TRUE(waitUntil([&] {
    return reopened->controller() && reopened->controller()->current().entries && tree->pendingAnswers() == 0;
  }));
}

// The same fixture under another name, which groups the list's tests apart from the pager's.
class PhoneSessionListTest : public PhonePagerTest {};

TEST_F(PhoneSessionListTest, ListsOpenSessionsWhoseRowsOpenCloseAndFollowTheirName) {
  PhoneSessionsPage* page = mount();
  ASSERT_NE(page->list(), nullptr);
  EXPECT_TRUE(page->list()->showsEmptyState());
  VoText* hint = nullptr;
  for (VoText* text : page->list()->findChildren<VoText*>()) {
    // The hint is picked out by its first words from all the texts of the list.
    if (text->text().startsWith("Pick a host")) hint = text;
  }
  ASSERT_NE(hint, nullptr);
  EXPECT_GE(hint->shownLineCount(), 2) << "the hint wraps instead of losing its end";
  auto s1 = open("s1");
  auto s2 = open("s2");
  // The list was mounted before the sessions existed and takes them in through the event loop.
  QCoreApplication::processEvents();
  PhoneSessionList* list = page->list();
  EXPECT_FALSE(list->showsEmptyState());
  ASSERT_EQ(list->items().size(), 2);
  auto* row = qobject_cast<PhoneSessionRow*>(list->items().at(0));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->height(), 72);
  s1->rename(QStringLiteral("prod db"));
  // Read right after the rename, with no events handled in between, so the row has to take its new
  // name at once.
  EXPECT_EQ(row->title()->text(), "prod db");
  EXPECT_EQ(list->items().at(0), row) << "the same row";

  // Rows stand in the order the sessions were added, so row 1 is s2.
  QTest::mouseClick(qobject_cast<PhoneSessionRow*>(list->items().at(1))->closeButton(), Qt::LeftButton);
  EXPECT_EQ(s2->calls, QStringList{"close"}) << "at once, even a persistent one";

  // A tap at 20, 60, near the lower left of the 72 high row, opens the session, so the row answers
  // away from its middle too.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 60));
  EXPECT_EQ(state.shown(), "s1");
  ASSERT_NE(pager(page), nullptr);
}

TEST_F(PhoneSessionListTest, ARememberedSessionAloneShowsOnlyItsGroup) {
  // Written before the remembered sessions are first read, since they are loaded from these
  // values.
  state.prefs.values.insert("vo.rememberedSessions", QStringLiteral(R"([{"id":"rs-1","local":true,"title":"shell"}])"));
  // Loading takes some turns of the event loop; the page is mounted after it, so its first list
  // already has the remembered session.
  ASSERT_TRUE(waitUntil([&] { return state.container->read(rememberedSessionsProvider)->loaded(); }));
  PhoneSessionsPage* page = mount();
  ASSERT_NE(page->list(), nullptr);
  EXPECT_FALSE(page->list()->showsEmptyState());
  QStringList groups;
  for (QWidget* item : page->list()->items()) {
    // Headings and rows share one list. The cast gives null for a row, which leaves just the
    // headings; with no session open, the previous ones are the single group.
    if (auto* heading = qobject_cast<VoText*>(item)) groups << heading->text();
  }
  EXPECT_EQ(groups, QStringList{"Previous sessions"});
}

}  // namespace
}  // namespace quorindal::test
