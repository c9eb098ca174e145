// The vault screens from the root, driven as a person would, over a real vault in an empty
// support folder.

#include "flows_fixture.h"
#include "ui/widgets/vo_inspector.h"

#include "ui/app/deep_link_handler.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/vault/onboarding_controller.h"
#include "ui/screens/vault/onboarding_screen.h"
#include "ui/screens/vault/rotate_recovery_key_controller.h"
#include "ui/screens/vault/rotate_recovery_key_dialog.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/widgets/vo_checkbox.h"
#include "vault/host_item.h"
#include "vault/vault_items.h"

#include <QDate>
#include <QFile>
#include <QPointer>

namespace quorindal::test {
namespace {

// Each test brings a VaultFixture to a starting state and puts a RootHarness over it to click,
// type and read errors and toasts. Vault work ends later than the click that starts it, so its
// results are polled with eventually(), while refusals made on the spot are checked right after
// the click. Controllers and the vault itself are read beside the widgets to confirm what the
// screen says. Tests of what was saved destroy the harness, restart the vault and unlock it again,
// so that the answer comes from the stored file. Host records come from aHost, where the label
// "web" gives the address "web.example".
HostItemPtr aHost(LocalVault& vault, const QString& label) {
  return std::make_shared<const HostItem>(vault.newId(), Timestamp::epoch(),
                                          HostItem::Fields{.label = label, .address = label + ".example"});
}

// Onboarding and the password change must both show this exact English sentence.
const QString kWeak = QStringLiteral("Password too weak. Aim for at least 12 characters or a phrase.");

// Follows one vault from welcome through the onboarding steps recovery, confirm and quickUnlock to
// the shell. Each step is first tried in a way that must not advance it: a weak password, a key
// not marked as written down, a wrong group.
TEST(VaultFlows, AFirstRunCreatesTheVaultKeepsTheKeyOffersQuickUnlockAndReachesTheShell) {
  VaultFixture vaults;
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  ASSERT_EQ(app.screen(), RootScreen::welcome);
  app.shoot("welcome");
  EXPECT_NE(app.find("welcome-choice-icon"), nullptr) << "the card's laptop";
  // Keyboard first: the first way in holds the focus from the start, so Return takes it.
  EXPECT_TRUE(eventually([&] { return QApplication::focusWidget() == app.find("welcome-local"); }));
  app.click("welcome-local");
  ASSERT_EQ(app.screen(), RootScreen::onboarding);
  app.shoot("onboarding");

  // Eight lower-case letters are too weak, whatever the confirmation says.
  app.type("onboarding-password", "abcxyzuv");
  app.type("onboarding-confirm", "something else");
  app.click("onboarding-create");
  // Both faults are present, a weak password and a different confirmation. The weak password is
  // the one reported, and under the confirmation field.
  EXPECT_EQ(app.errorOf("onboarding-confirm"), kWeak);
  // A refused password must not leave a vault behind.
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::uninitialized);

  app.type("onboarding-password", kMasterPassword);
  app.type("onboarding-confirm", kMasterPassword);
  // Return in the last field submits the form, as the button does.
  app.press("onboarding-confirm", Qt::Key_Return);
  auto* screen = app.root()->findChild<VaultOnboardingScreen*>();
  // Creating the vault takes time, so the controller's step is polled. The vault is already
  // unlocked when the recovery key shows, yet the root must not jump to the shell.
  ASSERT_TRUE(eventually([&] { return screen->controller()->current().step == OnboardingStep::recovery; }));
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(app.screen(), RootScreen::onboarding) << "the onboarding stays while it runs";
  app.shoot("onboarding-recovery-key");
  // Copied now, while the recovery step shows them: the later steps ask for one group of this key.
  const QString key = screen->controller()->current().recoveryKey;
  const int group = screen->controller()->current().groupNumber;

