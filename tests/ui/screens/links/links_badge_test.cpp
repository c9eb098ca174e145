// The links badge and its menu, and where the Link entries appear: the session header, its
// menus, and the host menu's "Link to the current session".

#include "ui/screens/links/links_badge.h"
#include "ui/screens/links/link_outcome_text.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_fixture.h"
#include "ui/screens/session/session_context_menu.h"
#include "ui/screens/session/session_view.h"
#include "ui/screens/session/session_view_menu.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_toasts.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using S = SessionLinkState;

// Checks what the links badge shows, what its menu lists and which places offer linking, then what
// a person reads when a linked session ends. The badge and menu tests feed plain lists of links to
// the functions that compute facts, text and entries. The later tests put a real SessionView in a
// shell window and change the session's links and connection state, watching buttons, badge and
// toasts follow. The fake linker and the session record what they were asked, so the tests can
// tell a visible entry from one that really acts.
TEST(LinksBadgeTest, TheBadgeCountsLiveTargetsAndTakesTheMostPressingState) {
  // Empty facts mean there is nothing to show: no links, or only revoked ones. Otherwise the facts
  // pair a state with a count, and the two are independent: an active target beside one being set
  // up gives a count of 2, but the text is the state's word, not the number. A target that was
  // merely unreachable counts as 0, while a failed revocation makes the state failed.
  const struct {
    const char* name;
    QList<SessionLink> links;
    std::optional<LinksBadgeFacts> facts;
    const char* text;
  } cases[] = {
      {"no links", {}, std::nullopt, ""},
      {"all revoked", {linkOf("a", {target("db", S::revoked)}, S::revoked)}, std::nullopt, ""},
      {"two active",
       {linkOf("a", {target("db", S::active), target("web", S::active)}, S::active)},
       LinksBadgeFacts{S::active, 2},
       "2 link(s)"},
      {"one being set up",
       {linkOf("a", {target("db", S::active)}, S::active),
        linkOf("b", {target("web", S::provisioning)}, S::provisioning)},
       LinksBadgeFacts{S::revoking, 2},
       "revoking"},
      {"a failed link alone",
       {linkOf("a", {target("db", S::failed, "unreachable")}, S::failed)},
       LinksBadgeFacts{S::revoked, 0},
       "0 link(s)"},
      {"a revocation that failed",
       {linkOf("a", {target("db", S::failed, "revoke_failed"), target("web", S::active)}, S::failed)},
       LinksBadgeFacts{S::failed, 1},
       "1 link(s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(linksBadgeFacts(c.links), c.facts);
    // Text exists only for a badge that has facts, so the empty strings in the table are not
    // compared.
    if (c.facts) {
      EXPECT_EQ(linksBadgeText(ShellWindow::english(), *c.facts), c.text);
    }
  }
}

// Flattens a menu into strings so that whole menus can be compared: an empty entry is a separator
// and becomes a dash, and dangerous entries are marked.
QStringList rows(const VoMenuEntries<LinksMenuChoice>& items) {
  QStringList out;
  for (const auto& item : items) out << (item ? item->label + (item->danger ? " (danger)" : "") : "—");
  return out;
}

TEST(LinksMenuTest, TargetsComeWithTheirStateThenRevokeAllWhileSomethingIsActiveThenLinkMore) {
  SessionLink link = linkOf("a", {target("db", S::active), target("web", S::failed, "unreachable")}, S::active);
  // Set by hand because the builder does not touch it; it is what adds the remark about the host
  // key.
  link.targets[0].hostKeyKnown = false;
  const QStringList active = rows(linksMenuEntries(ShellWindow::english(), {link}));
  // Two targets, a separator, "Revoke all" and "Link…". The check must stop the test here, because
  // the rows are indexed next.
  ASSERT_EQ(active.size(), 5);
  // Only the start and end are compared, which leaves the time between them open.
  EXPECT_TRUE(active[0].startsWith("db · active until ")) << active[0].toStdString();
  EXPECT_TRUE(active[0].endsWith(" · host key not pinned"));
  EXPECT_EQ(active[1], "web · failed: unreachable (danger)");
  EXPECT_EQ(active.mid(2), (QStringList{"—", "Revoke all (danger)", "Link…"}));
  EXPECT_EQ(rows(linksMenuEntries(ShellWindow::english(), {})), QStringList{"Link…"});
}

TEST(LinkEntriesTest, TheLinkButtonAndEntriesNeedALinkerAndTheBadgeFollowsTheLinks) {
  for (bool withLinker : {true, false}) {
    SCOPED_TRACE(withLinker);
    LinksState state(withLinker);
    ShellWindow window{*state.shell.container, {1000, 600}};
    auto* view = window.put(new SessionView(state.session, true));
    auto* button = view->findChild<VoIconButton*>("session-link-button");
    ASSERT_NE(button, nullptr);
    // Asks whether the button would show if the view did, so it does not depend on the window. The
    // linker decides visibility; the connection decides whether the button is enabled.
    EXPECT_EQ(button->isVisibleTo(view), withLinker);
    EXPECT_TRUE(button->isEnabled());
    state.session->setState(LinkState::reconnecting);
    EXPECT_FALSE(button->isEnabled());
    // The checks on the current session below need a connected one again.
    state.session->setState(LinkState::connected);

    auto* badge = view->findChild<LinksBadge*>("links-badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisibleTo(view));
    state.session->setLinks({linkOf("a", {target("db", S::active)}, S::active)});
    // The badge depends on the links alone, so it is expected without a linker too.
    EXPECT_TRUE(badge->isVisibleTo(view));
    EXPECT_EQ(badge->text(), "1 link(s)");

    // The host menu's "Link to the current session": only for a connected session in front.
    EXPECT_EQ(currentLinkableSession(&window) == state.session, withLinker);
    if (withLinker) {
      state.shell.addHost("h-db", {.label = "db", .address = "10.0.0.7"});
      state.linker.answer = linkOf("b", {target("h-db", S::active)}, S::active);
      EXPECT_TRUE(runTask(linkHostToCurrentSession(&window, "h-db")).has_value());
      ASSERT_EQ(state.linker.asked.size(), 1);
      // The alias is the host id because the plan table has no entry for h-db; the label "db"
      // plays no part. No sheet opens on this path, and the duration is the preset eight hours.
      EXPECT_EQ(state.linker.asked[0].requests, (QList<LinkTargetRequest>{{"h-db", QString("h-db")}}));
      EXPECT_EQ(state.linker.asked[0].duration, std::chrono::hours(8));
      state.session->setState(LinkState::reconnecting);
      EXPECT_EQ(currentLinkableSession(&window), nullptr);
    }
  }
}

TEST(LinkEntriesMenuTest, TheSessionMenusOfferLinkingOnlyWhenAsked) {
  const auto has = [](const VoMenuEntries<QString>& items) {
    // Separators are empty entries, so each item is tested before its value is read.
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->value == "link"; });
  };
  EXPECT_TRUE(has(sessionViewMenuEntries(ShellWindow::english(), {.canLink = true}, "Ctrl")));
  // A local session gets no link entry even when canLink is set.
  EXPECT_FALSE(has(sessionViewMenuEntries(ShellWindow::english(), {.local = true, .canLink = true}, "Ctrl")));
  EXPECT_FALSE(has(sessionViewMenuEntries(ShellWindow::english(), {}, "Ctrl")));
  const auto hasLink = [](const VoMenuEntries<SessionMenuAction>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const auto& item) { return item && item->value == SessionMenuAction::linkToSession; });
  };
  EXPECT_TRUE(hasLink(sessionMenuEntries(ShellWindow::english(), {.hasHost = true, .canLink = true})));
  EXPECT_FALSE(hasLink(sessionMenuEntries(ShellWindow::english(), {.hasHost = true})));
  EXPECT_FALSE(hasLink(sessionMenuEntries(ShellWindow::english(), {.local = true, .hasHost = true, .canLink = true})));
}

