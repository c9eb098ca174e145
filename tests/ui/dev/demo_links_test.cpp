// The demo's link, sharing and Google sign-in fakes on the manual clock, on the canned
// inventory, as the link sheet and the account and sharing settings drive them.

#include "api/account_exception.h"
#include "api/account_service_impl.h"
#include "core/remote_access_actions.h"
#include "demo_ticking.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/dev/demo_mode.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_connection_log.h"
#include "ui/dev/fake_engine.h"
#include "ui/dev/fake_google_sign_in_actions.h"
#include "ui/dev/fake_local_share_actions.h"
#include "ui/dev/fake_session_linker.h"
#include "ui/dev/fake_session_manager.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::demo {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// Runs the demo's fakes through their public interfaces and checks results, link states and log
// entries. Time comes from a ManualClock: ticking() moves it in 50 ms steps while a task is
// pending, and the tests advance it themselves where a later moment matters. The link tests share
// a fixture with one engine per test, so link numbers begin at lk-1 in each. codeOf() is for calls
// that should fail: it returns the code of an E, lets other exception types escape into the test,
// and answers "no failure" when the task completes.
template <class E, class T>
QString codeOf(ManualClock& clock, QCoro::Task<T> task) {
  try {
    ticking(clock, std::move(task));
  } catch (const E& error) {
    return error.code();
  }
  return QStringLiteral("no failure");
}

// Vault items are const, so the change is a new item put under the old id. Starting from the
// present fields keeps the other settings as they were; without a settings item, defaults go in
// under the id "settings".
void disallowEphemeralKeys(FakeVaultRepository& vault) {
  SettingsItemPtr settings = vault.settings();
  SettingsItem::Fields f = settings ? settings->fields() : SettingsItem::Fields{};
  f.linksEphemeralKeyAllowed = false;
  vault.put(std::make_shared<const SettingsItem>(settings ? settings->id() : QStringLiteral("settings"),
                                                 Timestamp::now(), std::move(f)));
}

// hostId must name a host in the vault, since its fields are the base of the replacement. The
// label is appended, so tags already on the host stay.
void tag(FakeVaultRepository& vault, const QString& hostId, const QString& label) {
  const HostItemPtr host = vault.VaultRepository::byId<HostItem>(hostId);
  HostItem::Fields f = host->fields();
  f.tags << label;
  vault.put(std::make_shared<const HostItem>(hostId, Timestamp::now(), std::move(f)));
}

// The clock is declared before the engine that is built on it, and the engine before the reference
// into it; this order must stay, as members are initialised top to bottom and destroyed in
// reverse.
struct LinksFixture : ::testing::Test {
  ManualClock clock;
  std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  FakeSessionLinker& linker = engine->linker();

  // openHost() returns while the session is still connecting; the further 900 ms bring it to the
  // connected state that linking needs. A test that wants a connecting session calls openHost()
  // directly.
  std::shared_ptr<FakeTerminalSession> connected(const QString& hostId) {
    TerminalSessionPtr session = ticking(clock, engine->sessions().openHost(hostId));
    clock.advance(900ms);
    return std::dynamic_pointer_cast<FakeTerminalSession>(session);
  }
  // Keeps the log's own order, newest first, so index 0 is the latest link event. Entries for
  // connections and the like are dropped by the prefix.
  QList<LogEntry> linkEntries() const {
    QList<LogEntry> entries;
    for (const LogEntry& entry : engine->log().recent()) {
      if (entry.event.startsWith("link_")) entries << entry;
    }
    return entries;
  }
  // One word per target in the link's order, with the error code only where there is one:
  // "db=active" or "nas=failed/unreachable".
  static QStringList states(const SessionLink& link) {
    QStringList words;
    for (const SessionLinkTarget& t : link.targets) {
      words << t.alias + '=' + sessionLinkStateName(t.state) + (t.errorCode ? '/' + *t.errorCode : QString());
    }
    return words;
  }
};

