// The key inspector, the identity editor and the key sheets in a window, driven
// by clicks and typing over a real vault.
#include "l10n/localization_scope.h"
#include "parc_window.h"
#include "shown_texts.h"
#include "support/ssh_key_tools.h"
#include "ui/screens/parc/hosts/host_editor.h"
#include "ui/screens/parc/keychain/identity_editor.h"
#include "ui/screens/parc/keychain/install_key_sheet.h"
#include "ui/screens/parc/keychain/key_inspector.h"
#include "ui/screens/parc/keychain/key_sheets.h"
#include "ui/shell/width_class.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_select.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

struct KeychainViews : ::testing::Test {
  SshKeyItemPtr storeKey(const QString& label, std::optional<QString> passphrase = std::nullopt) {
    auto key = std::make_shared<const SshKeyItem>(
        state.vault().newId(), Timestamp::epoch(),
        SshKeyItem::Fields{.label = label,
                           .privateKey = "-----BEGIN OPENSSH PRIVATE "
                                         "KEY-----\nsecret\n-----END OPENSSH PRIVATE KEY-----",
                           .publicKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIExample " + label,
                           .fingerprintSha256 = "SHA256:Hv8bV0PtwL0e2WB1Uq6j4aKkIMtRQwDSGr4w0NNcYbA",
                           .passphrase = std::move(passphrase),
                           .comment = label + "@laptop",
                           .createdOnDevice = "test-pc"});
    runTask(state.vault().upsert(key));
    return state.vault().byId<SshKeyItem>(key->id());
  }
  QString clipboard() const { return QGuiApplication::clipboard()->text(); }
  static KeygenKey lockedKey(const QTemporaryDir& dir) {
    return makeKeygenKey(dir, "locked", {"-t", "ed25519", "-a", "2"}, "me@laptop", "open sesame");
  }
  // Opens the import sheet and offers it an encrypted key without its passphrase, which the vault
  // refuses; the sheet stays open.
  QCoro::Task<SshKeyItemPtr> importWithoutPassphrase(const QString& name, const KeygenKey& locked) {
    QCoro::Task<SshKeyItemPtr> sheet = showImportKeySheet(&window, WidthClass::wide);
    EXPECT_TRUE(waitUntil([&] { return window.find("import-name") != nullptr; }));
    window.type("import-name", name);
    window.paste("import-key", locked.privateText);
    window.click("import-run");
    EXPECT_TRUE(waitUntil([&] { return !window.errorOf("import-key").isEmpty(); }));
    return sheet;
  }
  // Switches the window's language; the open views follow it.
  void speak(const AppLocalizations& language) {
    LocalizationScope::install(&window, language);
    QCoreApplication::processEvents();
  }
  static const AppLocalizations& french() {
    static const AppLocalizationsFr catalogue;
    return catalogue;
  }
  // Every text in `texts` is among those `root` shows.
  static ::testing::AssertionResult showsAll(QWidget* root, const QStringList& texts) {
    const QStringList shown = shownTexts(root);
    for (const QString& text : texts) {
      if (!shown.contains(text)) {
        return ::testing::AssertionFailure() << text.toStdString() << " not in " << shown.join(" | ").toStdString();
      }
    }
    return ::testing::AssertionSuccess();
  }

  ParcState state;
  ParcWindow window{*state.container, {900, 760}};
};

TEST_F(KeychainViews, TheInspectorListsTheKeysUsersAndFollowsTheVault) {
  const SshKeyItemPtr key = storeKey("deploy", "open sesame");
  auto ops = std::make_shared<const IdentityItem>(
      "i1", Timestamp::epoch(), IdentityItem::Fields{.label = "ops", .username = "root", .sshKeyId = key->id()});
  runTask(state.vault().upsert(ops));
  state.addHost("h1", {.label = "web", .address = "web.example", .sshKeyId = key->id()});
  state.addHost("h2", {.label = "db", .address = "db.example", .identityId = "i1"});
  state.addHost("h3", {.label = "cache", .address = "cache.example", .sshKeyId = key->id()});
  auto* inspector = window.put(new KeyInspector(
      key, [] {}, [] { return QCoro::Task<void>(); }, window.english()));

  EXPECT_EQ(inspector->usageTitle(), "Used by 3 hosts");
  EXPECT_EQ(inspector->usageLines(), QStringList({"web", "cache", "Identities: ops"}));
  ASSERT_NE(inspector->passphraseField(), nullptr);
  EXPECT_TRUE(inspector->privateKeyField()->isActive());

  runTask(state.vault().remove("h3"));
  EXPECT_EQ(inspector->usageLines(), QStringList({"web", "Identities: ops"}));
  state.vaults.lock();
  EXPECT_FALSE(inspector->privateKeyField()->isActive());
  EXPECT_FALSE(inspector->passphraseField()->isActive());
  window.shoot("key-inspector-locked");
}