  app.click("onboarding-continue");  // not yet: the key is not written down
  EXPECT_EQ(screen->controller()->current().step, OnboardingStep::recovery);
  app.click("onboarding-written-down");
  app.click("onboarding-continue");
  ASSERT_EQ(screen->controller()->current().step, OnboardingStep::confirm);
  // The step keeps its own height below the heading: its field was stretched to fill the height
  // of the taller key step, with wide empty bands around its text.
  QCoreApplication::processEvents();
  // The events just processed let the layout of the new step settle before it is measured.
  auto* groupField = app.find<VoTextField>("onboarding-group");
  EXPECT_LE(groupField->height(), groupField->sizeHint().height());
  // bottom() is the last pixel row inside the field: at y 100 with height 40 it is 139, so the
  // button may start at 163 at most. Both values are relative to a parent, so the comparison needs
  // the two widgets to share one.
  EXPECT_LE(app.find("onboarding-done")->y() - groupField->geometry().bottom(), 24);
  // The device's quick-unlock answer must be in before the group is checked.
  ASSERT_TRUE(eventually([&] { return app.container->read(quickUnlockInfoProvider)->value().has_value(); }));
  app.type("onboarding-group", "0000");
  app.click("onboarding-done");
  EXPECT_EQ(app.errorOf("onboarding-group"), "This group does not match. Check your note.");
  // groupNumber counts from 1 and split() from 0, so group 3 is index 2. The spaces and lower case
  // check that the entry is tidied before it is compared.
  app.type("onboarding-group", " " + key.split('-')[group - 1].toLower() + " ");
  app.click("onboarding-done");
  ASSERT_EQ(screen->controller()->current().step, OnboardingStep::quickUnlock) << "the fake keychain answers";
  app.shoot("onboarding-quick-unlock");

  app.click("onboarding-enable-quick");
  // Enabling quick unlock ends the onboarding, and only then may the root change to the shell.
  ASSERT_TRUE(eventually([&] { return app.screen() == RootScreen::shell; }));
  EXPECT_EQ(app.toast(), "Quick unlock enabled");
  EXPECT_FALSE(vaults.keychain.entries().isEmpty()) << "the vault key went into the keychain";
  auto* shell = app.window->findChild<AdaptiveShell*>();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->isVisible());

  // The vault page is the shell's vault destination, on the phone tab bar too.
  app.window->resize(400, 760);
  QApplication::processEvents();
  ASSERT_EQ(shell->widthClass(), WidthClass::narrow);
  app.click("phone-tab-vault");
  EXPECT_TRUE(eventually([&] { return app.find("vault-renew-recovery-key") != nullptr; }));
}

// Keys pressed where the keyboard is, as a person types them.
void typeAtFocus(const QString& text, int then = 0) {
  QApplication::processEvents();
  ASSERT_NE(QApplication::focusWidget(), nullptr) << "nothing has the keyboard";
  QTest::keyClicks(static_cast<QWidget*>(nullptr), text);
  if (then) QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key(then));
  QApplication::processEvents();
}

// The master password is typed straight away, on creation and on every unlock.
TEST(VaultFlows, TheMasterPasswordFieldsTakeTheKeystrokesAsTheyShow) {
  {
    // The block closes the first window and its vault before the second fixture is made; the
    // harness, declared last, goes first.
    VaultFixture vaults;
    RootHarness app(vaults);
    app.click("welcome-local");
    ASSERT_EQ(app.screen(), RootScreen::onboarding);
    // Nothing is clicked in the form: the first field must already have the focus, Tab must lead
    // to the confirmation, and Return must submit.
    typeAtFocus(kMasterPassword, Qt::Key_Tab);
    typeAtFocus(kMasterPassword, Qt::Key_Return);
    EXPECT_EQ(app.find<VoTextField>("onboarding-password")->text(), kMasterPassword);
    EXPECT_TRUE(eventually([&] { return vaults.vault->status().value() == VaultStatus::unlocked; }));
  }
  VaultFixture vaults;
  vaults.create();
  runTask(vaults.vault->lock());
  RootHarness app(vaults);
  // QApplication::focusWidget() is null while no window of the application is active, and
  // typeAtFocus relies on it.
  QApplication::setActiveWindow(app.window.get());  // the user's window, after the first one went
  ASSERT_TRUE(eventually([&] { return app.find("unlock-password") != nullptr; }));
  typeAtFocus(kMasterPassword, Qt::Key_Return);
  EXPECT_TRUE(eventually([&] { return app.screen() == RootScreen::shell; }));
}

