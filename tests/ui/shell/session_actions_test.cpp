/*
 * Runs the actions that open, focus, resume and terminate sessions against a fake session manager
 * and a vault holding one host. Each action receives a context built by the fixture, and its
 * effect is read from the calls recorded by the manager or the session, from the session that the
 * navigation shows, and from the collected toasts. runTask gives back the action's result before
 * the checks look at that shared state.
 */
#include "ui/shell/session_actions.h"

#include "ui/shell/kept_session_actions.h"

#include "l10n/app_localizations.h"
#include "shell_support.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/fake_session_manager.h"
#include "ui/app/nav_controller.h"
#include "ui/shell/shell_navigation.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The context carries a pointer to this object, so it has to outlive every action; file scope
// takes care of that.
const AppLocalizationsEn actionsEn;

class SessionActionsTest : public ::testing::Test {
 protected:
  SessionActionsTest() {
    runTask(vaults.vault->upsert(host("web", {.label = "web", .address = "10.0.0.5", .username = QString("root")})));
  }

  // The harness keeps ownership of the vault, hence the deleter that does nothing: a normal one
  // would free the vault a second time. Both lambdas capture the fixture, so a context must not
  // outlive it. modifierHeld is read when the action asks for it, not when the context is built.
  SessionActionContext context() {
    return {manager,
            std::shared_ptr<VaultRepository>(vaults.vault.get(), [](auto*) {}),
            nav,
            &actionsEn,
            [this](const QString& message) { toasts << message; },
            [this] { return modifierHeld; }};
  }
  std::shared_ptr<SessionWithTerminal> openAlready(const QString& id, LinkState state,
                                                   std::optional<Timestamp> retry = std::nullopt) {
    auto s = session(id, "web");
    s->setStatus(state, retry);
    manager->add(s);
    return s;
  }
  std::optional<QString> shown() const { return shownSessionId(nav->current()); }

  VaultHarness vaults;
  std::shared_ptr<FakeSessionManager> manager = std::make_shared<FakeSessionManager>();
  std::shared_ptr<NavController> nav = std::make_shared<NavController>();
  QStringList toasts;
  bool modifierHeld = false;
};

TEST_F(SessionActionsTest, APlainClickShowsTheFirstOpenSessionAndWakesOneThatWaits) {
  const Timestamp later = Timestamp::now().addSecs(30);
  const struct {
    LinkState state;
    std::optional<Timestamp> retry;
    QStringList calls;
  } cases[] = {
      {LinkState::connected, std::nullopt, {}},
      {LinkState::connecting, std::nullopt, {}},
      {LinkState::connecting, later, {"reconnectNow"}},
      {LinkState::reconnecting, later, {"reconnectNow"}},
      {LinkState::offline, std::nullopt, {"reconnectNow"}},
      {LinkState::failed, std::nullopt, {"reconnectNow"}},
  };
  for (const auto& c : cases) {
    // A new manager for each case drops the sessions and calls of the case before, and context()
    // is built again below so that it picks this manager up.
    manager = std::make_shared<FakeSessionManager>();
    auto first = openAlready("first", c.state, c.retry);
    openAlready("second", LinkState::connected);
    EXPECT_EQ(runTask(focusOrOpenHostSession(context(), "web")), first);
    EXPECT_EQ(shown(), QString("first"));
    EXPECT_EQ(first->calls, c.calls) << toString(c.state).toStdString();
    EXPECT_TRUE(manager->calls.isEmpty()) << "no new session";
  }
}

TEST_F(SessionActionsTest, AClosedSessionAModifierOrForceNewOpensAnotherOne) {
  openAlready("closed", LinkState::closed);
  TerminalSessionPtr opened = runTask(focusOrOpenHostSession(context(), "web"));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(shown(), opened->id());

  modifierHeld = true;
  EXPECT_NE(runTask(focusOrOpenHostSession(context(), "web")), opened);
  // The modifier is released first, so that in the last call only the true argument asks for a new
  // session.
  modifierHeld = false;
  EXPECT_NE(runTask(focusOrOpenHostSession(context(), "web", true)), opened);
  EXPECT_EQ(manager->calls, QStringList({"openHost web", "openHost web", "openHost web"}));
}