TEST_F(KeychainViews, CopyingThePublicKeyClearsItThirtySecondsLaterUnlessSomethingElseWasCopied) {
  const SshKeyItemPtr key = storeKey("deploy");
  auto* inspector = window.put(new KeyInspector(
      key, [] {}, [] { return QCoro::Task<void>(); }, window.english()));
  EXPECT_EQ(inspector->passphraseField(), nullptr);

  window.click("key-copy-public");
  EXPECT_EQ(clipboard(), key->publicKey());
  EXPECT_EQ(window.toast(), "Copied, cleared in 30 s");
  state.vaults.clock.advance(29s);
  EXPECT_EQ(clipboard(), key->publicKey());
  state.vaults.clock.advance(1s);
  EXPECT_EQ(clipboard(), "");

  window.click("key-copy-public");
  QGuiApplication::clipboard()->setText("something else");
  state.vaults.clock.advance(30s);
  EXPECT_EQ(clipboard(), "something else");
}

TEST_F(KeychainViews, DeletingAsksFirstAndOnlyAConfirmationRunsTheAction) {
  const SshKeyItemPtr key = storeKey("deploy");
  int deletes = 0;
  window.put(new KeyInspector(
      key, [] {},
      [&]() -> QCoro::Task<void> {
        ++deletes;
        co_return;
      },
      window.english()));

  window.click("key-delete");
  ASSERT_NE(window.route(), nullptr);
  QStringList texts;
  for (VoText* text : window.route()->findChildren<VoText*>()) texts << text->text();
  EXPECT_TRUE(texts.contains("Delete \"deploy\"? Irreversible.")) << texts.join(" | ").toStdString();
  window.click("confirm-cancel");
  EXPECT_TRUE(waitUntil([&] { return window.route() == nullptr; }));
  EXPECT_EQ(deletes, 0);

  window.click("key-delete");
  window.click("confirm-ok");
  EXPECT_TRUE(waitUntil([&] { return deletes == 1; }));
}

TEST_F(KeychainViews, ANewIdentitySavedInPlaceBecomesTheStoredOneAndASecondSaveReplacesIt) {
  storeKey("deploy");
  auto save = [this](IdentityItemPtr identity) -> QCoro::Task<void> {
    QCoro::Task<void> saving = state.vault().upsert(identity);
    co_await std::move(saving);
  };
  auto* editor = window.put(new IdentityEditor(
      nullptr, [] {}, save, save, state.vault(), window.english()));
  EXPECT_EQ(window.find("editor-delete"), nullptr);
  EXPECT_EQ(editor->inspector()->title(), "New identity");

  window.click("editor-save");
  EXPECT_EQ(window.errorOf("identity-name"), "Required");
  EXPECT_EQ(window.errorOf("identity-user"), "Required");
  window.type("identity-name", "ops");
  window.type("identity-user", "root");
  window.type("identity-password", "  s3cret ");
  window.click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return !state.vault().allOf<IdentityItem>().isEmpty(); }));
  EXPECT_EQ(window.errorOf("identity-name"), "");
  EXPECT_NE(window.find("editor-delete"), nullptr);  // now an existing identity
  EXPECT_EQ(editor->inspector()->title(), "ops");
  EXPECT_EQ(window.find("editor-dirty"), nullptr);
  EXPECT_FALSE(window.find<VoButton>("editor-save")->isActionEnabled());

  window.type("identity-name", "ops renamed");
  EXPECT_NE(window.find("editor-dirty"), nullptr);
  window.click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return !editor->controller().current().dirty; }));
  const QList<IdentityItemPtr> stored = state.vault().allOf<IdentityItem>();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.first()->label(), "ops renamed");
  EXPECT_EQ(stored.first()->password(), "  s3cret ");
  window.shoot("identity-editor");
}