// One vault goes through a refused password, an unlock, a lock and a recovery; the restart at the
// end checks that the new password was saved.
TEST(VaultFlows, ALockedVaultRefusesAWrongPasswordOpensWithTheRightOneAndRecoversWithTheKey) {
  VaultFixture vaults;
  const QString key = vaults.create();
  runTask(vaults.vault->lock());
  // Held by pointer so that the test can destroy the window and its screens before it restarts the
  // vault under them.
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  ASSERT_EQ(app.screen(), RootScreen::unlock);
  ASSERT_TRUE(eventually([&] { return app.find("unlock-password") != nullptr; }));
  app.shoot("unlock");

  app.type("unlock-password", "not the password");
  app.press("unlock-password", Qt::Key_Return);
  // The refusal comes only after the key has been derived, so the error is waited for.
  ASSERT_TRUE(eventually([&] { return !app.errorOf("unlock-password").isEmpty(); }));
  EXPECT_EQ(app.errorOf("unlock-password"), "Wrong password.");
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);

  app.type("unlock-password", kMasterPassword);
  app.click("unlock-submit");
  ASSERT_TRUE(eventually([&] { return app.screen() == RootScreen::shell; }));
  app.openVaultPage();
  app.shoot("vault-screen");

  // Lost password: the recovery key sets a new one.
  app.click("vault-lock");
  ASSERT_TRUE(eventually([&] { return app.screen() == RootScreen::unlock; }));
  ASSERT_TRUE(eventually([&] { return app.find("unlock-lost-password") != nullptr; }));
  app.click("unlock-lost-password");
  ASSERT_TRUE(eventually([&] { return app.find("recovery-key") != nullptr; }));
  // The key is accepted in lower case, as a person may type it.
  app.type("recovery-key", key.toLower());
  app.type("recovery-new-password", "a brand new passphrase");
  app.type("recovery-confirm", "a brand new passphrase");
  app.click("recovery-submit");
  ASSERT_TRUE(eventually([&] { return app.toast() == "Master password replaced."; }));
  EXPECT_TRUE(eventually([&] { return app.screen() == RootScreen::shell; }));

  harness.reset();  // the screens go before the vault they show
  vaults.restart();
  // After the restart the password is checked against the stored file: the old one must be refused
  // and the new one must open it.
  EXPECT_EQ(vaultCodeOf(vaults.vault->unlock(kMasterPassword)), "wrong_password");
  runTask(vaults.vault->unlock("a brand new passphrase"));
}

// The shell is made, hidden, while the key is derived: a wrong password drops it, and the right one
// shows the one made for it, filled with the records opened after it was made.
TEST(VaultFlows, TheShellMadeWhileTheKeyIsDerivedIsDroppedOnAWrongPasswordAndShownFilledOnTheRightOne) {
  // Two attempts are followed, one refused and one accepted. In each, the hidden shell is caught
  // while the vault is still unlocking, and a QPointer tells what became of that very object.
  VaultFixture vaults;
  vaults.create();
  const HostItemPtr web = aHost(*vaults.vault, "web");
  const HostItemPtr db = aHost(*vaults.vault, "db");
  // The hosts are stored before the lock, so they can reach the list only through the unlock that
  // follows.
  runTask(vaults.vault->putAll({web, db}));
  runTask(vaults.vault->lock());
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  ASSERT_TRUE(eventually([&] { return app.find("unlock-password") != nullptr; }));
  // Gives the shell only while the vault is unlocking and the shell is hidden. Once the unlock has
  // ended it gives null, so a shell already on show is not taken for a prepared one.
  const auto preparedShell = [&]() -> AdaptiveShell* {
    if (vaults.vault->status().value() != VaultStatus::unlocking) return nullptr;
    AdaptiveShell* shell = app.root()->findChild<AdaptiveShell*>();
    return shell && !shell->isVisible() ? shell : nullptr;
  };

  app.type("unlock-password", "not the password");
  app.click("unlock-submit");
  ASSERT_TRUE(eventually([&] { return preparedShell() != nullptr; }));
  // A QPointer turns null when its object is destroyed, which makes the drop visible without
  // touching a deleted widget.
  const QPointer<AdaptiveShell> dropped = preparedShell();
  ASSERT_TRUE(eventually([&] { return app.errorOf("unlock-password") == "Wrong password."; }));
  // A widget released with deleteLater() lives until its DeferredDelete event is handled. Sending
  // those events now makes the next check independent of when the event loop would do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dropped.isNull());
  EXPECT_EQ(app.screen(), RootScreen::unlock);

  app.type("unlock-password", kMasterPassword);
  app.click("unlock-submit");
  ASSERT_TRUE(eventually([&] { return preparedShell() != nullptr; }));
  const QPointer<AdaptiveShell> prepared = preparedShell();
  ASSERT_TRUE(eventually([&] { return app.screen() == RootScreen::shell; }));
  // The same object, not a second shell built after the unlock.
  EXPECT_EQ(app.root()->current(), prepared.data());
  ASSERT_TRUE(eventually([&] { return prepared && prepared->isVisible(); }));
  auto* hosts = prepared->findChild<HostsSection*>();
  ASSERT_NE(hosts, nullptr);
  QStringList shown;
  for (const VoListEntry& entry : hosts->list()->entries()) shown << entry.id;
  // contains() allows entries other than the two hosts, and their order is left open.
  EXPECT_TRUE(shown.contains(web->id()) && shown.contains(db->id())) << shown.join(' ').toStdString();
  EXPECT_TRUE(hosts->list()->isVisible());
}