TEST_F(LinksFixture, PlansFollowTheHostsKeysPinsAndTheEphemeralKeySetting) {
  struct Case {
    QString hostId;
    QString alias;
    std::optional<LinkMechanism> mechanism;
    std::optional<QString> refusal;
  };
  // In each row either a mechanism or a refusal is set, never both. A host the vault doesn't hold
  // still gets an alias, the plain "host".
  const QList<Case> cases{
      {"h-db-par-01", linkAliasFor("db-par-01"), LinkMechanism::agent, std::nullopt},  // key through its identity
      {"h-nas", "nas", LinkMechanism::ephemeralKey, std::nullopt},                     // password only, pinned
      {"h-lab-gpu-01", "lab-gpu-01", std::nullopt, QString("target_not_verified")},    // no pinned key
      {"h-gone", "host", std::nullopt, QString("unknown_host")},
  };
  for (const Case& c : cases) {
    const LinkTargetPlan plan = linker.planFor(c.hostId);
    EXPECT_EQ(plan, (LinkTargetPlan{c.alias, c.mechanism, c.refusal})) << c.hostId.toStdString();
  }
  EXPECT_EQ(linker.planForDevice(), (LinkTargetPlan{"this-device", LinkMechanism::ephemeralKey, std::nullopt}));

  // The same linker answers differently after this, so plans must be worked out from the vault's
  // current settings on each call and not kept from the first round.
  disallowEphemeralKeys(engine->vault());
  EXPECT_EQ(linker.planForDevice(),
            (LinkTargetPlan{"this-device", std::nullopt, QString("ephemeral_key_not_allowed")}));
  // h-nas was planned with an ephemeral key above; having no other mechanism, it is now refused.
  EXPECT_EQ(linker.planFor("h-nas").refusal, QString("ephemeral_key_not_allowed"));
  EXPECT_EQ(linker.planFor("h-db-par-01").mechanism, LinkMechanism::agent) << "the agent needs no ephemeral key";
}

TEST_F(LinksFixture, TargetsTurnActiveOneByOneAndRevokingOneAliasKeepsTheRest) {
  const auto session = connected("h-app-par-01");
  QList<QStringList> seen;
  // Records the newest link at each change, which makes the states in between visible. The guard
  // matters because last() may not be called on an empty list, and the signal also has to be
  // expected when links disappear.
  QObject::connect(session.get(), &TerminalSession::linksChanged, [&] {
    if (!session->links().isEmpty()) seen << states(*session->links().last());
  });
  const SessionLink link = ticking(
      clock,
      linker.link(*session, {{"db", "h-db-par-01"}, {"db", "h-db-par-02"}, {"nas", "h-nas"}}, std::chrono::hours(1)));
  EXPECT_EQ(link.id, "lk-1");
  EXPECT_EQ(link.state, SessionLinkState::active);
  EXPECT_EQ(link.expiresAt, link.createdAt.addSecs(3600));
  // The repeated alias is refused in its own place; the first "db" stays as provisioned.
  EXPECT_EQ(seen.first(), (QStringList{"db=provisioning", "db=failed/duplicate_alias", "nas=provisioning"}));
  // Targets are provisioned in turn: the first is active while "nas" still waits.
  EXPECT_EQ(seen[1], (QStringList{"db=active", "db=failed/duplicate_alias", "nas=provisioning"}));
  EXPECT_EQ(states(link), (QStringList{"db=active", "db=failed/duplicate_alias", "nas=active"}));
  // Three targets give a single entry for the whole link. Its detail pairs each alias with its
  // mechanism, or with "failed" for the refused one.
  ASSERT_EQ(linkEntries().size(), 1);
  EXPECT_EQ(linkEntries()[0].event, "link_created");
  EXPECT_EQ(linkEntries()[0].detail, QString("db:agent db:failed nas:ephemeralKey"));
  EXPECT_EQ(linkEntries()[0].hostId, QString("h-app-par-01"));

  // An alias already active on the session is refused again.
  const SessionLink again = ticking(clock, linker.link(*session, {{"nas", "h-nas"}}, 1h));
  EXPECT_EQ(states(again), QStringList{"nas=failed/duplicate_alias"});
  // With its only target refused, the link as a whole fails with no_target; in the first link one
  // refused target among three left the link active.
  EXPECT_EQ(again.errorCode, QString("no_target"));

  // Naming an alias ends that target alone. The link remains active as long as another alias is,
  // and the log detail names just what ended.
  ticking(clock, linker.revoke(*session, "lk-1", QString("db")));
  std::shared_ptr<const SessionLink> now = session->links().first();
  EXPECT_EQ(now->state, SessionLinkState::active);
  EXPECT_EQ(now->activeAliases(), QStringList{"nas"});
  EXPECT_EQ(linkEntries()[0].detail, QString("db"));

  // Without an alias, everything still live is revoked. The detail reads "nas" and not "db nas",
  // because "db" had already ended.
  ticking(clock, linker.revoke(*session, "lk-1", std::nullopt));
  now = session->links().first();
  EXPECT_EQ(now->state, SessionLinkState::revoked);
  EXPECT_EQ(linkEntries()[0].event, "link_revoked");
  EXPECT_EQ(linkEntries()[0].detail, QString("nas"));
  // An ended link stays shown twelve seconds.
  clock.advance(11s);
  // Both the revoked lk-1 and the refused lk-2 are still listed. lk-2 ended before the two
  // revokes, so the time those took plus these 11 s has to stay under twelve seconds.
  EXPECT_EQ(session->links().size(), 2);
  clock.advance(1s);
  EXPECT_TRUE(session->links().isEmpty());
}