// On a plain click a failed session gets reconnectNow. With a path, usePath is the only call it
// records, so the switch is not followed by a separate wake-up.
TEST_F(SessionActionsTest, APathSwitchesTheOpenSessionWhateverItsState) {
  auto open = openAlready("first", LinkState::failed);
  runTask(focusOrOpenHostSession(context(), "web", false, HostPath("", "10.0.0.9", 2222)));
  EXPECT_EQ(open->calls, QStringList({"usePath 10.0.0.9:2222"}));
  EXPECT_TRUE(manager->calls.isEmpty());
}

// The lock is noticed before the manager is asked for anything, so no call is recorded and the
// result is null.
TEST_F(SessionActionsTest, ALockedVaultOpensNothingAndShowsTheVault) {
  vaults.lock();
  EXPECT_EQ(runTask(openHostSession(context(), "web")), nullptr);
  EXPECT_TRUE(manager->calls.isEmpty());
  EXPECT_TRUE(std::holds_alternative<VaultTarget>(nav->current().target));
  EXPECT_EQ(toasts, QStringList({vaultLockedNoNewConnection(actionsEn)}));
}

TEST_F(SessionActionsTest, FailuresBecomeOneToastExceptARefusedHostKey) {
  const NavState before = nav->current();
  // The refused key comes first, while the toast list is still empty; the second failure then has
  // to account for the only toast.
  manager->failWith = "host_key_refused";
  EXPECT_EQ(runTask(openHostSession(context(), "web")), nullptr);
  EXPECT_TRUE(toasts.isEmpty());
  manager->failWith = "unreachable";
  EXPECT_EQ(runTask(openHostSession(context(), "web")), nullptr);
  EXPECT_EQ(toasts, QStringList({"Something went wrong: unreachable"}));
  EXPECT_EQ(nav->current(), before) << "the workspace stays where it was";
}

TEST_F(SessionActionsTest, LocalTerminalsOpenOnlyWhereSupported) {
  // Missing support ends quietly with null, while a terminal that fails to start further down does
  // give a toast.
  manager->localSupported = false;
  EXPECT_EQ(runTask(openLocalTerminal(context())), nullptr);
  EXPECT_TRUE(manager->calls.isEmpty());
  EXPECT_TRUE(toasts.isEmpty());

  manager->localSupported = true;
  TerminalSessionPtr local = runTask(openLocalTerminal(context()));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(shown(), local->id());
  manager->failWith = "pty_failed";
  EXPECT_EQ(runTask(openLocalTerminal(context())), nullptr);
  EXPECT_EQ(toasts, QStringList({"Something went wrong: pty_failed"}));
}

TEST_F(SessionActionsTest, KeptSessionsResumeOnlyWithTheirHostAndTerminateWithAnOutcome) {
  const auto record = std::make_shared<const LiveSessionItem>(
      "live-1", Timestamp(), LiveSessionItem::Fields{.hostId = "web", .sessionId = "aaaabbbbcccc", .title = "web"});
  // The null beside the record stands for a host that is no longer in the vault. Resuming then
  // stops with a toast before it reaches the manager.
  EXPECT_EQ(runTask(resumeKeptSession(context(), {record, nullptr})), nullptr);
  EXPECT_EQ(toasts, QStringList({"host removed from the vault"}));
  EXPECT_TRUE(manager->calls.isEmpty());

  const TerminalSessionPtr resumed =
      runTask(resumeKeptSession(context(), {record, vaults.vault->byId<HostItem>("web")}));
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(manager->calls, QStringList({"openLiveSession live-1"}));
  EXPECT_EQ(shown(), resumed->id());

  toasts.clear();
  // Terminating accepts a null host and reports gone. The second call passes true, which holds
  // back the toast, so the count stays at 1.
  EXPECT_EQ(runTask(terminateKeptSession(context(), {record, nullptr})), KeptTerminateOutcome::gone);
  EXPECT_EQ(toasts, QStringList({"Session already gone on the host"}));
  EXPECT_EQ(runTask(terminateKeptSession(context(), {record, nullptr}, true)), KeptTerminateOutcome::gone);
  EXPECT_EQ(toasts.size(), 1) << "quiet";
}

}  // namespace
}  // namespace quorindal::test