// The dialog must hold through three attempts to leave it: Escape during the work, Escape with the
// key on show, and Done before the box is ticked. Closing any earlier could lose the new key
// before it is noted.
TEST(VaultFlows, RenewingTheRecoveryKeyShowsTheNewKeyAndCannotBeEscapedWhileItRuns) {
  VaultFixture vaults;
  const QString first = vaults.create();
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  app.openVaultPage();

  app.click("vault-renew-recovery-key");
  ASSERT_TRUE(eventually([&] { return app.find("rotate-password") != nullptr; }));
  auto* dialog = app.find<RotateRecoveryKeyDialog>("rotate-recovery-key");
  ASSERT_NE(dialog, nullptr);
  app.type("rotate-password", "not it");
  app.press("rotate-password", Qt::Key_Return);
  ASSERT_TRUE(eventually([&] { return !app.errorOf("rotate-password").isEmpty(); }));
  EXPECT_EQ(app.errorOf("rotate-password"), "Wrong password.");

  app.type("rotate-password", kMasterPassword);
  app.press("rotate-password", Qt::Key_Return);
  // Checked without a wait: the controller must be busy as soon as Return is handled, or the
  // Escape below would not test a running renewal.
  ASSERT_TRUE(dialog->controller()->current().busy);
  app.escape();
  EXPECT_NE(app.find<RotateRecoveryKeyDialog>("rotate-recovery-key"), nullptr) << "Escape while it runs";
  ASSERT_TRUE(eventually([&] { return dialog->controller()->current().key.has_value(); }));
  // Copied while the dialog is open, since its controller is not to be read after it closes.
  const QString second = *dialog->controller()->current().key;
  app.shoot("rotate-recovery-key");
  app.escape();
  EXPECT_NE(app.find<RotateRecoveryKeyDialog>("rotate-recovery-key"), nullptr) << "Escape once the key shows";
  app.click("rotate-done");
  EXPECT_NE(app.find<RotateRecoveryKeyDialog>("rotate-recovery-key"), nullptr) << "not before it is written down";
  app.click("rotate-written-down");
  app.click("rotate-done");
  EXPECT_TRUE(eventually([&] { return app.find<RotateRecoveryKeyDialog>("rotate-recovery-key") == nullptr; }));

  harness.reset();  // the screens go before the vault they show
  vaults.restart();
  // The restart shows that the change reached the file: the first key no longer opens the vault
  // and the second one does.
  EXPECT_EQ(vaultCodeOf(vaults.vault->unlockWithRecoveryKey(first)), "wrong_password");
  runTask(vaults.vault->unlockWithRecoveryKey(second));
}

// A failed write must leave no trace in memory either, which only a later successful save can
// show.
TEST(VaultFlows, ARenewalThatCannotBeWrittenLeavesTheOldKeyWorkingAfterALaterSave) {
  VaultFixture vaults;
  const QString first = vaults.create();
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  app.openVaultPage();
  app.click("vault-renew-recovery-key");
  ASSERT_TRUE(eventually([&] { return app.find("rotate-password") != nullptr; }));
  auto* dialog = app.find<RotateRecoveryKeyDialog>("rotate-recovery-key");
  {
    // Writing fails for as long as this object lives. The wait for the controller sits inside the
    // block so that the whole attempt runs under it.
    VaultFixture::WriteBlock block(vaults.dir);
    app.type("rotate-password", kMasterPassword);
    app.click("rotate-renew");
    ASSERT_TRUE(eventually([&] { return !dialog->controller()->current().busy; }));
  }
  EXPECT_FALSE(dialog->controller()->current().key.has_value()) << "no key that does not open the vault";
  EXPECT_TRUE(app.errorOf("rotate-password").startsWith("Something went wrong: "))
      << app.errorOf("rotate-password").toStdString();
  // Writing works again here. Had the failed renewal left its new key in memory, this save would
  // carry it into the file, and the first key would no longer open the vault.
  runTask(vaults.vault->upsert(aHost(*vaults.vault, "web")));

  harness.reset();  // the screens go before the vault they show
  vaults.restart();
  runTask(vaults.vault->unlockWithRecoveryKey(first));
  // The host is there after the restart, so the later save did reach the file and the first key
  // opened that newer version.
  EXPECT_EQ(vaults.vault->all(VaultItemType::host).size(), 1);
}

