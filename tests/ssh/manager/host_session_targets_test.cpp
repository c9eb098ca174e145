// What an SSH session to a vault host connects to and logs in with, read from a real vault.
#include "ssh/manager/host_session_targets.h"
#include "ssh/manager/session_vault_fixture.h"
#include "vault/device_presence_item.h"
#include "vault/group_item.h"
#include "vault/identity_item.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// This device's own key, as the device-key keeper hands it out.
struct OwnKey : DeviceKeyKeeper {
  // Null until a test sets it, which means a device without a key.
  SshKeyItemPtr key;
  SshKeyItemPtr current() const override { return key; }
  std::optional<QString> deviceId() const override { return std::nullopt; }
  // Creates nothing: it finishes at once with the same pointer as current(), even when that is
  // null.
  QCoro::Task<SshKeyItemPtr> ensure() override { co_return SshKeyItemPtr(key); }
};

// The helpers write items into the real vault, and specs then reads them back from there. Items
// point to each other by id, so keys and identities have to be made before the hosts that name
// them.
class HostSessionSpecsTest : public SessionVaultTest {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // The label doubles as the private key text. No login takes place in these tests, so the key
  // need not be valid, and the label is enough to tell keys apart.
  SshKeyItemPtr key(const QString& label) {
    auto item = std::make_shared<const SshKeyItem>(VaultIds::random(), now(),
                                                   SshKeyItem::Fields{.label = label, .privateKey = label});
    put(item);
    return item;
  }

  // Returns the id and not the item, because a host refers to its identity by id.
  QString identity(const QString& username, std::optional<QString> password, std::optional<QString> keyId) {
    const QString id = VaultIds::random();
    put(std::make_shared<const IdentityItem>(
        id, now(), IdentityItem::Fields{.label = "id", .username = username, .password = password, .sshKeyId = keyId}));
    return id;
  }

  // Fills in an address when the fields have none, so a row lists just the fields it is about. The
  // id can be given for a host that another item already points to.
  HostItemPtr host(HostItem::Fields fields, const QString& id = VaultIds::random()) {
    if (fields.address.isEmpty()) fields.address = "10.0.0.5";
    auto item = std::make_shared<const HostItem>(id, now(), std::move(fields));
    put(item);
    return item;
  }

  // Keeps the order of the keys, because the tests check which key comes first as well as which
  // keys are there.
  static QStringList labels(const QList<SshKeyItemPtr>& keys) {
    QStringList result;
    for (const SshKeyItemPtr& key : keys) result << key->label();
    return result;
  }

  // Declared before specs, which takes its address. A key that a test sets later is therefore seen
  // by specs without building it again.
  OwnKey ownKey;
  HostSessionSpecs specs{*vault, &ownKey};
};