TEST_F(KeychainViews, AnOpenIdentityEditorTakesANewLanguage) {
  auto save = [](IdentityItemPtr) -> QCoro::Task<void> { co_return; };
  auto* editor = window.put(new IdentityEditor(
      nullptr, [] {}, save, save, state.vault(), window.english()));
  window.type("identity-user", "root");
  speak(french());
  EXPECT_EQ(editor->inspector()->title(), QString::fromUtf8("Nouvelle identité"));
  EXPECT_EQ(editor->keyChoice()->displayText(), "Aucune");
  QStringList texts;
  for (VoText* text : editor->findChildren<VoText*>()) texts << text->text();
  for (const char* text : {"Nom", "Utilisateur", "Clé"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join(" | ").toStdString();
  EXPECT_EQ(window.find<VoButton>("editor-save")->label(), "Enregistrer");
  EXPECT_EQ(editor->userField()->text(), "root");
}

TEST_F(KeychainViews, TheIdentityKeyChoiceListsNoneThenTheVaultsKeys) {
  const SshKeyItemPtr key = storeKey("deploy");
  auto save = [](IdentityItemPtr) -> QCoro::Task<void> { co_return; };
  auto* editor = window.put(new IdentityEditor(
      nullptr, [] {}, save, save, state.vault(), window.english()));
  EXPECT_EQ(editor->keyChoice()->displayText(), "None");
  state.vaults.lock();
  EXPECT_FALSE(editor->passwordField()->isEnabled());
  EXPECT_TRUE(editor->nameField()->isEnabled());
  state.vaults.unlock();
  EXPECT_TRUE(editor->passwordField()->isEnabled());
  editor->controller().chooseKey(key->id());
  editor->keyChoice()->setValue(key->id());
  EXPECT_EQ(editor->keyChoice()->displayText(), "deploy · ed25519");
}

TEST_F(KeychainViews, GeneratingAnEd25519KeyReturnsItWithItsFingerprint) {
  QCoro::Task<SshKeyItemPtr> sheet = showGenerateKeySheet(&window, WidthClass::wide);
  ASSERT_TRUE(waitUntil([&] { return window.find("generate-name") != nullptr; }));
  window.click("generate-run");
  EXPECT_EQ(window.errorOf("generate-name"), "Required");
  window.type("generate-name", "laptop");
  QTest::keyClick(window.find<VoTextField>("generate-name")->editor(), Qt::Key_Return);
  const SshKeyItemPtr key = runTask(std::move(sheet));
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->fingerprintSha256().startsWith("SHA256:"));
  EXPECT_EQ(state.vault().allOf<SshKeyItem>().size(), 1);

  auto* inspector = window.put(new KeyInspector(
      key, [] {}, [] { return QCoro::Task<void>(); }, window.english()));
  auto* fingerprint = inspector->findChild<VoKeyValue*>("key-fingerprint");
  ASSERT_NE(fingerprint, nullptr);
  EXPECT_EQ(fingerprint->valueText(), key->fingerprintSha256());
}

TEST_F(KeychainViews, ChoosingEcdsaShowsTheVaultsRefusalUnderTheName) {
  QCoro::Task<SshKeyItemPtr> sheet = showGenerateKeySheet(&window, WidthClass::narrow);
  ASSERT_TRUE(waitUntil([&] { return window.find("generate-name") != nullptr; }));
  window.type("generate-name", "old");
  window.find<VoSelect<SshKeyAlgorithm>>("generate-algorithm");
  window.find<GenerateKeySheet>("generate-key-sheet")->controller().setAlgorithm(SshKeyAlgorithm::ecdsa);
  window.click("generate-run");
  EXPECT_TRUE(waitUntil([&] { return !window.errorOf("generate-name").isEmpty(); }));
  EXPECT_EQ(window.errorOf("generate-name"), "Unsupported operation: ecdsa generation is not offered in v1");
  window.click("generate-cancel");
  EXPECT_EQ(runTask(std::move(sheet)), nullptr);
  EXPECT_TRUE(state.vault().allOf<SshKeyItem>().isEmpty());
}

TEST_F(KeychainViews, ImportingAnEncryptedKeyWithoutItsPassphraseShowsTheVaultsCode) {
  QTemporaryDir dir;
  const KeygenKey locked = lockedKey(dir);
  QCoro::Task<SshKeyItemPtr> sheet = importWithoutPassphrase("laptop", locked);
  EXPECT_EQ(window.errorOf("import-key"), "passphrase_required");
  window.shoot("import-key-sheet");

  window.type("import-passphrase", "open sesame");
  window.click("import-run");
  const SshKeyItemPtr key = runTask(std::move(sheet));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->passphrase(), "open sesame");
}

