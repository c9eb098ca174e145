/*
 * Runs the host key check against a real vault and connection log, with a scripted user in place
 * of a dialog. A test pins keys, presents one through a path, and then compares four results: the
 * answer, the stored reason, the prompts and the pins or log lines left behind. The fixture's
 * check remembers its accepted key between calls, so tests of reconnection reuse it, while table
 * cases build a new one. The pins belong to the vault and outlive each check, so the cases clear
 * them when they need an empty start.
 */
#include "ssh/session/host_key_check.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/vault_host_key_store.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <QList>

#include <gtest/gtest.h>

namespace quorindal {

// GoogleTest finds these printers by argument-dependent lookup, so they stay in the namespace of
// the printed types, outside test and the unnamed one. Without them a failed comparison would not
// show the keys in readable form.
void PrintTo(const PresentedHostKey& key, std::ostream* out) {
  *out << key.keyType.toStdString() << ' ' << key.fingerprint.toStdString();
}

void PrintTo(const HostKeyPrompt& prompt, std::ostream* out) {
  *out << prompt.address.toStdString() << ':' << prompt.port << ' ' << prompt.keyType.toStdString() << ' '
       << prompt.fingerprint.toStdString() << " was " << prompt.previousFingerprint.value_or("none").toStdString();
}

namespace test {
namespace {

using namespace std::chrono_literals;

const QString kEd25519 = QStringLiteral("ssh-ed25519");
const QString kEcdsa = QStringLiteral("ecdsa-sha2-nistp256");
const QString kKeyA = QStringLiteral("SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
const QString kKeyB = QStringLiteral("SHA256:uNiVztksCsDhcc0u9e8BujQXVUpKZIDTMczCvj3tD2s");
const QString kKeyC = QStringLiteral("SHA256:Xh1ndNbSbS1TuomVbdbJbzGTmqbbWtBn+Ok2HR2K2VE");

const HostPath kOffice{QStringLiteral("office"), QStringLiteral("203.0.113.7"), 22};
const HostPath kHome{QStringLiteral("home"), QStringLiteral("nas.local"), 2222};

QCoro::Task<bool> hostKeyAnswer(bool yes) { co_return yes; }

// Plays a user who says yes after the vault has locked. The lock is awaited first, so it is
// complete when the check gets its answer.
QCoro::Task<bool> lockThenAccept(LocalVault* vault) {
  QCoro::Task<void> locking = vault->lock();
  co_await std::move(locking);
  co_return true;
}

class HostKeyCheckTest : public SessionVaultTest {
 protected:
  // The lambda reads yes at the moment of the question, so a test can change the answer between
  // two calls without installing another decider.
  HostKeyCheckTest() {
    decider = [this](HostKeyPrompt prompt) {
      prompts.append(prompt);
      return hostKeyAnswer(yes);
    };
  }

  // Writes a pin straight to the vault, without a prompt or a log line, so prompts and log entries
  // seen later come from the check alone.
  KnownHostItemPtr pinOf(const HostPath& path, const QString& type, const QString& fingerprint,
                         Timestamp firstSeen = Timestamp::fromMicros(1'700'000'000'000'000)) {
    auto item = std::make_shared<const KnownHostItem>(
        VaultIds::random(), firstSeen,
        KnownHostItem::Fields{path.address(), path.port(), type, fingerprint, firstSeen});
    put(item);
    return item;
  }

  // Both paths are listed whichever one is used, which lets a pin of the office cover a connection
  // from home. The fourth value is what the log shows as the endpoint.
  HostKeyCheck::Target through(const HostPath& path) const {
    return {path.address(), path.port(), {kOffice, kHome}, "root@" + path.key(), QStringLiteral("host-1")};
  }

  bool verify(const HostPath& path, const QString& type, const QString& fingerprint, bool interactive) {
    return runTask(check.verify(through(path), {type, fingerprint}, interactive));
  }

  QList<KnownHostItemPtr> pins() const { return vault->allOf<KnownHostItem>(); }
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  VaultHostKeyStore hostKeys{*vault};
  HostKeyDecider decider;
  bool yes = true;
  QList<HostKeyPrompt> prompts;
  // The check gets a function that returns the current decider, not the decider itself, so
  // assigning the member later takes effect at the next question. It is declared after hostKeys
  // and decider because it refers to both.
  HostKeyCheck check{hostKeys, *log, clock, [this] { return decider; }};
};

TEST_F(HostKeyCheckTest, FirstKeyIsAskedAboutPinnedForItsPathAndThenRemembered) {
  // Moves the clock off its starting time, so the firstSeenAt comparison below shows that the pin
  // is stamped at the time of the check. A manual clock then stands still, so now() gives the same
  // value afterwards.
  clock.advance(5s);
  EXPECT_TRUE(verify(kHome, kEd25519, kKeyA, true));

  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0], (HostKeyPrompt{"nas.local", 2222, kEd25519, kKeyA, std::nullopt, std::nullopt}));
  EXPECT_TRUE(prompts[0].isNewKey());
  ASSERT_EQ(pins().size(), 1);
  const KnownHostItemPtr pin = pins()[0];
  EXPECT_EQ(pin->address(), "nas.local");
  EXPECT_EQ(pin->port(), 2222);
  EXPECT_EQ(pin->keyType(), kEd25519);
  EXPECT_EQ(pin->fingerprintSha256(), kKeyA);
  EXPECT_EQ(pin->firstSeenAt(), now());
  EXPECT_TRUE(VaultIds::isUuid(pin->id()));
  EXPECT_EQ(logged("host_key"), QStringList{"host_key_added: ssh-ed25519 " + kKeyA});
  const LogEntry entry = log->recent().first();
  EXPECT_EQ(entry.endpoint, "root@nas.local:2222");
  EXPECT_EQ(entry.hostId, "host-1");
  EXPECT_EQ(check.acceptedKey(), (PresentedHostKey{kEd25519, kKeyA}));

  // A reconnection presenting the same key does not read the pins, even when the vault is
  // locked or the user deleted the pin meanwhile.
  runTask(vault->remove(pin->id()));
  // Locking comes after the removal because the vault refuses writes while locked.
  lockVault();
  // With no pin and no user to ask, a read of the vault would end in refusal, so success here can
  // only come from the remembered key.
  EXPECT_TRUE(verify(kHome, kEd25519, kKeyA, false));
  EXPECT_FALSE(check.reason());
  EXPECT_EQ(prompts.size(), 1);
}

TEST_F(HostKeyCheckTest, RefusedNewKeysLeaveTheirReasonAndNoPin) {
  struct Case {
    const char* name;
    bool interactive;
    bool userSays;
    const char* reason;
    const char* detailEnd;
    int prompts;
  };
  const Case cases[] = {
      {"user declines", true, false, "host_key_rejected", " (rejected)", 1},
      // Automatic reconnections never ask.
      {"not interactive", false, true, "host_key_changed", " (unpinned)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new check for each case, so no accepted key or reason carries over from the case before.
    HostKeyCheck fresh(hostKeys, *log, clock, [this] { return decider; });
    prompts.clear();
    yes = c.userSays;
    EXPECT_FALSE(runTask(fresh.verify(through(kOffice), {kEd25519, kKeyA}, c.interactive)));
    // An unpinned key met without a user is reported as host_key_changed too; only the log detail,
    // (unpinned), tells it from a real change.
    EXPECT_EQ(fresh.reason(), c.reason);
    EXPECT_EQ(prompts.size(), c.prompts);
    EXPECT_TRUE(pins().isEmpty());
    EXPECT_FALSE(fresh.acceptedKey());
    // The log keeps growing over the cases and logged() is oldest first, so the last line is this
    // case's.
    EXPECT_EQ(logged("host_key").last(), "host_key_blocked: ssh-ed25519 " + kKeyA + c.detailEnd);
  }
}

// A pin of the presented key type is preferred to one of another type, even when the latter is on
// the path in use; among pins of the same type, the path's own wins. In the last case key A comes
// through home: the office pin holds A, but home's own pin holds B, so B is compared and the user
// is asked.
TEST_F(HostKeyCheckTest, APinOfAnyPathCoversTheHostAndTheMostFittingOneIsCompared) {
  struct Case {
    const char* name;
    QList<std::tuple<HostPath, QString, QString>> pinned;
    HostPath via;
    PresentedHostKey presented;
    std::optional<QString> askedWithPrevious;  // none: accepted without asking
  };
  const Case cases[] = {
      {"own pin", {{kHome, kEd25519, kKeyA}}, kHome, {kEd25519, kKeyA}, std::nullopt},
      {"pinned through the office, reached from home",
       {{kOffice, kEd25519, kKeyA}},
       kHome,
       {kEd25519, kKeyA},
       std::nullopt},
      {"own pin of another type, another path's pin of this type",
       {{kHome, kEcdsa, kKeyB}, {kOffice, kEd25519, kKeyA}},
       kHome,
       {kEd25519, kKeyA},
       std::nullopt},
      {"own pin of another type only", {{kHome, kEcdsa, kKeyB}}, kHome, {kEd25519, kKeyA}, kKeyB},
      {"another path's pin of another type", {{kOffice, kEd25519, kKeyA}}, kHome, {kEcdsa, kKeyC}, kKeyA},
      {"same type, other fingerprint on own path beats another path's match",
       {{kHome, kEd25519, kKeyB}, {kOffice, kEd25519, kKeyA}},
       kHome,
       {kEd25519, kKeyA},
       kKeyB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pins() returns a list of its own, so removing items does not disturb the loop.
    for (const KnownHostItemPtr& pin : pins()) runTask(vault->remove(pin->id()));
    for (const auto& [path, type, fingerprint] : c.pinned) pinOf(path, type, fingerprint);
    prompts.clear();
    // The user would say no, so an accepted case cannot owe its success to a prompt, and a refused
    // one leaves the pin count as it was.
    yes = false;
    HostKeyCheck fresh(hostKeys, *log, clock, [this] { return decider; });
    const bool accepted = runTask(fresh.verify(through(c.via), c.presented, true));
    EXPECT_EQ(accepted, !c.askedWithPrevious);
    EXPECT_EQ(prompts.size(), c.askedWithPrevious ? 1 : 0);
    if (c.askedWithPrevious && !prompts.isEmpty()) {
      EXPECT_EQ(prompts[0].previousFingerprint, c.askedWithPrevious);
      EXPECT_EQ(fresh.reason(), "host_key_changed");
    }
    // No second pin for the new path.
    EXPECT_EQ(pins().size(), c.pinned.size());
  }
}

// The key is replaced on the record that covered the host, although the connection came by another
// path. Keeping the id and the office address avoids a second pin that could later disagree with
// the first.
TEST_F(HostKeyCheckTest, AcceptingAChangedKeyReplacesTheCoveringPinInPlace) {
  const Timestamp firstSeen = Timestamp::fromMicros(1'650'000'000'000'000);
  const KnownHostItemPtr old = pinOf(kOffice, kEd25519, kKeyA, firstSeen);
  clock.advance(1h);

  EXPECT_TRUE(verify(kHome, kEcdsa, kKeyC, true));

  ASSERT_EQ(prompts.size(), 1);
  // The prompt names the path in use, home, but the previous key and its date come from the office
  // pin.
  EXPECT_EQ(prompts[0], (HostKeyPrompt{"nas.local", 2222, kEcdsa, kKeyC, kKeyA, firstSeen}));
  ASSERT_EQ(pins().size(), 1);
  const KnownHostItemPtr pin = pins()[0];
  // Same record, same path as before, the new key.
  EXPECT_EQ(pin->id(), old->id());
  EXPECT_EQ(pin->address(), kOffice.address());
  EXPECT_EQ(pin->port(), kOffice.port());
  EXPECT_EQ(pin->keyType(), kEcdsa);
  EXPECT_EQ(pin->fingerprintSha256(), kKeyC);
  // The date starts again with the new key; it belongs to the key, not to the record.
  EXPECT_EQ(pin->firstSeenAt(), now());
  EXPECT_EQ(logged("host_key"), QStringList{"host_key_added: " + kEcdsa + " " + kKeyC + " (replaced " + kKeyA + ")"});
}

TEST_F(HostKeyCheckTest, AChangedServerKeyIsRefusedOnReconnectionAndAskedAboutWhenTheUserRetries) {
  EXPECT_TRUE(verify(kOffice, kEd25519, kKeyA, true));
  prompts.clear();

  // The server's key changes; the session reconnects by itself.
  check.clearReason();
  // The check still remembers key A from the first call, and key B does not match it, so the
  // remembered key gives no shortcut here.
  EXPECT_FALSE(verify(kOffice, kEd25519, kKeyB, false));
  EXPECT_EQ(check.reason(), "host_key_changed");
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_EQ(logged("host_key_blocked"), QStringList{"host_key_blocked: ssh-ed25519 " + kKeyB + " (was " + kKeyA + ")"});

  // Without the remembered key (a new session), the pin refuses it the same way.
  HostKeyCheck other(hostKeys, *log, clock, [this] { return decider; });
  EXPECT_FALSE(runTask(other.verify(through(kOffice), {kEd25519, kKeyB}, false)));
  EXPECT_EQ(other.reason(), "host_key_changed");

  // The user's reconnect asks, with the pin as the previous key; declining keeps the pin.
  yes = false;
  check.clearReason();
  EXPECT_FALSE(verify(kOffice, kEd25519, kKeyB, true));
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0].previousFingerprint, kKeyA);
  EXPECT_EQ(check.reason(), "host_key_changed");
  EXPECT_EQ(pins()[0]->fingerprintSha256(), kKeyA);
  // A refusal leaves the remembered key alone, so a later reconnection with key A would still be
  // accepted.
  EXPECT_EQ(check.acceptedKey(), (PresentedHostKey{kEd25519, kKeyA}));

  yes = true;
  check.clearReason();
  EXPECT_TRUE(verify(kOffice, kEd25519, kKeyB, true));
  EXPECT_FALSE(check.reason());
  EXPECT_EQ(check.acceptedKey(), (PresentedHostKey{kEd25519, kKeyB}));
  EXPECT_EQ(pins()[0]->fingerprintSha256(), kKeyB);
}

TEST_F(HostKeyCheckTest, ALockedVaultRefusesWithVaultLockedAndAFailedPinWriteIsThrown) {
  // The pins cannot be read, so the check refuses before it asks or logs.
  lockVault();
  EXPECT_FALSE(verify(kOffice, kEd25519, kKeyA, true));
  EXPECT_EQ(check.reason(), "vault_locked");
  EXPECT_TRUE(prompts.isEmpty());
  EXPECT_TRUE(logged("host_key").isEmpty());

  // The vault locks while the user looks at the prompt: the pin cannot be written.
  unlockVault();
  // The lock now falls between reading the pins, which succeeds, and writing the new one, which
  // fails.
  decider = [this](HostKeyPrompt) { return lockThenAccept(vault.get()); };
  check.clearReason();
  try {
    verify(kOffice, kEd25519, kKeyA, true);
    // Reached only if verify returns normally; without it a missing exception would pass
    // unnoticed.
    ADD_FAILURE() << "no VaultException";
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "locked");
  }
  // The key is remembered and logged only once its pin is stored, so a failed write leaves neither
  // behind.
  EXPECT_FALSE(check.acceptedKey());
  EXPECT_TRUE(logged("host_key").isEmpty());
}

TEST_F(HostKeyCheckTest, TheDeciderInPlaceWhenAskingAnswers) {
  // This decider refuses without recording the prompt, so the count of 1 at the end is the second
  // question alone.
  decider = refusingHostKeyDecider();
  EXPECT_FALSE(verify(kOffice, kEd25519, kKeyA, true));
  EXPECT_EQ(check.reason(), "host_key_rejected");

  // Installed after the check was made: the next question goes to it.
  decider = [this](HostKeyPrompt prompt) {
    prompts.append(prompt);
    return hostKeyAnswer(true);
  };
  check.clearReason();
  EXPECT_TRUE(verify(kOffice, kEd25519, kKeyA, true));
  EXPECT_EQ(prompts.size(), 1);
}

TEST_F(HostKeyCheckTest, OneShotConnectionsAcceptOnlyAKeyPinnedForOneOfTheHostsPaths) {
  pinOf(kOffice, kEd25519, kKeyA);
  // Same address as the office but port 2200, so key B has a pin that matches neither of the paths
  // below.
  pinOf(HostPath({}, QStringLiteral("203.0.113.7"), 2200), kEd25519, kKeyB);
  const QList<HostPath> paths{kHome, kOffice};
  struct Case {
    PresentedHostKey key;
    QList<HostPath> paths;
    bool accepted;
  };
  const Case cases[] = {
      {{kEd25519, kKeyA}, paths, true}, {{kEd25519, kKeyB}, paths, false},  // pinned only for another port
      {{kEcdsa, kKeyA}, paths, false},  {{kEd25519, kKeyC}, paths, false}, {{kEd25519, kKeyA}, {kHome}, false},
  };
  for (const Case& c : cases) {
    // Type, fingerprint, address and port must all agree, and nobody is asked. Key A's fingerprint
    // under the ECDSA type fails, and so does key A when home is the single path, since its pin is
    // the office's.
    EXPECT_EQ(HostKeyCheck::pinnedMatches(hostKeys, c.paths, c.key), c.accepted) << c.key.fingerprint.toStdString();
  }
  lockVault();
  // Here a locked vault gives false, whereas the store's own pinned() throws.
  EXPECT_FALSE(HostKeyCheck::pinnedMatches(hostKeys, paths, {kEd25519, kKeyA}));
}

TEST_F(HostKeyCheckTest, StoreReadsThePinOfAnExactAddressAndPortAndRefusesWhileLocked) {
  const KnownHostItemPtr first = pinOf(kOffice, kEd25519, kKeyA);
  // A second pin for the same address and port; the lookup returns the one stored first.
  pinOf(kOffice, kEd25519, kKeyB);
  EXPECT_EQ(hostKeys.pinned("203.0.113.7", 22)->id(), first->id());
  EXPECT_EQ(hostKeys.pinned("203.0.113.7", 2222), nullptr);
  EXPECT_EQ(hostKeys.pinned("203.0.113.70", 22), nullptr);
  lockVault();
  // A null result means no pin; a locked vault must not look the same, so it throws.
  EXPECT_THROW(hostKeys.pinned("203.0.113.7", 22), VaultException);
}

}  // namespace
}  // namespace test
}  // namespace quorindal
