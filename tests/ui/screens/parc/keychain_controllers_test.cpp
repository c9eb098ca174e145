// The keychain's controllers over a real vault: the lists and their usage counts, the identity
// editor's saves, the key sheets' runs and the installation sheet's choice of session.
#include "l10n/app_localizations.h"
#include "support/ssh_key_tools.h"
#include "ui/app/fake_terminal_session.h"
#include "ui/screens/parc/keychain/generate_key_controller.h"
#include "ui/screens/parc/keychain/identity_editor_controller.h"
#include "ui/screens/parc/keychain/import_key_controller.h"
#include "ui/screens/parc/keychain/install_key_controller.h"
#include "ui/screens/parc/keychain/keychain_controller.h"
#include "ui/screens/parc/keychain/keychain_model.h"
#include "ui/screens/vault/vault_fixture.h"
#include "vault/vault_items.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Exercises the keychain's logic without a window: controllers are built directly, their tasks are
// driven to the end with runTask, and the assertions read the controller's state and the vault
// behind it. Tests share no state, as each builds the fixtures it needs. Records stores the keys,
// identities and hosts a test refers to, EditorFixture hands the identity editor its save and
// remove actions, and InstallFixture supplies a session list and an installer that notes its
// calls. Where a test starts a second task before waiting for the first, that overlap is what it
// checks.
struct Records {
  explicit Records(LocalVault& vault) : vault(vault) {}

  // The label is worked into the public key and the fingerprint, so "deploy" gets
  // "SHA256:deployfingerprint0123456789". The record is returned only after the upsert has
  // finished, so its id can go straight into an identity or a host.
  SshKeyItemPtr key(const QString& label, std::optional<QString> comment = std::nullopt) {
    auto key = std::make_shared<const SshKeyItem>(
        vault.newId(), Timestamp::epoch(),
        SshKeyItem::Fields{.label = label,
                           .publicKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIB " + label,
                           .fingerprintSha256 = "SHA256:" + label + "fingerprint0123456789",
                           .comment = std::move(comment)});
    runTask(vault.upsert(key));
    return key;
  }
  IdentityItemPtr identity(const QString& label, std::optional<QString> keyId = std::nullopt) {
    auto identity = std::make_shared<const IdentityItem>(
        vault.newId(), Timestamp::epoch(),
        IdentityItem::Fields{.label = label, .username = label + "-user", .sshKeyId = std::move(keyId)});
    runTask(vault.upsert(identity));
    return identity;
  }
  // keyId has no default, so each caller states whether the host names a key itself; the identity
  // is left empty unless given.
  HostItemPtr host(const QString& label, std::optional<QString> keyId, std::optional<QString> identityId = {}) {
    auto host = std::make_shared<const HostItem>(vault.newId(), Timestamp::epoch(),
                                                 HostItem::Fields{.label = label,
                                                                  .address = label + ".example",
                                                                  .identityId = std::move(identityId),
                                                                  .sshKeyId = std::move(keyId)});
    runTask(vault.upsert(host));
    return host;
  }

  // Held by reference, so the fixture that owns the vault must be declared before this object and
  // outlive it.
  LocalVault& vault;
};

// Keeps the order of the list, so comparing the result checks the order as well as the content.
QStringList labelsOf(const QList<SshKeyItemPtr>& keys) {
  QStringList labels;
  for (const auto& key : keys) labels << key->label();
  return labels;
}

TEST(KeychainModel, AKeyCountsTheHostsAndIdentitiesNamingItButNotHostsReachingItThroughAnIdentity) {
  VaultFixture vaults;
  vaults.create();
  Records make(*vaults.vault);
  const SshKeyItemPtr key = make.key("deploy");
  const IdentityItemPtr ops = make.identity("ops", key->id());
  make.host("web", key->id());
  make.host("db", std::nullopt, ops->id());  // through the identity only
  make.host("cache", key->id());
  make.identity("other");

  const KeyUsage usage = keyUsageOf(key->id(), vaults.vault->allOf<HostItem>(), vaults.vault->allOf<IdentityItem>());
  EXPECT_EQ(usage.hostLabels, QStringList({"web", "cache"}));
  EXPECT_EQ(usage.identityLabels, QStringList({"ops"}));
  // Two hosts and one identity make 3. The host db names only ops, so it is missing here and is
  // counted for that identity below instead.
  EXPECT_EQ(usage.count(), 3);
  EXPECT_EQ(hostsUsingIdentity(ops->id(), vaults.vault->allOf<HostItem>()), 1);
}