// Closing or terminating a linked session, as a person does it from its view (confirming the
// question), leaves a toast over the window saying what became of its links.
TEST(LinkEntriesTest, ClosingOrTerminatingALinkedSessionToastsWhatBecameOfItsLinks) {
  // The expected time is taken from a link made by the same builder, so it matches the expiry of
  // the links in the table. An empty toast means that none may appear.
  const struct {
    const char* name;
    QList<SessionLink> links;
    QString toast;
  } cases[] = {
      {"revoked", {linkOf("a", {target("db", S::revoked)}, S::revoked)}, "Links revoked"},
      {"a revocation that failed",
       {linkOf("a", {target("db", S::failed, "revoke_failed")}, S::failed)},
       "Revocation incomplete, expires at " + hourMinute(linkOf("a", {}, S::failed).expiresAt)},
      {"no links", {}, QString()},
  };
  for (const bool terminate : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(terminate ? "terminate, " : "close, ") + c.name);
      // A new state for each case keeps the recorded calls apart, so the count of one below holds.
      LinksState state;
      ShellWindow window{*state.shell.container, {1000, 600}};
      auto* view = window.put(new SessionView(state.session, true));
      state.session->setLinks(c.links);
      state.session->persistenceValue = ActivePersistence::none;  // so that closing asks first
      // Toasts are not tied to this case's window, so one left by an earlier case could be
      // mistaken for this one's, above all where none is expected.
      VoToasts::dismiss();
      // Declared outside the branch so that the task is still held while the question is answered
      // below.
      std::optional<QCoro::Task<void>> terminating;  // the view's menu entry runs this
      if (terminate) {
        terminating.emplace(terminateSessionFromView(view, state.session));
      } else {
        QTest::mouseClick(view->findChild<VoIconButton*>("session-close"), Qt::LeftButton);
      }
      // The route is null until the question opens, so it is tested before it is searched.
      ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<VoButton*>("confirm-ok"); }));
      QTest::mouseClick(window.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
      ASSERT_TRUE(waitUntil([&] { return state.session->calls.size() == 1; }));
      EXPECT_EQ(state.session->calls, QStringList{terminate ? "terminate" : "close"});
      // Lets the work that follows the recorded call run, since the toast comes after it.
      QCoreApplication::processEvents();
      EXPECT_EQ(window.toast(), c.toast);
    }
  }
}

}  // namespace
}  // namespace quorindal::test