TEST_F(LinksFixture, FailedLinksAreToldInTheLinkAndOnlyAnUnreachableOneIsLogged) {
  const auto session = connected("h-app-par-01");
  // h-nas has a valid plan, so the tag is what makes provisioning fail below, as opposed to a
  // refusal at planning.
  tag(engine->vault(), "h-nas", "link-fail");

  // Refused plans: the link fails at once, is shown, logged nowhere.
  SessionLink link = ticking(clock, linker.link(*session, {{"gpu", "h-lab-gpu-01"}, {"x", "h-gone"}}, 1h));
  EXPECT_EQ(link.errorCode, QString("no_target"));
  EXPECT_EQ(states(link), (QStringList{"gpu=failed/target_not_verified", "x=failed/unknown_host"}));
  EXPECT_EQ(session->links().size(), 1);
  // An empty target list is treated like one whose targets are all refused, and it takes a number
  // too.
  link = ticking(clock, linker.link(*session, {}, 1h));
  EXPECT_EQ(link.errorCode, QString("no_target"));

  link = ticking(clock, linker.link(*session, {{"nas", "h-nas"}}, 1h));
  EXPECT_EQ(link.state, SessionLinkState::failed);
  EXPECT_EQ(link.errorCode, QString("unreachable"));
  EXPECT_EQ(states(link), QStringList{"nas=failed/unreachable"});
  // The two links refused before this one left no entry; the count of one proves it.
  ASSERT_EQ(linkEntries().size(), 1);
  EXPECT_EQ(linkEntries()[0].event, "link_failed");
  EXPECT_EQ(linkEntries()[0].detail, QString("unreachable"));
  clock.advance(12s);
  EXPECT_TRUE(session->links().isEmpty());

  // A session still connecting links nothing, logs nothing, and uses up its number.
  const TerminalSessionPtr connecting = ticking(clock, engine->sessions().openHost("h-db-par-02"));
  link = ticking(clock, linker.link(*connecting, {{"db", "h-db-par-01"}}, 1h));
  // Numbers so far: lk-1 for the refused plans, lk-2 for the empty list, lk-3 for the unreachable
  // host. This attempt takes lk-4 although the session never lists it.
  EXPECT_EQ(link.id, "lk-4");
  EXPECT_EQ(link.errorCode, QString("not_connected"));
  EXPECT_TRUE(connecting->links().isEmpty());
  // The count runs across sessions: the next link on the other session is lk-5, not lk-4.
  EXPECT_EQ(ticking(clock, linker.link(*session, {{"db", "h-db-par-01"}}, 1h)).id, "lk-5");
  // One link_failed from the unreachable host and one link_created from lk-5.
  EXPECT_EQ(linkEntries().size(), 2);
}