TEST(KeychainModel, SubtitleCutsTheFingerprintAtTwentyCharacters) {
  const auto key = [](SshKeyAlgorithm algorithm, const QString& fingerprint) {
    return SshKeyItem("k", Timestamp::epoch(),
                      SshKeyItem::Fields{.algorithm = algorithm, .fingerprintSha256 = fingerprint});
  };
  // The prefix "SHA256:" takes 7 of the 20 characters, which leaves 13 letters, a to m. No
  // ellipsis marks the cut.
  EXPECT_EQ(keySubtitle(key(SshKeyAlgorithm::ed25519, "SHA256:abcdefghijklmnopqrstuvwxyz")),
            "ed25519 · SHA256:abcdefghijklm");
  EXPECT_EQ(keySubtitle(key(SshKeyAlgorithm::rsa, "SHA256:short")), "RSA · SHA256:short");
  // An empty fingerprint still leaves the separator and its trailing space in the subtitle.
  EXPECT_EQ(keySubtitle(key(SshKeyAlgorithm::ecdsa, "")), "ECDSA · ");
}

TEST(KeychainController, SearchFiltersInVaultOrderWhileTheCountsStayWhole) {
  VaultFixture vaults;
  vaults.create();
  Records make(*vaults.vault);
  make.key("web deploy");
  make.key("backup", "laptop@home");
  make.key("deploy old");
  KeychainController keychain(*vaults.vault);

  // Spaces alone count as no search, and the spaces around "deploy" below are dropped before
  // matching. If they were kept, neither label would match: "web deploy" has nothing after the
  // word and "deploy old" nothing before it.
  keychain.setSearch("   ");
  EXPECT_EQ(labelsOf(keychain.shownKeys()), QStringList({"web deploy", "backup", "deploy old"}));
  keychain.setSearch(" deploy ");
  EXPECT_EQ(labelsOf(keychain.shownKeys()), QStringList({"web deploy", "deploy old"}));
  keychain.setSearch("laptop");  // the comment is searched too
  EXPECT_EQ(labelsOf(keychain.shownKeys()), QStringList({"backup"}));
  keychain.setSearch("zzz");
  EXPECT_TRUE(keychain.shownKeys().isEmpty());
  // keys() ignores the search and still holds all three records while shownKeys() is empty.
  EXPECT_EQ(keychain.keys().size(), 3);
}

TEST(KeychainController, OneSelectedShownRowOpensSwitchingListsEmptiesTheSelection) {
  VaultFixture vaults;
  vaults.create();
  Records make(*vaults.vault);
  const SshKeyItemPtr a = make.key("a");
  const SshKeyItemPtr b = make.key("b");
  const IdentityItemPtr ops = make.identity("ops");
  KeychainController keychain(*vaults.vault);

  // select() stores the whole selection but returns an item to open only when exactly one id is
  // selected and its row is shown.
  VaultItemPtr opened = keychain.select({a->id()});
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->id(), a->id());
  // Two ids open nothing, yet both stay selected, as the next line checks.
  EXPECT_EQ(keychain.select({a->id(), b->id()}), nullptr);
  EXPECT_EQ(keychain.current().selected.size(), 2);

  keychain.setSearch("b");
  EXPECT_EQ(keychain.select({a->id()}), nullptr);  // not among the rows shown

  keychain.showSub(KeychainSub::identities);
  EXPECT_TRUE(keychain.current().selected.isEmpty());
  EXPECT_EQ(keychain.current().search, "b");  // the search stays
  // The search for "b" carried over to the identities and would hide "ops", so it is cleared
  // before that row is selected.
  keychain.setSearch("");
  opened = keychain.select({ops->id()});
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->id(), ops->id());
}