TEST_F(HostSessionSpecsTest, CredentialsComeFromTheHostThenItsIdentity) {
  const SshKeyItemPtr hostKey = key("host key");
  const SshKeyItemPtr identityKey = key("identity key");
  // This key is not put in the vault, so it can reach the credentials through the keeper alone.
  ownKey.key = std::make_shared<const SshKeyItem>("own", now(), SshKeyItem::Fields{.label = "device key"});
  const QString deploy = identity("deploy", QStringLiteral("identity-pw"), identityKey->id());
  // The id is drawn before the host exists, so that the presence record can name it; one row then
  // saves its host under this id.
  const QString presenceHost = VaultIds::random();
  put(std::make_shared<const DevicePresenceItem>(VaultIds::random(), now(),
                                                 DevicePresenceItem::Fields{.hostId = presenceHost}));

  struct Case {
    const char* name;
    HostItem::Fields fields;
    std::optional<QString> password;
    QStringList keys;
    // The default is evaluated anew for each row that gives no id, so those hosts do not overwrite
    // one another.
    QString id = VaultIds::random();
  };
  // Passwords replace each other while keys add up. In the first row "host-pw" hides
  // "identity-pw", yet both keys are listed, the host's before the identity's. References to a
  // missing key or identity are dropped without an error, so one dangling id does not block the
  // login.
  const QList<Case> cases = {
      {"the host's password wins, its key comes first",
       {.identityId = deploy, .password = "host-pw", .sshKeyId = hostKey->id()},
       "host-pw",
       {"host key", "identity key"}},
      {"the identity's password when the host has none", {.identityId = deploy}, "identity-pw", {"identity key"}},
      {"a key id that names no key is dropped",
       {.identityId = deploy, .sshKeyId = VaultIds::random()},
       "identity-pw",
       {"identity key"}},
      {"an identity that is gone adds nothing",
       {.identityId = VaultIds::random(), .password = "host-pw"},
       "host-pw",
       {}},
      {"a host in my devices gets this device's key first",
       {.groupId = VaultIds::myDevicesGroup(), .sshKeyId = hostKey->id()},
       std::nullopt,
       {"device key", "host key"}},
      {"so does a host a device presence points to",
       {.sshKeyId = hostKey->id()},
       std::nullopt,
       {"device key", "host key"},
       presenceHost},
      {"an ordinary host never does", {.sshKeyId = hostKey->id()}, std::nullopt, {"host key"}},
  };
  for (const Case& c : cases) {
    const HostItemPtr saved = host(c.fields, c.id);
    // Looks the host up by id, so the answer comes from the saved vault item and not from the
    // fields in the row.
    const SshCredentials credentials = specs.credentialsOf(saved->id());
    EXPECT_EQ(credentials.password, c.password) << c.name;
    EXPECT_EQ(labels(credentials.keys), c.keys) << c.name;
  }

  // The keeper is optional. With a null one, a host in my devices gets just its own saved key,
  // with no null entry in the list.
  HostSessionSpecs withoutKeeper(*vault, nullptr);
  const HostItemPtr mine = host({.groupId = VaultIds::myDevicesGroup(), .sshKeyId = hostKey->id()});
  EXPECT_EQ(labels(withoutKeeper.credentialsOf(mine->id()).keys), QStringList{"host key"});
}

TEST_F(HostSessionSpecsTest, CredentialsOfALockedVaultOrARemovedHostAreRefusedApart) {
  // Saved while the vault is open, so that the lock is the one reason left for the second refusal.
  const HostItemPtr saved = host({.password = "pw"});
  try {
    // No host has this random id, which looks to specs the same as a host that was removed.
    specs.credentialsOf(VaultIds::random());
    // Reached when nothing was thrown; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "a removed host gave credentials";
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "host_removed");
    EXPECT_EQ(error.message(), "host removed");
  }
  // The same call now has to give another code, so that a caller can tell a vault to unlock from a
  // host that no longer exists.
  lockVault();
  try {
    specs.credentialsOf(saved->id());
    ADD_FAILURE() << "a locked vault gave credentials";
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "locked");
  }
}

