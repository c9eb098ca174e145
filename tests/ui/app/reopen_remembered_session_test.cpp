/*
 * Runs reopenRememberedSession against a harness vault and a fake session manager, and checks
 * which manager call each kind of remembered record leads to. A test arranges live-session records
 * in the vault with keep(), runs one reopen(), then compares the calls the manager noted, the
 * navigation target and the collected toasts. The vault, navigation, preferences and remembered
 * list are shared between the fixture and the code under test, so a change made during a reopen is
 * visible to the checks that follow.
 */
#include "ui/app/reopen_remembered_session.h"
#include "app_state_fixture.h"
#include "fake_session_manager.h"
#include "l10n/app_localizations.h"
#include "ui/app/nav_controller.h"
#include "ui/app/remembered_sessions.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class ReopenRememberedSessionTest : public ::testing::Test {
 protected:
  ReopenRememberedSessionTest() {
    // The id has to exist before sshRecord() is called below, because that method copies hostId
    // into the record.
    hostId = vaults.vault->newId();
    runTask(vaults.vault->upsert(
        std::make_shared<HostItem>(hostId, Timestamp(), HostItem::Fields{.label = "web", .address = "10.0.0.5"})));
    // The records of the last run, as the controller reads them at start.
    Json stored = Json::array({sshRecord().toJson()});
    // The store is filled before RememberedSessions is built, since the records count as those of
    // an earlier run. The raw store takes the key with its "vo." prefix.
    store.values.insert("vo.rememberedSessions", QString::fromStdString(stored.dump()));
    remembered = std::make_unique<RememberedSessions>(
        prefs, vaults.clock, [this] { return manager.sessions().value(); }, [this] { return manager.closingAll(); });
    // Loading may end only after the constructor has returned, so the fixture waits; otherwise a
    // test could compare against a list still empty.
    EXPECT_TRUE(waitUntil([&] { return remembered->loaded(); }));
  }

  // Puts a live-session record into the vault. Without a value for detachedMinutesAgo the record
  // has no detachedAt and so counts as open, not kept.
  void keep(const QString& id, const QString& host, std::optional<int> detachedMinutesAgo) {
    LiveSessionItem::Fields fields{.hostId = host, .sessionId = "abcdefghijk2", .title = "web"};
    if (detachedMinutesAgo) {
      // Counted back from the harness clock: 90 minutes gives now minus 5400 seconds.
      fields.detachedAt = Timestamp::fromDateTime(vaults.clock.now().addSecs(-60 * *detachedMinutesAgo));
    }
    runTask(vaults.vault->upsert(std::make_shared<LiveSessionItem>(id, Timestamp(), fields)));
  }

  // The context refers to the fixture's members, and runTask finishes the task before the context
  // leaves scope.
  std::shared_ptr<TerminalSession> reopen(const RememberedSession& record) {
    ReopenContext context{manager,
                          *vaults.vault,
                          nav,
                          *remembered,
                          lookupAppLocalizations(QLocale("en")),
                          [this](const QString& message) { toasts << message; }};
    return runTask(reopenRememberedSession(context, record));
  }
  // The session id is the one keep() writes, so a live record and the remembered one can name the
  // same shell.
  RememberedSession sshRecord() const { return {"rs-1-1", hostId, false, "prod", "prod", "abcdefghijk2", {}}; }
  std::optional<QString> shownSession() const {
    const auto* target = std::get_if<SessionTarget>(&nav.current().target);
    return target ? std::optional<QString>(target->id) : std::nullopt;
  }

  // Declaration order matters: prefs refers to store, and remembered uses prefs, the clock and
  // manager, so it is built after them and destroyed before them.
  VaultHarness vaults;  // created and unlocked
  FakePreferenceStore store;
  LocalPrefs prefs{store};
  FakeSessionManager manager;
  NavController nav;
  std::unique_ptr<RememberedSessions> remembered;
  QString hostId;
  QStringList toasts;
};

// Of the two kept records the later detached one wins, 5 minutes ago over 90. The third has no
// detachedAt and is passed over.
TEST_F(ReopenRememberedSessionTest, AShellKeptOnTheHostIsAttachedAgain) {
  keep("live-old", hostId, 90);
  keep("live-new", hostId, 5);
  keep("live-open", hostId, std::nullopt);  // open somewhere, not kept

  const auto session = reopen(sshRecord());

  ASSERT_NE(session, nullptr);
  EXPECT_EQ(manager.calls, QStringList({"openLiveSession live-new"}));
  EXPECT_EQ(session->customName(), QString("prod"));
  EXPECT_EQ(shownSession(), session->id());
  // The remembered entry is moved to the new session rather than joined by a second one.
  ASSERT_EQ(remembered->list().size(), 1);
  EXPECT_EQ(remembered->list().at(0).liveSessionId, session->id());
  EXPECT_TRUE(toasts.isEmpty());
}

// A run ended by a signal leaves no kept record: the session is attached again by its id.
TEST_F(ReopenRememberedSessionTest, WithoutAKeptRecordTheRememberedSessionIsAttachedAgainByItsId) {
  // This record is the only detached one, yet its host id differs from the remembered host, so it
  // must not be picked.
  keep("live-elsewhere", "a-host-that-left", 5);  // its host is gone from the vault
  keep("live-attached", hostId, std::nullopt);    // left attached by the run that ended
  const auto session = reopen(sshRecord());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(manager.calls, QStringList({"reattachHost " + hostId + " abcdefghijk2"}));
  EXPECT_EQ(session->id(), "abcdefghijk2");
  EXPECT_EQ(shownSession(), session->id());
}

TEST_F(ReopenRememberedSessionTest, ARecordWithoutASessionIdOpensAFreshSessionToTheHost) {
  RememberedSession record = sshRecord();
  record.session.reset();
  const auto session = reopen(record);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(manager.calls, QStringList({"openHost " + hostId}));
  EXPECT_EQ(shownSession(), session->id());
}

TEST_F(ReopenRememberedSessionTest, ALocalRecordOpensALocalTerminalOnItsSessionId) {
  // No host id and a true local flag select the local path; the session's own id then carries the
  // "local-" prefix, the manager's argument does not.
  const auto session = reopen({"rs-1-2", std::nullopt, true, std::nullopt, "This device", "bcdefghijk23", {}});
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(manager.calls, QStringList({"openLocalTerminal bcdefghijk23"}));
  EXPECT_EQ(session->id(), "local-bcdefghijk23");
}

TEST_F(ReopenRememberedSessionTest, ALockedVaultSendsTheUserToTheVault) {
  vaults.lock();
  EXPECT_EQ(reopen(sshRecord()), nullptr);
  EXPECT_TRUE(manager.calls.isEmpty());
  EXPECT_EQ(toasts, QStringList({"No new connection while the vault is locked. Open sessions stay alive, their "
                                 "reconnection waits for the unlock."}));
  EXPECT_TRUE(std::holds_alternative<VaultTarget>(nav.current().target));
}

TEST_F(ReopenRememberedSessionTest, ARefusedHostKeyEndsSilentlyAndOtherFailuresSaySo) {
  for (const auto& [code, toast] : {std::pair<QString, QStringList>{"host_key_refused", {}},
                                    {"unreachable", {"Something went wrong: unreachable"}}}) {
    // Toasts pile up in the fixture, so the first round's would otherwise count in the second.
    toasts.clear();
    manager.failWith = code;
    EXPECT_EQ(reopen(sshRecord()), nullptr) << code.toStdString();
    EXPECT_EQ(toasts, toast) << code.toStdString();
    EXPECT_FALSE(shownSession());
  }
}

}  // namespace
}  // namespace quorindal::test