TEST(KeychainController, RemovingDropsTheIdFromTheSelectionAndALockedVaultLeavesBoth) {
  VaultFixture vaults;
  vaults.create();
  Records make(*vaults.vault);
  const SshKeyItemPtr key = make.key("a");
  const HostItemPtr host = make.host("web", key->id());
  KeychainController keychain(*vaults.vault);
  keychain.selectOnly(key->id());

  runTask(vaults.vault->lock());
  // The removal fails with the vault's code, and the selection must survive it, so the id may be
  // dropped only once the vault has removed the record.
  EXPECT_EQ(vaultCodeOf(keychain.remove(key->id())), "locked");
  EXPECT_EQ(keychain.current().selected, QSet<QString>({key->id()}));

  runTask(vaults.vault->unlock(kMasterPassword));
  runTask(keychain.remove(key->id()));
  EXPECT_TRUE(keychain.current().selected.isEmpty());
  EXPECT_TRUE(keychain.keys().isEmpty());
  // The host still names the key it used.
  EXPECT_EQ(vaults.vault->byId<HostItem>(host->id())->sshKeyId(), key->id());
}

// ---- Identity editor

struct EditorFixture {
  EditorFixture() { vaults.create(); }
  // The count goes up before the vault is asked, so a save that fails there is counted too. The
  // lambda's coroutine reaches the fixture through its captured this, so the fixture must outlive
  // the editor and its running tasks.
  IdentityEditorController::Action save() {
    return [this](IdentityItemPtr identity) -> QCoro::Task<void> {
      ++saves;
      QCoro::Task<void> saving = vaults.vault->upsert(identity);
      co_await std::move(saving);
    };
  }
  IdentityEditorController::Action remove() {
    return [this](IdentityItemPtr identity) -> QCoro::Task<void> {
      QCoro::Task<void> removing = vaults.vault->remove(identity->id());
      co_await std::move(removing);
    };
  }
  // Reads the vault afresh on each call, so it shows what was really stored and not what the
  // editor holds.
  QList<IdentityItemPtr> stored() const { return vaults.vault->allOf<IdentityItem>(); }

  VaultFixture vaults;
  int saves = 0;
};

TEST(IdentityEditorController, BlankNameAndUserAreBothRequiredAndNothingIsSaved) {
  EditorFixture f;
  // A null identity makes the editor start a new record; passing an existing one, as a later test
  // does, edits that record.
  IdentityEditorController editor(nullptr, *f.vaults.vault, f.save(), f.remove());
  EXPECT_TRUE(editor.canSave());  // a new identity can be saved before any edit
  editor.setLabel("   ");
  editor.setUsername("\t ");
  // A refused save returns false instead of throwing, and it marks both fields in one go, not just
  // the first blank one.
  EXPECT_FALSE(runTask(editor.save()));
  EXPECT_TRUE(editor.current().labelRequired);
  EXPECT_TRUE(editor.current().userRequired);
  EXPECT_TRUE(editor.current().dirty);
  EXPECT_EQ(f.saves, 0);

  editor.setLabel("ops");
  EXPECT_TRUE(editor.current().labelRequired);  // typing does not clear the errors
  // The errors are worked out again at each attempt to save: the label now passes and its error
  // goes, while the blank user name still stops the save.
  EXPECT_FALSE(runTask(editor.save()));
  EXPECT_FALSE(editor.current().labelRequired);
  EXPECT_TRUE(editor.current().userRequired);
}

TEST(IdentityEditorController, ANewIdentityKeepsItsStoredRecordSoASecondSaveReplacesIt) {
  EditorFixture f;
  IdentityEditorController editor(nullptr, *f.vaults.vault, f.save(), f.remove());
  editor.setLabel(" ops ");
  editor.setUsername(" deploy ");
  ASSERT_TRUE(runTask(editor.save()));
  ASSERT_EQ(f.stored().size(), 1);
  EXPECT_EQ(f.stored().first()->label(), "ops");
  EXPECT_EQ(f.stored().first()->username(), "deploy");
  EXPECT_FALSE(editor.isNew());
  // The editor has taken over the record it stored. The next save reuses this id and replaces the
  // record; with a fresh id the vault would hold two identities after the rename.
  EXPECT_EQ(editor.current().identity->id(), f.stored().first()->id());
  EXPECT_FALSE(editor.current().dirty);
  // With the record stored and nothing edited since, there is nothing to save, unlike an untouched
  // new identity, which can be saved.
  EXPECT_FALSE(editor.canSave());

  editor.setLabel("ops renamed");
  ASSERT_TRUE(runTask(editor.save()));
  ASSERT_EQ(f.stored().size(), 1);
  EXPECT_EQ(f.stored().first()->label(), "ops renamed");
}