// Below 440 pixels the vault page's "Lock vault" goes under its heading and each export or import
// row's buttons under its text, aligned right.
TEST(VaultFlows, TheVaultPageStacksItsButtonsBelow440) {
  VaultFixture vaults;
  vaults.create();
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  app.openVaultPage();
  auto* heading = app.find<VoActionRow>("vault-heading");
  ASSERT_NE(heading, nullptr);
  EXPECT_NE(heading->findChild<QWidget*>("vault-heading-icon"), nullptr);
  QList<VoActionRow*> rows;
  // Each transfer-row widget holds its own VoActionRow, and that inner row is the one that knows
  // whether it is stacked.
  for (QWidget* row : app.window->findChildren<QWidget*>("transfer-row")) rows << row->findChild<VoActionRow*>();
  ASSERT_EQ(rows.size(), 4);
  // The starting width must show the unstacked form, or the checks after the resize would prove no
  // change.
  EXPECT_FALSE(heading->isStacked());
  for (VoActionRow* row : rows) EXPECT_FALSE(row->isStacked());

  app.window->resize(380, 760);
  // Stacking follows the resize through the event loop, so it is waited for. The width is checked
  // too: a 380 pixel window must really bring the heading below 440.
  ASSERT_TRUE(eventually([&] { return heading->width() < 440 && heading->isStacked(); }));
  auto* lock = heading->findChild<QWidget*>("vault-lock");
  EXPECT_GT(lock->y(), 0) << "under the heading";
  // right() is x + width - 1, so in a heading 360 pixels wide a button flush with the edge gives
  // 359.
  EXPECT_EQ(lock->geometry().right(), heading->width() - 1) << "aligned right";
  for (VoActionRow* row : rows) EXPECT_TRUE(row->isStacked());
}

TEST(VaultFlows, ChangingTheMasterPasswordToOneLetterIsRefused) {
  VaultFixture vaults;
  vaults.create();
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  app.openVaultPage();
  app.click("vault-change-password");
  ASSERT_TRUE(eventually([&] { return app.find("password-current") != nullptr; }));
  app.type("password-current", kMasterPassword);
  app.type("password-next", "a");
  // The two entries agree and the current password is right, which leaves the password's strength
  // as the reason for the refusal.
  app.type("password-confirm", "a");
  app.click("password-save");
  EXPECT_EQ(app.errorOf("password-confirm"), kWeak);
  harness.reset();  // the screens go before the vault they show
  vaults.restart();
  // The old password still opens the vault after a restart, so the refused change wrote nothing
  // that replaced it.
  runTask(vaults.vault->unlock(kMasterPassword));
}

