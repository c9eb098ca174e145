// Other devices' sessions in the rail and the phone list, taken over here, and kept sessions
// terminated together; records come into a real vault as sync delivers them.
#include "handoff_state.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/shell/rail_other_device_entry.h"
#include "ui/shell/session_rail.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Flattens rail items into prefixed strings, so that one list comparison checks kind, title and
// order together. An item of some other kind adds no line.
QStringList railLines(const QList<QWidget*>& items) {
  QStringList result;
  for (QWidget* item : items) {
    if (auto* row = qobject_cast<OtherDeviceRow*>(item)) result << "other " + row->session().record->title();
    if (auto* tile = qobject_cast<OtherDeviceTile*>(item)) result << "tile " + tile->session().record->title();
    if (auto* kept = qobject_cast<KeptSessionRow*>(item)) result << "kept " + kept->kept().record->title();
    // findChild looks below the item, so a heading here is a wrapper around its text. Interactive
    // items are excluded, or a text inside a session row could be taken for a heading.
    if (auto* label = item->findChild<VoText*>(); label && !qobject_cast<VoInteractive*>(item)) {
      result << "# " + label->text();
    }
  }
  return result;
}

// Each test starts from four records: "fresh" seen 10 s ago, "plain" seen 20 s ago without tmux,
// "stale" seen 200 s ago, and "kept", which was detached 60 s ago and so belongs to the kept
// sessions instead of the other devices' list.
class HandoffViewsTest : public ::testing::Test {
 protected:
  HandoffViewsTest() {
    handoff.state.addHost("h", {.label = "web", .address = "10.0.0.5"});
    handoff.live("fresh", {.title = "deploy", .links = {"db"}});
    handoff.live("plain", {.session = "bbbbbbbbbbbb", .title = "top", .seenSecondsAgo = 20, .persistence = "none"});
    handoff.live("stale", {.session = "cccccccccccc", .title = "logs", .seenSecondsAgo = 200});
    handoff.live("kept",
                 {.session = "dddddddddddd", .title = "build", .seenSecondsAgo = 3600, .detachedSecondsAgo = 60});
  }
  SessionRail* rail(bool collapsed) { return window.put(new SessionRail(collapsed, true)); }
  OtherDeviceRow* row(QWidget* in, const QString& id) { return in->findChild<OtherDeviceRow*>("live-" + id); }
  // The pointer over the row shows its button, as a hand on a mouse would.
  void hover(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
    // The enter event is sent by hand, so the hover does not depend on the platform producing one
    // for the moved cursor. The constructor wants local, scene and global points; the widget's own
    // centre serves as the first two.
    QEnterEvent event(widget->rect().center(), widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QCoreApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
  }
  // Waits for a route that holds the confirm button, then clicks it. It returns false if none
  // appears, so callers can stop before they wait on a task that nobody has answered.
  bool confirm() {
    if (!waitUntil([&] { return window.route() && window.route()->findChild<VoButton*>("confirm-ok"); })) return false;
    QTest::mouseClick(window.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
    return true;
  }

  // Declared before the window, which is built from its container and must be destroyed first.
  HandoffState handoff;
  ShellWindow window{*handoff.state.container, {900, 800}};
};

// The steps build on each other: the manager's call list must still be empty when the row without
// tmux is clicked, and the stale row is resumed before its record is removed.
TEST_F(HandoffViewsTest, TheRailListsOtherDevicesSessionsBeforeKeptOnesAndEachRowDoesWhatItSays) {
  SessionRail* expanded = rail(false);
  EXPECT_EQ(railLines(expanded->listItems()), QStringList({"# On your other devices", "other deploy", "other top",
                                                           "other logs", "# Kept sessions", "kept build"}));
  OtherDeviceRow* fresh = row(expanded, "fresh");
  EXPECT_EQ(fresh->secondLine(), "10.0.0.5");
  EXPECT_EQ(fresh->details(), "laptop · just now · links: db");
  EXPECT_EQ(fresh->accessibleName(), "Resume deploy from laptop");
  EXPECT_FALSE(fresh->actionButton()->isVisible()) << "the button shows while the pointer is over the row";
  hover(fresh);
  EXPECT_TRUE(fresh->actionButton()->isVisible());
  EXPECT_EQ(fresh->actionButton()->toolTip(), "Resume here");

  OtherDeviceRow* plain = row(expanded, "plain");
  EXPECT_EQ(plain->secondLine(), "host removed from the vault");
  EXPECT_TRUE(plain->details().endsWith(" · not resumable"));
  EXPECT_EQ(plain->actionButton()->objectName(), "live-not-resumable-plain");
  EXPECT_FALSE(plain->actionButton()->isEnabled());
  QTest::mouseClick(plain, Qt::LeftButton);
  EXPECT_TRUE(handoff.state.manager.calls.isEmpty()) << "a session without tmux does not open";

  // A stale row still resumes on a tap; its button forgets the record everywhere.
  OtherDeviceRow* stale = row(expanded, "stale");
  EXPECT_TRUE(stale->details().contains(" · stale"));
  QTest::mouseClick(stale, Qt::LeftButton);
  // Resuming runs as a task, so the call is waited for instead of being expected right after the
  // click.
  ASSERT_TRUE(waitUntil([&] { return handoff.state.manager.calls.contains("openLiveSession stale"); }));
  EXPECT_TRUE(handoff.state.shown().has_value()) << "the resumed session is shown";
  hover(stale);
  EXPECT_EQ(stale->actionButton()->toolTip(), "Remove");
  QTest::mouseClick(stale->actionButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return handoff.state.vault().byId<LiveSessionItem>("stale") == nullptr; }));
  // The row is looked up again by its id, because the old pointer must not be used once the rail
  // has dropped the row.
  EXPECT_TRUE(waitUntil([&] { return row(expanded, "stale") == nullptr; }));