TEST(IdentityEditorController, TwoQuickSavesOfANewIdentityStoreOneRecord) {
  EditorFixture f;
  IdentityEditorController editor(nullptr, *f.vaults.vault, f.save(), f.remove());
  editor.setLabel("ops");
  editor.setUsername("deploy");
  // QCoro tasks start running when they are called, not when they are awaited, so the second save
  // begins before the first is waited for. Both reach the save action, so one stored record shows
  // that they used the same id.
  QCoro::Task<bool> first = editor.save();
  QCoro::Task<bool> second = editor.save();
  runTask(std::move(first));
  runTask(std::move(second));
  EXPECT_EQ(f.saves, 2);
  EXPECT_EQ(f.stored().size(), 1);
}

TEST(IdentityEditorController, PasswordIsStoredAsTypedAndAKeyChoiceIsKeptEvenWhenTheKeyIsGone) {
  EditorFixture f;
  Records make(*f.vaults.vault);
  const SshKeyItemPtr key = make.key("deploy");
  auto original = std::make_shared<const IdentityItem>(
      f.vaults.vault->newId(), Timestamp::epoch(),
      IdentityItem::Fields{.label = "ops", .username = "root", .password = "secret", .sshKeyId = key->id()});
  runTask(f.vaults.vault->upsert(original));
  // The key goes after the identity that names it was stored, which leaves the identity with an id
  // that no longer leads to a key. The editor must carry that id through a save that changes only
  // the password.
  runTask(f.vaults.vault->remove(key->id()));

  IdentityEditorController editor(original, *f.vaults.vault, f.save(), f.remove());
  EXPECT_EQ(editor.password(), "secret");
  editor.setPassword("  spaced  ");
  ASSERT_TRUE(runTask(editor.save()));
  IdentityItemPtr stored = f.vaults.vault->byId<IdentityItem>(original->id());
  // Unlike the label and the user name, the password is not trimmed, since spaces can be part of
  // it.
  EXPECT_EQ(stored->password(), "  spaced  ");
  EXPECT_EQ(stored->sshKeyId(), key->id());

  // Emptying the field stores no password at all, not an empty string, and choosing no key
  // likewise clears the id.
  editor.setPassword("");
  editor.chooseKey(std::nullopt);
  ASSERT_TRUE(runTask(editor.save()));
  stored = f.vaults.vault->byId<IdentityItem>(original->id());
  EXPECT_EQ(stored->password(), std::nullopt);
  EXPECT_EQ(stored->sshKeyId(), std::nullopt);
  EXPECT_EQ(f.stored().size(), 1);
}

TEST(IdentityEditorController, AFailedSaveLeavesTheFormDirtyAndNew) {
  EditorFixture f;
  IdentityEditorController editor(nullptr, *f.vaults.vault, f.save(), f.remove());
  editor.setLabel("ops");
  editor.setUsername("root");
  runTask(f.vaults.vault->lock());
  // A vault failure comes out of save() as an exception, unlike the false returned for blank
  // fields. The editor must not take over the record in this case, or it would treat an identity
  // that was never stored as an existing one.
  EXPECT_EQ(vaultCodeOf(editor.save()), "locked");
  EXPECT_TRUE(editor.current().dirty);
  EXPECT_TRUE(editor.isNew());
}

// ---- Key sheets

TEST(GenerateKeyController, GeneratesAnEd25519KeyWithItsFingerprintAndRefusesABlankName) {
  VaultFixture vaults;
  vaults.create();
  GenerateKeyController sheet(*vaults.vault);
  EXPECT_EQ(runTask(sheet.run("   ")), nullptr);
  // A refusal for a blank field leaves a default KeySheetError, while failures from further on
  // carry Kind::vault and a text.
  EXPECT_EQ(sheet.current().error, KeySheetError{});
  EXPECT_TRUE(vaults.vault->allOf<SshKeyItem>().isEmpty());

  const SshKeyItemPtr key = runTask(sheet.run("  laptop  "));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->label(), "laptop");
  EXPECT_EQ(key->algorithm(), SshKeyAlgorithm::ed25519);
  EXPECT_TRUE(key->fingerprintSha256().startsWith("SHA256:")) << key->fingerprintSha256().toStdString();
  EXPECT_EQ(key->createdOnDevice(), "test-pc");
  EXPECT_EQ(vaults.vault->allOf<SshKeyItem>().size(), 1);
}