TEST_F(HostSessionSpecsTest, TheLoginNameIsTheHostsElseItsIdentitys) {
  const QString named = identity("deploy", std::nullopt, std::nullopt);
  // An identity that exists but has no name, to set the empty result apart from having no identity
  // at all.
  const QString nameless = identity("", std::nullopt, std::nullopt);
  struct Case {
    const char* name;
    HostItem::Fields fields;
    std::optional<QString> username;
  };
  // An empty name on the host counts as not set and falls through to "deploy". An empty name on
  // the identity is returned as it is, and a missing value means that there was no identity to
  // ask.
  const QList<Case> cases = {
      {"the host's own", {.identityId = named, .username = "root"}, "root"},
      {"an empty host name falls back", {.identityId = named, .username = ""}, "deploy"},
      {"the identity's", {.identityId = named}, "deploy"},
      {"the identity's even when empty", {.identityId = nameless}, ""},
      {"none at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const HostItemPtr saved = host(c.fields);
    EXPECT_EQ(specs.usernameOf(*saved), c.username) << c.name;
    // usernameOf may report an empty or missing name, but specOf needs a usable one. Both of those
    // cases must end in the same exception, so a session is not started without a login name.
    if (c.username && !c.username->isEmpty()) {
      EXPECT_EQ(specs.specOf(*saved).endpoint.username, *c.username) << c.name;
    } else {
      try {
        specs.specOf(*saved);
        ADD_FAILURE() << c.name << ": a host without a login name gave a spec";
      } catch (const VaultException& error) {
        EXPECT_EQ(error.code(), "corrupted") << c.name;
        EXPECT_EQ(error.message(), "host has no username") << c.name;
      }
    }
  }
}

TEST_F(HostSessionSpecsTest, ASpecCarriesTheHostAndItsPathsOnlyWhenThereAreSeveral) {
  // The label is left empty on purpose: the spec then has to use the address as its label.
  const HostItemPtr single = host({.label = "",
                                   .address = "web.example",
                                   .port = 2222,
                                   .username = "ops",
                                   .persistence = SessionPersistence::screen,
                                   .terminalPaletteId = "nord",
                                   .startupSnippetId = "snippet-1"});
  const SessionSpec one = specs.specOf(*single);
  EXPECT_EQ(one.endpoint, (SshEndpoint{"web.example", 2222, "ops"}));
  EXPECT_EQ(one.label, "web.example");
  EXPECT_EQ(one.hostId, single->id());
  EXPECT_EQ(one.persistence, SessionPersistence::screen);
  EXPECT_EQ(one.terminalPaletteId, "nord");
  EXPECT_EQ(one.startupSnippetId, "snippet-1");
  EXPECT_TRUE(one.paths.isEmpty());
  EXPECT_EQ(one.lastPath, std::nullopt);
  // With a single way in, paths stays empty and accessPaths() builds one unlabelled path from the
  // endpoint, so callers can use accessPaths() without checking paths first.
  EXPECT_EQ(one.accessPaths(), QList<HostPath>{HostPath("", "web.example", 2222)});
  EXPECT_FALSE(one.deviceHost);

  const HostPath home("home", "nas.local", 22);
  const HostItemPtr multi = host({.label = "nas", .address = "nas.example", .paths = {home}, .username = "ops"});
  // The item in hand is const and was made before this call, yet the spec below must name home as
  // the last path.
  runTask(vault->touchHost(multi->id(), clock.now(), home));
  const SessionSpec two = specs.specOf(*multi);
  EXPECT_EQ(two.label, "nas");
  EXPECT_EQ(two.paths, multi->accessPaths());
  // One path was listed, but the host's own address counts as a path as well, which makes two.
  EXPECT_EQ(two.paths.size(), 2);
  EXPECT_EQ(two.lastPath, home);
}

TEST_F(HostSessionSpecsTest, OneShotConnectionsGoThroughTheViaPathElseTheLastElseTheFirst) {
  const HostPath office("office", "10.1.0.9", 22);
  const HostPath home("home", "nas.local", 2200);
  // Filled in by hand, since oneShotTargetOf is static and works from the spec alone, without a
  // vault.
  SessionSpec spec;
  spec.endpoint = {"nas.example", 22, "ops"};
  spec.hostId = "host-1";
  spec.paths = {HostPath("", "nas.example", 22), office, home};
  // Neither a via path nor a last path is set, so the first path is taken.
  EXPECT_EQ(HostSessionSpecs::oneShotTargetOf(spec).endpoint, (SshEndpoint{"nas.example", 22, "ops"}));
  spec.lastPath = home;
  // The path supplies address and port, here 2200 in place of 22, while the login name stays that
  // of the spec's endpoint.
  EXPECT_EQ(HostSessionSpecs::oneShotTargetOf(spec).endpoint, (SshEndpoint{"nas.local", 2200, "ops"}));
  // lastPath is still set to home, so this shows that the via path wins over it.
  spec.viaPath = office;
  const OneShotTarget target = HostSessionSpecs::oneShotTargetOf(spec);
  EXPECT_EQ(target.endpoint, (SshEndpoint{"10.1.0.9", 22, "ops"}));
  // The target carries the whole list and not just the chosen path, because a host key pinned
  // through another path of the same host is accepted too.
  EXPECT_EQ(target.accessPaths, spec.paths);
  EXPECT_EQ(target.hostId, "host-1");
}

}  // namespace
}  // namespace quorindal::test