TEST_F(LinksFixture, ClosingASessionRevokesItsLiveLinks) {
  const auto session = connected("h-app-par-01");
  // A target with no host id stands for this device, as in planForDevice().
  ticking(clock, linker.link(*session, {{"db", "h-db-par-01"}, {"this-device", std::nullopt}}, 1h));
  ticking(clock, session->close());
  ASSERT_FALSE(linkEntries().isEmpty());
  EXPECT_EQ(linkEntries()[0].event, "link_revoked");
  // One entry covers the whole link, with its live aliases in target order.
  EXPECT_EQ(linkEntries()[0].detail, QString("db this-device"));
}

TEST(FakeLocalShareActions, SharesThisComputerWithItsOwnKeyAndStopsSharing) {
  ManualClock clock;
  const std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  FakeLocalShareActions& share = engine->localShare();
  // The same fake seen through the interface the settings use; what driveInfo() sets on share is
  // read back through actions.
  LocalShareActions& actions = *engine->services()->localShare;
  EXPECT_EQ(actions.info().value().state, LocalShareState::shared) << "the shipped demo starts shared";
  const HostItemPtr host = engine->vault().VaultRepository::byId<HostItem>("host-this-device");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->accessPaths().size(), 3);

  ticking(clock, actions.revoke());
  EXPECT_EQ(actions.info().value().state, LocalShareState::notShared);
  EXPECT_EQ(actions.quorindalKey(), nullptr);
  // Passing no key asks for the line of this computer's own key. After the revoke there is none,
  // so a placeholder takes the place of the key body.
  EXPECT_EQ(actions.authorizedLinePreview(nullptr), "ssh-ed25519 <new key> @quorindal macbook");

  ticking(clock, actions.authorize(std::nullopt));
  const SshKeyItemPtr key = actions.quorindalKey();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->id(), "key-quorindal-macbook");
  EXPECT_TRUE(key->fingerprintSha256().startsWith("SHA256:"));
  EXPECT_EQ(actions.info().value().keyId, QString("key-quorindal-macbook"));
  EXPECT_EQ(actions.info().value().state, LocalShareState::shared);
  // The key's type and body, never its comment, then this computer's marker.
  const QStringList words = key->publicKey().split(' ');
  EXPECT_EQ(actions.authorizedLinePreview(nullptr), words[0] + ' ' + words[1] + " @quorindal macbook");
  // Counted after the first authorize(), so a second key added by the repeat would show.
  const int keys = engine->vault().allOf<SshKeyItem>().size();
  ticking(clock, actions.authorize(std::nullopt));
  EXPECT_EQ(engine->vault().allOf<SshKeyItem>().size(), keys) << "the same key again";

  ticking(clock, actions.authorize(QString("key-main")));
  EXPECT_EQ(actions.info().value().keyId, QString("key-main"));

  // Without an SSH server nothing changes.
  LocalShareInfo off = actions.info().value();
  off.state = LocalShareState::sshdOff;
  share.driveInfo(off);
  try {
    ticking(clock, actions.authorize(std::nullopt));
    ADD_FAILURE() << "shared without an SSH server";
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "local_sshd_unavailable");
  }
  EXPECT_EQ(actions.info().value(), off);

  // Local terminals take the multiplexer once one is installed.
  EXPECT_TRUE(ticking(clock, actions.installMultiplexer()));
  const auto local = ticking(clock, engine->sessions().openLocalTerminal());
  EXPECT_EQ(local->persistence(), ActivePersistence::tmux);

  RemoteAccessActions& remote = *engine->services()->remoteAccess;
  ticking(clock, remote.setEnabled(true));
  EXPECT_EQ(remote.state().value(), RemoteAccessState::listening);
  ticking(clock, remote.setEnabled(false));
  EXPECT_EQ(remote.state().value(), RemoteAccessState::off);
}