TEST(GenerateKeyController, FailuresShowTheirTextFormAndStoreNothing) {
  // One way to fail per row, with the exact text the sheet must show. The ecdsa row fails with the
  // vault open, and the ed25519 row fails only because the vault is locked.
  struct Case {
    const char* name;
    SshKeyAlgorithm algorithm;
    bool locked;
    QString text;
  };
  const Case cases[] = {
      {"ecdsa", SshKeyAlgorithm::ecdsa, false, "Unsupported operation: ecdsa generation is not offered in v1"},
      {"locked", SshKeyAlgorithm::ed25519, true, "VaultException(locked)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VaultFixture vaults;
    vaults.create();
    if (c.locked) runTask(vaults.vault->lock());
    GenerateKeyController sheet(*vaults.vault);
    sheet.setAlgorithm(c.algorithm);
    // run() turns the failure into a null key and an error in its state, so nothing is thrown to
    // the caller, and busy must fall again.
    EXPECT_EQ(runTask(sheet.run("k")), nullptr);
    EXPECT_FALSE(sheet.current().busy);
    EXPECT_EQ(sheet.current().error, (KeySheetError{KeySheetError::Kind::vault, c.text}));
    if (!c.locked) {
      EXPECT_TRUE(vaults.vault->allOf<SshKeyItem>().isEmpty());
    }
  }
}

TEST(GenerateKeyController, RsaRunsOffTheUiThreadWhileBusyAndASecondRunMeanwhileStoresNothing) {
  VaultFixture vaults;
  vaults.create();
  GenerateKeyController sheet(*vaults.vault);
  sheet.setAlgorithm(SshKeyAlgorithm::rsa);
  // The task runs up to its first suspension inside this call, so busy can be checked on the next
  // line before the event loop has turned.
  QCoro::Task<SshKeyItemPtr> first = sheet.run("big");
  EXPECT_TRUE(sheet.current().busy);
  EXPECT_EQ(runTask(sheet.run("big again")), nullptr);  // Enter pressed twice

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  // The timer fires only when this thread's event loop turns. Making the key on this thread would
  // block the loop, and ticks would stay at 0 meanwhile.
  ticker.start(5);
  // The time needed to find RSA primes varies from run to run, hence the generous limit of 60
  // seconds.
  const SshKeyItemPtr key = runTask(std::move(first), std::chrono::seconds(60));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->algorithm(), SshKeyAlgorithm::rsa);
  EXPECT_EQ(vaults.vault->allOf<SshKeyItem>().size(), 1);
  // The event loop kept turning while the key was made.
  EXPECT_GT(ticks, 0);
}

TEST(ImportKeyController, KeyNameFromTheFileDropsOnlyAKnownFinalExtension) {
  // At most one extension goes: "work.key.txt" loses ".txt" and keeps ".key". An upper-case ".PEM"
  // is dropped as well, ".pub" is not among the known ones, and "key" has no dot and stays whole.
  const std::pair<QString, QString> cases[] = {
      {"id_ed25519.PEM", "id_ed25519"}, {"work.key.txt", "work.key"}, {"id_rsa", "id_rsa"},
      {"putty.ppk", "putty"},           {"notes.pub", "notes.pub"},   {"key", "key"},
  };
  for (const auto& [file, name] : cases) EXPECT_EQ(keyNameFromFileName(file), name) << file.toStdString();
}

// Wraps a plain function as a file picker and ignores both arguments of the call. The function
// runs inside the coroutine, so an exception it throws reaches whoever awaits the pick.
FilePicker pickerOf(std::function<std::optional<PickedTextFile>()> answer) {
  return [answer](QStringList, qint64) -> QCoro::Task<std::optional<PickedTextFile>> { co_return answer(); };
}