// The first vault lives in the inner block and is gone before the second is made. The exported
// file and its passphrase are all that passes from one to the other.
TEST(VaultFlows, AnExportSavedThroughTheDialogImportsIntoAFreshVaultAndAnSshConfigAddsOneHost) {
  const QString passphrase = QStringLiteral("export passphrase of mine");
  // Declared outside the block so that the folder, and the export in it, outlive the first vault.
  TempSupportDir saves;
  QString exported;
  {
    VaultFixture vaults;
    vaults.create();
    for (const char* label : {"web", "db"}) {
      runTask(vaults.vault->upsert(aHost(*vaults.vault, label)));
    }
    auto harness = std::make_unique<RootHarness>(vaults);
    RootHarness& app = *harness;
    // The harness answers the save dialog with this folder, so the export is written without a
    // real dialog.
    app.dialogs.saveFolder = saves.path();
    app.openVaultPage();
    app.click("export-encrypted");
    ASSERT_TRUE(eventually([&] { return app.find("export-passphrase") != nullptr; }));
    app.type("export-passphrase", passphrase);
    app.type("export-confirm", passphrase);
    app.click("export-primary");
    ASSERT_TRUE(eventually([&] { return app.toast() == "File saved"; }));
    exported = saves.filePath("quorindal-" + QDate::currentDate().toString("yyyy-MM-dd") + ".qd");
    EXPECT_EQ(app.dialogs.suggestedMime, "application/vnd.quorindal.vault+json");
    ASSERT_TRUE(QFile::exists(exported)) << exported.toStdString();
  }

  VaultFixture fresh;
  fresh.create();
  RootHarness app(fresh);
  // The answer for the open dialog is set before the button that asks for it is clicked.
  app.dialogs.openAnswer = exported;
  app.openVaultPage();
  app.click("import-encrypted");
  ASSERT_TRUE(eventually([&] { return app.find("import-passphrase") != nullptr; }));
  app.click("transfer-choose-file");
  ASSERT_TRUE(eventually([&] { return app.find<VoText>("transfer-file-line")->text().startsWith("File: "); }));
  app.shoot("import-dialog");
  app.type("import-passphrase", passphrase);
  app.click("import-submit");
  // The number in the toast is left open here; the hosts themselves are counted in the vault next.
  ASSERT_TRUE(eventually([&] { return app.toast().endsWith(" items imported"); }));
  EXPECT_EQ(fresh.vault->all(VaultItemType::host).size(), 2);

  app.click("ssh-config-import-open");
  ASSERT_TRUE(eventually([&] { return app.find("ssh-config-text") != nullptr; }));
  // "Host *" holds defaults for every host and names none, so bastion alone is imported: the toast
  // counts 1, and the 2 hosts from the export become 3.
  app.type("ssh-config-text", "Host *\n  User everyone\nHost bastion\n  HostName 10.1.2.3\n  User ops\n");
  app.click("ssh-config-import");
  ASSERT_TRUE(eventually([&] { return app.toast() == "1 item imported"; }));
  EXPECT_EQ(fresh.vault->all(VaultItemType::host).size(), 3);
}

TEST(VaultFlows, AnExportOpenedWhileLockedWaitsForTheUnlockThenOpensTheImportDialog) {
  VaultFixture vaults;
  vaults.create();
  TempSupportDir files;
  const QString path = files.filePath("team backup.qd");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The export is made while the vault is still unlocked; the lock comes after.
    file.write(runTask(vaults.vault->exportEncrypted("export passphrase of mine")));
  }
  runTask(vaults.vault->lock());
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  DeepLinkHandler links(app.opens);
  // The link arrives with the vault locked. It must be kept and announced, with no dialog yet,
  // until the unlock further down.
  links.handle(QUrl::fromLocalFile(path));
  ASSERT_TRUE(eventually([&] { return !app.toast().isEmpty(); }));
  EXPECT_EQ(app.toast(), "A Quorindal export is waiting: unlock the vault to import it.");
  EXPECT_FALSE(app.hasDialog("import-dialog"));

  ASSERT_TRUE(eventually([&] { return app.find("unlock-password") != nullptr; }));
  app.type("unlock-password", kMasterPassword);
  app.press("unlock-password", Qt::Key_Return);
  // The unlock alone brings up the dialog: the file is not opened a second time.
  ASSERT_TRUE(eventually([&] { return app.hasDialog("import-dialog"); }));
  // The name is shown without its folder, and its space must come back from the file URL as a
  // space, not as %20.
  EXPECT_EQ(app.find<VoText>("transfer-file-line")->text(), "File: team backup.qd");
}

// The damaged file must lead to its own screen, neither to the unlock form nor to a first run.
// Starting over asks for confirmation, then leads back to welcome.
TEST(VaultFlows, ADamagedVaultFileIsShownWithItsWayForwardAndSetAsideOnRequest) {
  VaultFixture vaults;
  vaults.create();
  {
    QFile file(vaults.dir.filePath("vault.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text breaks off inside the JSON object. Leaving the block closes the file, so the
    // restart below reads it in this state.
    file.write("{\"format\": \"quorindal-local-vault\", ");
  }
  vaults.restart();
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  ASSERT_EQ(app.screen(), RootScreen::damagedVault);
  app.click("damaged-start-over");
  ASSERT_TRUE(eventually([&] { return app.find("confirm-ok") != nullptr; }));
  app.click("confirm-ok");
  ASSERT_TRUE(eventually([&] { return app.screen() == RootScreen::welcome; }));
  // The name given to the kept file follows this prefix and is not fixed by the test.
  EXPECT_TRUE(app.toast().startsWith("The damaged file was kept as ")) << app.toast().toStdString();
}

}  // namespace
}  // namespace quorindal::test