  // The expanded rail goes before the collapsed one is built, so the window holds a single rail.
  window.layout()->removeWidget(expanded);
  delete expanded;
  SessionRail* collapsed = rail(true);
  // The stale record has already left the vault, so its absence here says nothing about how a
  // collapsed rail treats stale sessions. The kept record is still stored and gives no line.
  EXPECT_EQ(railLines(collapsed->listItems()), QStringList({"tile deploy", "tile top"}));
  auto* tile = collapsed->findChild<OtherDeviceTile*>("live-tile-plain");
  // The tooltip names the session and its device even on a tile that cannot be clicked.
  EXPECT_EQ(tile->toolTip().contains("Resume top from laptop"), true);
  EXPECT_FALSE(tile->isInteractive()) << "nothing to resume";
  EXPECT_TRUE(collapsed->findChild<OtherDeviceTile*>("live-tile-fresh")->isInteractive());
}

// No previous sessions exist in this setup, so the list starts directly with the other devices'
// heading.
TEST_F(HandoffViewsTest, ThePhoneListShowsOtherDevicesBetweenPreviousAndKeptSessions) {
  auto* page = window.put(new PhoneSessionList);
  QStringList texts;
  for (QWidget* item : page->items()) {
    if (auto* row = qobject_cast<OtherDeviceRow*>(item)) texts << "other " + row->session().record->title();
    if (auto* kept = qobject_cast<KeptSessionRow*>(item)) texts << "kept " + kept->kept().record->title();
    // Headings are text items themselves here, not wrappers as in the rail, so railLines would
    // miss them.
    if (auto* text = qobject_cast<VoText*>(item)) texts << "# " + text->text();
  }
  EXPECT_EQ(texts, QStringList({"# On your other devices", "other deploy", "other top", "other logs", "# Kept sessions",
                                "kept build"}));
  EXPECT_TRUE(row(page, "fresh")->actionButton()->isVisible()) << "always shown in the phone list";
  // Signing out takes the other devices' rows away while their records stay in the vault. The list
  // updates later, hence the wait.
  handoff.account.setStatus(AccountStatus::signedOut);
  EXPECT_TRUE(waitUntil([&] { return row(page, "fresh") == nullptr; }));
}