TEST(ImportKeyController, PickingFillsTheFieldAndNamesTheFileAndAnUnreadableFileSaysSo) {
  VaultFixture vaults;
  vaults.create();
  int turn = 0;
  // Three picks get three answers in turn: a file, an exception and a cancelled dialog.
  ImportKeyController sheet(*vaults.vault, pickerOf([&]() -> std::optional<PickedTextFile> {
    switch (turn++) {
      case 0:
        // The byte 0xff cannot occur in valid UTF-8, so decoding has to substitute a character for
        // it.
        return PickedTextFile{"id_ed25519.PEM", QByteArray("-----BEGIN\xff\n")};
      case 1:
        throw PickedFileException("too large");
      default:
        return std::nullopt;
    }
  }));
  const auto picked = runTask(sheet.pickFile());
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->name, "id_ed25519");
  EXPECT_EQ(picked->text, QString("-----BEGIN") + QChar(0xFFFD) + "\n");  // malformed bytes replaced
  EXPECT_EQ(sheet.current().fileName, "id_ed25519.PEM");

  EXPECT_FALSE(runTask(sheet.pickFile()));
  EXPECT_EQ(sheet.current().error, (KeySheetError{KeySheetError::Kind::unreadableFile, {}}));
  // A failed pick sets the error but keeps the name of the file read before it.
  EXPECT_EQ(sheet.current().fileName, "id_ed25519.PEM");

  EXPECT_FALSE(runTask(sheet.pickFile()));  // cancelled: nothing changes
  EXPECT_EQ(sheet.current().error, (KeySheetError{KeySheetError::Kind::unreadableFile, {}}));
}