TEST(FakeGoogleSignInActions, SignsInTheDemoAccountAndAsksAFreshDeviceForTheMasterPassword) {
  ManualClock clock;
  const std::unique_ptr<FakeEngine> engine = DemoMode::engine(clock);
  GoogleSignInActions& google = *engine->services()->googleSignIn;
  FakeAccountService& account = engine->account();

  // Nothing is linked yet, but the wrong password is reported first; the right one then gets as
  // far as "conflict".
  EXPECT_EQ(codeOf<VaultException>(clock, google.unlink("wrong")), "wrong_password") << "checked first";
  EXPECT_EQ(codeOf<AccountException>(clock, google.unlink(FakeVaultRepository::kMasterPassword)), "conflict");
  EXPECT_EQ(codeOf<VaultException>(clock, google.signIn(std::nullopt, QString("wrong"), std::nullopt)),
            "wrong_password");
  EXPECT_EQ(ticking(clock, google.signIn(std::nullopt, std::nullopt, std::nullopt)), GoogleSignInOutcome::signedIn);
  EXPECT_EQ(account.email(), FakeGoogleSignInActions::kGoogleEmail);
  EXPECT_TRUE(ticking(clock, google.isLinked()));
  ticking(clock, google.unlink(FakeVaultRepository::kMasterPassword));
  EXPECT_FALSE(ticking(clock, google.isLinked()));

  // From here calls that need the server fail with "network", until the sign-out below changes the
  // answer to "unauthenticated".
  account.driveSync(SyncStatus::offline);
  EXPECT_EQ(codeOf<AccountException>(clock, google.isLinked()), "network");
  EXPECT_EQ(codeOf<AccountException>(clock, google.signIn(std::nullopt, std::nullopt, std::nullopt)), "network");

  // A device without the vault: the password completes the sign-in and opens the vault.
  ticking(clock, account.signOut(true));
  EXPECT_EQ(codeOf<AccountException>(clock, google.isLinked()), "unauthenticated");
  EXPECT_EQ(codeOf<AccountException>(clock, google.completePassword(FakeVaultRepository::kMasterPassword)),
            "validation_failed")
      << "nothing pending";
  // Signing in stops halfway here and leaves the email pending, which is what completePassword()
  // requires; called before this, it failed with validation_failed.
  EXPECT_EQ(ticking(clock, google.signIn(std::nullopt, std::nullopt, std::nullopt)),
            GoogleSignInOutcome::passwordRequired);
  EXPECT_EQ(google.pendingEmail(), FakeGoogleSignInActions::kGoogleEmail);
  // The code differs from the "wrong_password" of a device that has its vault: here the password
  // is tried against the vault key.
  EXPECT_EQ(codeOf<AccountException>(clock, google.completePassword("wrong")), "vault_key_mismatch");
  EXPECT_EQ(google.pendingEmail(), FakeGoogleSignInActions::kGoogleEmail) << "a wrong password keeps it pending";
  ticking(clock, google.completePassword(FakeVaultRepository::kMasterPassword));
  EXPECT_EQ(google.pendingEmail(), std::nullopt);
  EXPECT_EQ(engine->vault().status().value(), VaultStatus::unlocked);
  EXPECT_TRUE(account.isSignedIn());
  EXPECT_TRUE(ticking(clock, google.isLinked()));
}

}  // namespace
}  // namespace quorindal::demo