TEST_F(KeychainViews, ThePickedFileFillsTheKeyAndAnEmptyName) {
  QTemporaryDir dir;
  const KeygenKey plain = makeKeygenKey(dir, "id_work.PEM", {"-t", "ed25519"}, "me@desk");
  QCoro::Task<SshKeyItemPtr> sheet = showImportKeySheet(&window, WidthClass::wide);
  ASSERT_TRUE(waitUntil([&] { return window.find("import-name") != nullptr; }));
  window.click("import-file");  // nothing chosen
  EXPECT_EQ(window.find<VoTextField>("import-key")->text(), "");

  state.dialogs->openAnswer = plain.path;
  window.click("import-file");
  ASSERT_TRUE(waitUntil([&] { return !window.find<VoTextField>("import-key")->text().isEmpty(); }));
  EXPECT_EQ(window.find<VoTextField>("import-key")->text(), plain.privateText);
  EXPECT_EQ(window.find<VoTextField>("import-name")->text(), "id_work");
  EXPECT_EQ(window.find<VoText>("import-file-name")->text(), "File: id_work.PEM");

  window.type("import-name", "mine");
  window.click("import-file");
  QCoreApplication::processEvents();
  EXPECT_EQ(window.find<VoTextField>("import-name")->text(), "mine");
  window.click("import-run");
  const SshKeyItemPtr key = runTask(std::move(sheet));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->label(), "mine");
  EXPECT_EQ(key->fingerprintSha256(), plain.fingerprint);
}

TEST_F(KeychainViews, WithoutAConnectedSessionTheInstallSheetSaysSoInTheLanguageShownAndCannotRun) {
  const SshKeyItemPtr key = storeKey("deploy");
  auto session = state.open("s1", std::nullopt, "web");
  session->setState(LinkState::connecting);
  QCoro::Task<void> sheet = showInstallKeySheet(&window, key);
  ASSERT_TRUE(waitUntil([&] { return window.find("install-key-sheet") != nullptr; }));
  auto* view = window.find<InstallKeySheet>("install-key-sheet");
  EXPECT_TRUE(view->showsNoSessionNote());
  EXPECT_FALSE(view->runButton()->isActionEnabled());
  EXPECT_EQ(view->runButton()->label(), "Install public key on a host");
  speak(french());  // while open: the texts change in place
  EXPECT_TRUE(showsAll(view, {"Installer la clé publique", "Ouvrez d'abord une session sur l'hôte cible.", "Annuler"}));
  EXPECT_EQ(view->runButton()->label(), QString::fromUtf8("Installer la clé publique sur un hôte"));
  session->setState(LinkState::connected);
  EXPECT_FALSE(view->showsNoSessionNote());
  EXPECT_TRUE(view->runButton()->isActionEnabled());
  EXPECT_TRUE(showsAll(view, {QString::fromUtf8("Hôte cible")}));
  EXPECT_EQ(view->sessionChoice()->displayText(), "web  root@10.0.0.5:22");
  window.click("install-close");
  runTask(std::move(sheet));
}