TEST(ImportKeyController, AnEncryptedKeyNeedsItsPassphraseAndKeepsIt) {
  VaultFixture vaults;
  vaults.create();
  QTemporaryDir dir;
  // The options are those of ssh-keygen, where -a sets the rounds of key derivation for the
  // passphrase; 2 makes each attempt to unlock the key cheap.
  const KeygenKey locked = makeKeygenKey(dir, "locked", {"-t", "ed25519", "-a", "2"}, "me@laptop", "open sesame");
  const KeygenKey plain = makeKeygenKey(dir, "plain", {"-t", "ed25519"}, "me@desk");
  ImportKeyController sheet(*vaults.vault, pickerOf([] { return std::nullopt; }));

  EXPECT_EQ(runTask(sheet.run("  ", plain.privateText, "")), nullptr);
  EXPECT_EQ(sheet.current().error, KeySheetError{});
  // Key text made only of white space is refused like a blank name, before any attempt to parse it
  // as a key.
  EXPECT_EQ(runTask(sheet.run("k", " \n ", "")), nullptr);
  EXPECT_EQ(sheet.current().error, KeySheetError{});

  // An empty passphrase and a wrong one give different codes, so the sheet can tell asking for a
  // passphrase from rejecting one. Neither attempt stores anything, and the same controller then
  // goes on to succeed.
  EXPECT_EQ(runTask(sheet.run("laptop", locked.privateText, "")), nullptr);
  EXPECT_EQ(sheet.current().error, (KeySheetError{KeySheetError::Kind::vault, "passphrase_required"}));
  EXPECT_FALSE(sheet.current().busy);
  EXPECT_EQ(runTask(sheet.run("laptop", locked.privateText, "wrong")), nullptr);
  EXPECT_EQ(sheet.current().error, (KeySheetError{KeySheetError::Kind::vault, "wrong_passphrase"}));
  EXPECT_TRUE(vaults.vault->allOf<SshKeyItem>().isEmpty());

  const SshKeyItemPtr key = runTask(sheet.run(" laptop ", locked.privateText, "open sesame"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->label(), "laptop");
  EXPECT_EQ(key->passphrase(), "open sesame");
  // The fingerprint found on import must equal the one that came with the generated key.
  EXPECT_EQ(key->fingerprintSha256(), locked.fingerprint);

  ImportKeyController again(*vaults.vault, pickerOf([] { return std::nullopt; }));
  const SshKeyItemPtr unprotected = runTask(again.run("desk", plain.privateText, "needless"));
  ASSERT_NE(unprotected, nullptr);
  // The passphrase given for an unencrypted key does not stop the import, but it is dropped
  // instead of being stored with the key.
  EXPECT_EQ(unprotected->passphrase(), std::nullopt);
}

// ---- Installation sheet

// A session of the engine's kind: it can run the install script beside its shell.
class RunnerSession : public FakeTerminalSession, public RemoteCommandRunner {
 public:
  using FakeTerminalSession::FakeTerminalSession;
  // Follows the link state, so setState() is enough to make the session connected or not.
  bool isConnected() const override { return link().state == LinkState::connected; }
  QCoro::Task<SshExecResult> exec(QString, std::optional<QString>, std::chrono::milliseconds) override {
    co_return SshExecResult{};
  }
  // Text is gathered instead of sent, so a test can check exactly what was typed, or that nothing
  // was.
  void sendText(const QString& text) override { typed += text; }
  QString typed;
};

// Notes the key line and the session of each call and returns whatever answer the test has set,
// without running anything on the session.
class RecordingInstaller : public KeyInstaller {
 public:
  QCoro::Task<KeyInstallResult> install(const SshKeyItem& key, RemoteCommandRunner& session) override {
    lines << key.publicKey();
    runners << &session;
    co_return answer;
  }
  KeyInstallResult answer{KeyInstallOutcome::installed, std::nullopt};
  QStringList lines;
  QList<RemoteCommandRunner*> runners;
};

struct InstallFixture {
  std::shared_ptr<RunnerSession> add(const QString& id, const QString& title, LinkState state) {
    auto session = std::make_shared<RunnerSession>(id, std::nullopt, title);
    // The state is set before the session joins the list, so listeners to the list never see it in
    // its starting state. The list itself is copied, extended and set again, which lets the
    // notifier announce the change.
    session->setState(state);
    SessionList list = sessions->value();
    list.append(session);
    sessions->set(list);
    return session;
  }
  // The apostrophe in the public key is deliberate: it makes the typed command's shell quoting
  // matter.
  SshKeyItemPtr key = std::make_shared<const SshKeyItem>(
      "k1", Timestamp::epoch(), SshKeyItem::Fields{.label = "deploy", .publicKey = "ssh-ed25519 AAAA it's me"});
  std::shared_ptr<Notifier<SessionList>> sessions = std::make_shared<Notifier<SessionList>>();
  std::shared_ptr<RecordingInstaller> installer = std::make_shared<RecordingInstaller>();
  AppLocalizationsEn en;
};

TEST(InstallKeyController, TheSessionUsedFollowsTheChoiceAndFallsBackToTheFirstConnected) {
  InstallFixture f;
  f.add("s0", "connecting", LinkState::connecting);
  auto web = f.add("s1", "web", LinkState::connected);
  auto db = f.add("s2", "db", LinkState::connected);
  InstallKeyController sheet(f.key, f.sessions, f.installer);
  int changes = 0;
  QObject::connect(&sheet, &InstallKeyController::candidatesChanged, [&] { ++changes; });

  // Three sessions are open but only the two connected ones are candidates. With no choice made,
  // the first of them in list order is used, so web and not s0.
  EXPECT_EQ(sheet.candidates().size(), 2);
  EXPECT_EQ(sheet.sessionUsed(), web);
  sheet.choose("s2");
  EXPECT_EQ(sheet.sessionUsed(), db);
  // Only the session's own state changes here, not the list, so the controller has to watch each
  // session to announce new candidates.
  db->setState(LinkState::reconnecting);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(sheet.sessionUsed(), web);
  web->setState(LinkState::offline);
  EXPECT_EQ(sheet.sessionUsed(), nullptr);
  db->setState(LinkState::connected);
  EXPECT_EQ(sheet.sessionUsed(), db);  // the choice holds again once it is back
}

TEST(InstallKeyController, ResultLinesNameTheSessionAndAFailureOffersItsCause) {
  struct Case {
    const char* name;
    KeyInstallResult answer;
    QString line;
    bool success;
  };
  // A key that was already present counts as success, and a failure without a message is worded as
  // "unknown cause".
  const Case cases[] = {
      {"installed", {KeyInstallOutcome::installed, std::nullopt}, "Public key installed on web", true},
      {"present",
       {KeyInstallOutcome::alreadyPresent, std::nullopt},
       "Key already present on web, nothing changed.",
       true},
      {"timeout", {KeyInstallOutcome::failed, "timeout"}, "Installation refused by web: timeout", false},
      {"no message", {KeyInstallOutcome::failed, std::nullopt}, "Installation refused by web: unknown cause", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFixture f;
    auto web = f.add("s1", "web", LinkState::connected);
    f.installer->answer = c.answer;
    InstallKeyController sheet(f.key, f.sessions, f.installer);
    runTask(sheet.run(sheet.sessionUsed()));
    // One run reaches the installer exactly once, with the chosen session seen through its
    // RemoteCommandRunner side.
    EXPECT_EQ(f.installer->runners, QList<RemoteCommandRunner*>({web.get()}));
    EXPECT_EQ(installResultText(f.en, sheet.current()), c.line);
    EXPECT_EQ(sheet.isSuccess(), c.success);
    EXPECT_TRUE(web->typed.isEmpty());  // nothing typed into the terminal
    // Choosing clears the last result even when the same session is chosen again, so an old line
    // is not read as the outcome of a new run.
    sheet.choose("s1");
    EXPECT_FALSE(sheet.current().result);
  }
}

TEST(InstallKeyController, ASessionOutsideTheEngineIsRefusedWithoutTypingAnything) {
  InstallFixture f;
  // This session is connected, so it can be chosen, but it is no RemoteCommandRunner. With an
  // installer present, run() refuses it and does not fall back to typing.
  auto local = std::make_shared<FakeTerminalSession>("t1", std::nullopt, "This device");
  local->setState(LinkState::connected);
  f.sessions->set({local});
  InstallKeyController sheet(f.key, f.sessions, f.installer);
  runTask(sheet.run(sheet.sessionUsed()));
  EXPECT_TRUE(f.installer->lines.isEmpty());
  EXPECT_EQ(installResultText(f.en, sheet.current()), "Installation refused by This device: not an engine session");
}

TEST(InstallKeyController, WithoutAnInstallerTheKeyIsTypedInASubshellAndReportedUnverified) {
  InstallFixture f;
  auto web = f.add("s1", "web", LinkState::connected);
  // A null installer is what switches run() to typing the command into the terminal.
  InstallKeyController sheet(f.key, f.sessions, nullptr);
  runTask(sheet.run(sheet.sessionUsed()));
  // Inside single quotes an apostrophe has to be written as '\'', which closes the quotes, adds an
  // escaped apostrophe and opens them again. grep -qxF compares whole lines as plain text, and
  // echo appends the key when no line matches. The final newline acts as Enter.
  EXPECT_EQ(web->typed,
            "(umask 077; mkdir -p ~/.ssh && chmod 700 ~/.ssh && touch ~/.ssh/authorized_keys && chmod 600 "
            "~/.ssh/authorized_keys && grep -qxF 'ssh-ed25519 AAAA it'\\''s me' ~/.ssh/authorized_keys || echo "
            "'ssh-ed25519 AAAA it'\\''s me' >> ~/.ssh/authorized_keys)\n");
  // Typing gives back no result that could be checked, so the outcome is reported as sent, not as
  // installed.
  EXPECT_TRUE(sheet.current().unverified);
  EXPECT_EQ(installResultText(f.en, sheet.current()), "Public key sent to web through its terminal, not verified.");
}

TEST(InstallKeyController, TheFallbackCommandAppendsTheLineOnceInAShell) {
  QTemporaryDir home;
  const QString line = "ssh-ed25519 AAAA o'brien@x";
  for (int run = 0; run < 2; ++run) {
    // HOME points at the temporary directory, so each ~ in the command expands there. The command
    // is trimmed because its closing newline, followed directly by a semicolon, would be a syntax
    // error in sh.
    const ToolRun ran = runTool(
        "sh", {"-c", "HOME='" + home.path() + "'; umask 022; " + installByTypingCommand(line).trimmed() + "; umask"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out.trimmed(), "0022");  // the umask stayed in the subshell
  }
  // Comparing the whole file shows both that the second run added nothing and that the apostrophe
  // came through the quoting unchanged.
  EXPECT_EQ(readText(home.filePath(".ssh/authorized_keys")), line + "\n");
}

}  // namespace
}  // namespace quorindal::test