TEST_F(HandoffViewsTest, TakingControlResumesOneAtOnceAndOffersSeveralInAMenu) {
  const QList<OtherDeviceSession> listed = otherDeviceSessions(*handoff.state.container);
  // Three of the four records count; the detached one is not offered for taking over.
  ASSERT_EQ(listed.size(), 3);
  runTask(takeControlOf(&window, {listed.at(0)}, QPoint(10, 10)));
  EXPECT_EQ(handoff.state.manager.calls, QStringList({"openLiveSession fresh"}));
  EXPECT_EQ(window.route(), nullptr) << "no menu for one";

  // With two sessions the task stops at the open menu. It has to be held here, answered by the
  // click below and only then run to its end.
  QCoro::Task<TerminalSessionPtr> taking = takeControlOf(&window, {listed.at(0), listed.at(1)}, QPoint(10, 10));
  ASSERT_TRUE(waitUntil([&] { return window.route() != nullptr; }));
  auto* panel = window.route()->findChild<VoMenuPanel*>("menu-panel");
  ASSERT_NE(panel, nullptr);
  // Rows count from 0, so row 1 is the second session handed in.
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(1).center());
  EXPECT_EQ(runTask(std::move(taking)), nullptr);
  EXPECT_EQ(window.toast(), "host removed from the vault");
  // The one call is still the earlier resume of "fresh"; the menu choice added none.
  EXPECT_EQ(handoff.state.manager.calls.size(), 1);

  // A failing account answer says its code; a refused host key says nothing.
  handoff.state.manager.failWith = "host_key_refused";
  // Clears the toast left by the menu choice, so that an empty toast below can only come from this
  // resume.
  VoToasts::dismiss();
  runTask(resumeLiveSession(sessionActionContext(&window), listed.at(0)));
  EXPECT_EQ(window.toast(), "");
}

// Runs the same three-session dialog once per mix of outcomes, then checks the wording for a
// single session.
TEST_F(HandoffViewsTest, TerminatingAllKeptSessionsOfAHostSumsUpInOneToast) {
  handoff.state.addHost("bare", {.label = "", .address = "10.0.0.7"});
  struct Case {
    // One entry per kept session, in order; an empty one is an attempt that brought back no
    // outcome.
    QList<std::optional<KeptTerminateOutcome>> outcomes;
    const char* toast;
  };
  using O = KeptTerminateOutcome;
  const std::optional<O> failed;
  // The toast goes by the gravest outcome, not by the majority. One unreachable among killed and
  // gone still reports the host as unreachable, while gone counts as terminated. An attached
  // client outranks both a kill and a failed attempt, and three failed attempts read as
  // unreachable.
  const QList<Case> cases{
      {{O::killed, O::unreachable, O::gone}, "Host unreachable: the session was not terminated"},
      {{O::killed, O::gone, O::killed}, "Session terminated"},
      {{O::attachedElsewhere, O::killed, failed}, "Another client is attached: nothing was terminated"},
      {{failed, failed, failed}, "Host unreachable: the session was not terminated"},
  };
  const HostItemPtr bare = handoff.state.vault().byId<HostItem>("bare");
  for (const Case& c : cases) {
    QList<KeptSession> kept;
    for (int i = 0; i < 3; ++i) {
      // These records are never stored in the vault, since the function works on the list it is
      // given.
      kept << KeptSession{std::make_shared<const LiveSessionItem>(QString("k%1").arg(i), Timestamp()), bare};
    }
    handoff.state.manager.keptOutcomes = c.outcomes;
    // Without this, the toast of the previous case could satisfy the check of this one.
    VoToasts::dismiss();
    // The task stops at the confirmation, so the dialog's texts are read before confirm() lets it
    // go on.
    QCoro::Task<bool> ending = terminateKeptSessionsOf(&window, kept);
    ASSERT_TRUE(waitUntil([&] { return window.route() != nullptr; }));
    QStringList texts;
    for (VoText* text : window.route()->findChildren<VoText*>()) texts << text->text();
    EXPECT_TRUE(texts.contains("Terminate all")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Terminate the 3 kept sessions of 10.0.0.7?")) << "named by its address";
    ASSERT_TRUE(confirm());
    // True means the user confirmed, not that every session ended: the unreachable cases return it
    // too.
    EXPECT_TRUE(runTask(std::move(ending)));
    EXPECT_EQ(window.toast(), c.toast);
  }

  VoToasts::dismiss();
  QCoro::Task<bool> one =
      terminateKeptSessionsOf(&window, {KeptSession{std::make_shared<const LiveSessionItem>("k", Timestamp()), bare}});
  ASSERT_TRUE(waitUntil([&] { return window.route() != nullptr; }));
  QStringList texts;
  for (VoText* text : window.route()->findChildren<VoText*>()) texts << text->text();
  // A single session changes the question to the singular and drops the number.
  EXPECT_TRUE(texts.contains("Terminate the kept session of 10.0.0.7?")) << texts.join(" | ").toStdString();
}

}  // namespace
}  // namespace quorindal::test