TEST_F(KeychainViews, OpenKeySheetsTakeANewLanguageKeepingWhatWasTypedAndTheFocus) {
  {
    QCoro::Task<SshKeyItemPtr> sheet = showGenerateKeySheet(&window, WidthClass::wide);
    ASSERT_TRUE(waitUntil([&] { return window.find("generate-name") != nullptr; }));
    window.click("generate-run");
    window.type("generate-name", "lap");
    auto* view = window.find<GenerateKeySheet>("generate-key-sheet");
    speak(french());
    ASSERT_EQ(window.find<GenerateKeySheet>("generate-key-sheet"), view) << "the same sheet, texts changed in place";
    EXPECT_TRUE(showsAll(
        view, {QString::fromUtf8("Générer une clé"), "Nom", "Algorithme", "Annuler", QString::fromUtf8("Générer"),
               QString::fromUtf8("La clé privée est créée sur cet appareil et ne le quitte que "
                                 "scellée dans le coffre.")}));
    EXPECT_EQ(window.errorOf("generate-name"), "Champ requis");
    EXPECT_EQ(view->algorithmChoice()->displayText(), QString::fromUtf8("ed25519 (recommandé)"));
    EXPECT_EQ(view->nameField()->text(), "lap");
    EXPECT_TRUE(view->nameField()->editor()->hasFocus());
    window.click("generate-cancel");
    EXPECT_EQ(runTask(std::move(sheet)), nullptr);
  }
  speak(window.english());
  {
    QTemporaryDir dir;
    const KeygenKey locked = lockedKey(dir);
    QCoro::Task<SshKeyItemPtr> sheet = importWithoutPassphrase("mine", locked);
    auto* view = window.find<ImportKeySheet>("import-key-sheet");
    view->keyField()->editor()->setFocus();
    speak(french());
    EXPECT_TRUE(showsAll(view, {QString::fromUtf8("Importer une clé"), QString::fromUtf8("Clé privée"),
                                "Depuis un fichier", QString::fromUtf8("Phrase secrète"), "Importer"}));
    EXPECT_EQ(window.errorOf("import-key"), "passphrase_required") << "the vault's refusal is shown as it came";
    EXPECT_EQ(view->nameField()->text(), "mine");
    EXPECT_EQ(view->keyField()->text(), locked.privateText);
    EXPECT_TRUE(view->keyField()->editor()->hasFocus());
    window.click("import-cancel");
    EXPECT_EQ(runTask(std::move(sheet)), nullptr);
  }
}

TEST_F(KeychainViews, StoredSecretsAndTheirRowsTakeANewLanguage) {
  const SshKeyItemPtr key = storeKey("deploy", "open sesame");
  auto* inspector = window.put(new KeyInspector(
      key, [] {}, [] { return QCoro::Task<void>(); }, window.english()));
  auto ops = std::make_shared<const IdentityItem>(
      "i1", Timestamp::epoch(), IdentityItem::Fields{.label = "ops", .username = "root", .password = "s3cret"});
  auto save = [](IdentityItemPtr) -> QCoro::Task<void> { co_return; };
  auto* identity = window.put(new IdentityEditor(
      ops, [] {}, save, save, state.vault(), window.english()));
  state.addHost("h1", {.label = "web", .address = "web.example", .username = "root", .password = "hunter2"});
  auto* host = window.put(new HostEditor(state.vault().byId<HostItem>("h1"), false, {}));
  speak(french());

  EXPECT_TRUE(showsAll(inspector, {QString::fromUtf8("Clé privée"), QString::fromUtf8("Phrase secrète"),
                                   QString::fromUtf8("Protégée par une phrase secrète"),
                                   QString::fromUtf8("Première vue"), QString::fromUtf8("Créée sur test-pc")}));
  inspector->privateKeyField()->toggleReveal();
  EXPECT_TRUE(showsAll(inspector, {QString::fromUtf8("La clé privée donne accès à tous les hôtes qui l'acceptent. "
                                                     "Ne la collez nulle part ailleurs.")}));
  EXPECT_FALSE(shownTexts(inspector).contains("Private key"));
  EXPECT_TRUE(showsAll(identity->storedPassword(), {"Mot de passe"}));
  EXPECT_TRUE(showsAll(host->findChild<QWidget*>("host-stored-password"), {"Mot de passe"}));
  EXPECT_TRUE(
      showsAll(host->findChild<QWidget*>("host-last-session"), {QString::fromUtf8("Dernière session"), "jamais"}));
}

}  // namespace
}  // namespace quorindal::test
