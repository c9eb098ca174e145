// The first-run, unlock, vault, transfer, shortcut and groups screens take another language
// while open: the user's choice in the settings switches it, and what was typed, the focus and
// the selection stay where they were. Opening each of them shows no control as a window of its own.

#include "flows_fixture.h"

#include "ui/app/settings_controller.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/vault/unlock_controller.h"
#include "ui/screens/vault/unlock_view.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_select.h"

#include <QFile>

namespace quorindal::test {
namespace {

// Each row of kScreens runs as one test: a vault in the state the row asks for, a root window over
// it, and the row's steps to the screen. The test notes what one control says, puts the focus and
// selection in place, switches from English to French and back, and checks that the same widgets
// are still there. The first switch to English also goes through chooseLanguage, so the starting
// words do not depend on the machine's locale. Failures inside the opening steps end only those
// steps, so the test asks for them before going on.
void chooseLanguage(RootHarness& app, const QString& code) {
  runTask(app.container->read(settingsProvider)->setLocale(code));
  QApplication::processEvents();
}

// What a control says: a button's label, a text, a select's choice, a card's name.
QString said(QWidget* control) {
  // The first matching cast wins, so the general semantic label is asked for only when none of the
  // more specific types fits. The fallback text matches no row's French, so a control of another
  // type fails the test.
  if (auto* button = qobject_cast<VoButton*>(control)) return button->label();
  if (auto* link = qobject_cast<VoLinkButton*>(control)) return link->label();
  if (auto* text = qobject_cast<VoText*>(control)) return text->text();
  if (auto* select = qobject_cast<VoSelectBase*>(control)) return select->displayText();
  if (auto* interactive = qobject_cast<VoInteractive*>(control)) return interactive->semanticLabel();
  return QStringLiteral("<no words>");
}

// QPlainTextEdit gives line breaks in a selection as U+2029, so comparing this with the field's
// text works for a single line, which is what the test types. Another kind of editor gives an
// empty string, which fails against the non-empty typed text.
QString selectionOf(QWidget* editor) {
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->selectedText();
  if (auto* lines = qobject_cast<QPlainTextEdit*>(editor)) return lines->textCursor().selectedText();
  return QString();
}

// firstRun leaves the fixture without a vault; the other three create one. locked then locks it,
// and damaged overwrites its file and restarts.
enum class Start { firstRun, unlocked, locked, damaged };

// The name also goes into the test's name and the screenshots' file names, so it must be unique,
// even once its hyphens are removed.
struct OpenScreen {
  const char* name;
  Start start;
  std::function<void(RootHarness&)> open;  // from the root's first screen to this one
  const char* field;                       // typed into and selected; none: the control takes the focus
  const char* control;                     // a control whose words change
  // Read with fromUtf8, so the accents need this source to be compiled as UTF-8.
  const char* french;                      // its words in French
};

// A failed ASSERT returns from this helper alone; the caller runs on until the test checks
// HasFatalFailure.
void clickThenWaitFor(RootHarness& app, const char* control, const char* shown) {
  app.click(control);
  ASSERT_TRUE(eventually([&] { return app.find(shown) != nullptr; })) << shown;
}

// The unlock form once its first automatic prompt is over (it hides the form while it runs).
void waitForTheUnlockForm(RootHarness& app) {
  ASSERT_TRUE(eventually([&] {
    auto* view = app.window->findChild<VaultUnlockView*>();
    if (!view || !view->isVisible()) return false;
    const UnlockState& s = view->controller()->current();
    // autoPrompted keeps the wait from ending before the prompt has begun; the two running flags
    // keep it from ending before the prompt is over.
    return s.autoPrompted && !s.automaticRunning && !s.busy && app.find("unlock-password") != nullptr;
  }));
}

const OpenScreen kScreens[] = {
    {"welcome", Start::firstRun, [](RootHarness&) {}, nullptr, "welcome-local", "Continuer sans compte"},
    {"onboarding", Start::firstRun,
     [](RootHarness& app) { clickThenWaitFor(app, "welcome-local", "onboarding-password"); }, "onboarding-password",
     "onboarding-create", "Créer le coffre"},
    {"unlock", Start::locked, [](RootHarness& app) { waitForTheUnlockForm(app); }, "unlock-password", "unlock-submit",
     "Déverrouiller"},
    {"recovery", Start::locked,
     [](RootHarness& app) {
       waitForTheUnlockForm(app);
       clickThenWaitFor(app, "unlock-lost-password", "recovery-key");
     },
     "recovery-key", "recovery-submit", "Retrouver l'accès"},
    {"damaged", Start::damaged, [](RootHarness&) {}, nullptr, "damaged-start-over",
     "Mettre le fichier de côté et recommencer"},
    {"damaged-confirmation", Start::damaged,
     [](RootHarness& app) { clickThenWaitFor(app, "damaged-start-over", "confirm-ok"); }, nullptr, "confirm-ok",
     "Mettre le fichier de côté et recommencer"},
    {"vault-page", Start::unlocked, [](RootHarness& app) { app.openVaultPage(); }, nullptr, "vault-auto-lock",
     "Jamais"},
    {"change-password", Start::unlocked,
     [](RootHarness& app) {
       app.openVaultPage();
       clickThenWaitFor(app, "vault-change-password", "password-current");
     },
     "password-current", "password-save", "Enregistrer"},
    {"rotate-recovery-key", Start::unlocked,
     [](RootHarness& app) {
       app.openVaultPage();
       clickThenWaitFor(app, "vault-renew-recovery-key", "rotate-password");
     },
     "rotate-password", "rotate-renew", "Renouveler"},
    {"export", Start::unlocked,
     [](RootHarness& app) {
       app.openVaultPage();
       clickThenWaitFor(app, "export-encrypted", "export-passphrase");
     },
     "export-passphrase", "export-primary", "Exporter"},
    {"import", Start::unlocked,
     [](RootHarness& app) {
       app.openVaultPage();
       clickThenWaitFor(app, "import-encrypted", "import-passphrase");
     },
     "import-passphrase", "transfer-choose-file", "Choisir un fichier"},
    {"ssh-config-import", Start::unlocked,
     [](RootHarness& app) {
       app.openVaultPage();
       clickThenWaitFor(app, "ssh-config-import-open", "ssh-config-text");
     },
     "ssh-config-text", "ssh-config-import", "Importer"},
    {"shortcut-recorder", Start::unlocked,
     [](RootHarness& app) {
       clickThenWaitFor(app, "rail-settings", "shortcut-lock_vault");
       clickThenWaitFor(app, "shortcut-lock_vault", "shortcut-recorder");
     },
     nullptr, "shortcut-record-title", "Verrouiller le coffre"},
    {"groups-manager", Start::unlocked,
     [](RootHarness& app) {
       // The manager is opened by a direct call on the parc screen, so that screen must exist
       // first. The vault holds no host, and French takes the singular for zero, hence "0 hôte".
       ASSERT_TRUE(eventually([&] { return app.find("parc-screen") != nullptr; }));
       showGroupsManager(app.find("parc-screen"));
       ASSERT_TRUE(eventually([&] { return app.find("groups-ungrouped-count") != nullptr; }));
     },
     nullptr, "groups-ungrouped-count", "0 hôte"},
};

class AnOpenScreen : public testing::TestWithParam<OpenScreen> {};

TEST_P(AnOpenScreen, TakesAnotherLanguageKeepingWhatWasTypedTheFocusAndTheSelection) {
  const OpenScreen& screen = GetParam();
  VaultFixture vaults;
  // create() leaves the vault unlocked, so Start::unlocked needs no further step.
  if (screen.start != Start::firstRun) vaults.create();
  if (screen.start == Start::locked) runTask(vaults.vault->lock());
  if (screen.start == Start::damaged) {
    QFile file(vaults.dir.filePath("vault.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The JSON stops after its first member, so it cannot be parsed. The file is closed before the
    // restart so that the new vault reads these bytes.
    file.write("{\"format\": \"quorindal-local-vault\", ");
    file.close();
    vaults.restart();
  }
  // Made before the harness, so that it is already there when the root window and its controls are
  // first shown.
  WindowsShown windows;
  auto harness = std::make_unique<RootHarness>(vaults);
  RootHarness& app = *harness;
  chooseLanguage(app, "en");
  screen.open(app);
  if (testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(windows.besides(app.window.get()), QStringList()) << "a control shown as a window of its own";

  QWidget* control = app.find(screen.control);
  ASSERT_NE(control, nullptr) << screen.control;
  const QString english = said(control);
  QWidget* focused = control;
  QString typed;
  if (screen.field) {
    app.type(screen.field, QStringLiteral("typed before the switch"));
    typed = app.find<VoTextField>(screen.field)->text();  // as the field's filter keeps it
    ASSERT_FALSE(typed.isEmpty());
    focused = app.find<VoTextField>(screen.field)->editor();
    focused->setFocus();
    // Select all, then check it: without a selection proved here, the comparison after the switch
    // would show nothing.
    QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(selectionOf(focused), typed);
  } else {
    control->setFocus();
  }
  // The window's own focusWidget() is used because it remembers the focus even while the window is
  // not the active one.
  ASSERT_EQ(app.window->focusWidget(), focused);
  app.shoot(QStringLiteral("language-%1-en").arg(screen.name));

  chooseLanguage(app, "fr");
  // Fatal on purpose: if the screen had been rebuilt, control would point to a deleted widget and
  // the next line would read it.
  ASSERT_EQ(app.find(screen.control), control) << "the same control, not one made again";
  EXPECT_EQ(said(control), QString::fromUtf8(screen.french));
  EXPECT_EQ(app.window->focusWidget(), focused);
  if (screen.field) {
    EXPECT_EQ(app.find<VoTextField>(screen.field)->text(), typed);
    EXPECT_EQ(selectionOf(focused), typed);
  }
  app.shoot(QStringLiteral("language-%1-fr").arg(screen.name));

  chooseLanguage(app, "en");
  EXPECT_EQ(said(control), english) << "and back";
}

INSTANTIATE_TEST_SUITE_P(ScreenLanguage, AnOpenScreen, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<OpenScreen>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "vault-page" becomes "vaultpage".
                           QString name = QString::fromLatin1(info.param.name);
                           return name.remove(QLatin1Char('-')).toStdString();
                         });

}  // namespace
}  // namespace quorindal::test
