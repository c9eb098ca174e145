/*
 * Shows either the vault's settings page or the unlock form, following the vault's status. The
 * settings page is built once and kept in the stack; the unlock view is made at a lock and dropped
 * at the next unlock. The rows write through the settings controller or open dialogs, and show
 * what the followed settings report. Recovery and account rows appear only when their services
 * exist, which is decided while the page is built.
 */
#include "ui/screens/vault/vault_screen.h"

#include "api/recovery_actions.h"
#include "l10n/follow_text.h"
#include "ui/app/app_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/account/account_section.h"
#include "ui/screens/transfer/transfer_section.h"
#include "ui/screens/vault/change_password_dialog.h"
#include "ui/screens/vault/quick_unlock_mode_control.h"
#include "ui/screens/vault/rotate_recovery_key_dialog.h"
#include "ui/screens/vault/unlock_view.h"
#include "ui/screens/vault/vault_metrics.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

namespace {

// A label (and an optional note under it) with its control at the right.
QWidget* settingRow(const Text& label, const Text* note, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(followedText(label, [](const Vo& vo) { return vo.type.body(); }));
  if (note) texts->addWidget(wrappedText(*note, [](const Vo& vo) { return vo.type.smallMuted(); }));
  // The texts take the stretch, so the control keeps its own width at the right edge and long
  // notes wrap beside it.
  layout->addLayout(texts, 1);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

VaultScreen::VaultScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("vault-screen");
  // Read before buildUnlocked() runs, which decides by it whether the recovery row is made.
  hasRecovery_ = ProviderScope::of(parent).read(recoveryActionsProvider) != nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);
  unlocked_ = buildUnlocked();
  stack_->addWidget(unlocked_);
  // Followed last, since showStatus() needs both the stack and the unlocked page.
  follow(this, vaultStatusProvider, [this](VaultStatus status) { showStatus(status); });
}

// The pointer is null while the vault is unlocked, so the answer is then false without asking the
// stack.
bool VaultScreen::showsUnlock() const { return unlock_ && stack_->currentWidget() == unlock_; }

void VaultScreen::showStatus(VaultStatus status) {
  // Any status other than unlocked leads to the unlock view.
  if (status == VaultStatus::unlocked) {
    stack_->setCurrentWidget(unlocked_);
    // A new unlock view (and its one automatic prompt) for the next lock.
    if (unlock_) {
      // Deleted later rather than now, because the status can change while the view's own unlock
      // call is still running. The pointer is cleared at once, so a lock that follows immediately
      // builds a new view instead of reusing the one about to go.
      unlock_->deleteLater();
      unlock_ = nullptr;
    }
    return;
  }
  // A further status that is not unlocked keeps the existing view, with the password typed so far
  // and the mark that its automatic prompt has been tried.
  if (!unlock_) {
    unlock_ = new VaultUnlockView(true, this);
    stack_->addWidget(unlock_);
  }
  stack_->setCurrentWidget(unlock_);
}

QWidget* VaultScreen::buildUnlocked() {
  auto* page = new CentredColumn(vault::kVaultPageWidth);
  page->setObjectName("vault-unlocked");
  // The page belongs to this screen until the stack takes it over in the constructor.
  page->setParent(this);
  QVBoxLayout* column = page->column();

  auto* heading = new QWidget;
  auto* headingLine = new QHBoxLayout(heading);
  headingLine->setContentsMargins(0, 0, 0, 0);
  headingLine->setSpacing(8);
  auto* openLock = new VoIconView(shellIcon(ShellIcon::lockOpen), 20, [](const Vo& vo) { return vo.colors.ink; });
  openLock->setObjectName("vault-heading-icon");
  headingLine->addWidget(openLock);
  headingLine->addWidget(followedText(vaultUnlocked, [](const Vo& vo) { return vo.type.heading(); }), 1);
  auto* lock = new VoButton(
      QString(),
      [this] {
        // The scope is looked up at the press, not held from the time the page was built.
        ProviderContainer& state = ProviderScope::of(this);
        lockVaultByUser(state);
      },
      VoButtonVariant::secondary);
  followText(lock, lockVault, &VoButton::setLabel);
  lock->setObjectName("vault-lock");
  lock->setIcon(shellIcon(ShellIcon::lockClosed));
  // Below 440 pixels the button goes under the heading, aligned right.
  auto* headingRow = new VoActionRow(heading, {lock});
  headingRow->setObjectName("vault-heading");
  column->addWidget(headingRow);
  column->addWidget(wrappedText(encryptedHere, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addSpacing(8);
  column->addWidget(followedText(security, [](const Vo& vo) { return vo.type.bodyStrong(); }));
  column->addWidget(new QuickUnlockModeControl(this));

  column->addWidget(hairline());
  auto* autoLockSelect = new VoSelect<int>;
  autoLockSelect->setObjectName("vault-auto-lock");
  autoLockSelect->setFixedWidth(vault::kAutoLockSelectWidth);
  // The labels carry translated text, so the whole list is built anew for each language. The item
  // values are plain minutes and stay the same: 15 is stored as 15 whatever its label says.
  followLanguage(autoLockSelect, [autoLockSelect](const AppLocalizations& t) {
    std::vector<VoMenuItem<int>> items;
    for (int minutes : {1, 2, 5, 15, 30, 60}) {
      items.push_back(VoMenuItem<int>{minutes, t.text(autoLockAfter, {{"minutes", QString::number(minutes)}})});
    }
    // Zero stands for no automatic lock, so it is listed apart from the real durations and has a
    // text without a number.
    items.push_back(VoMenuItem<int>{0, t.text(autoLockNever)});
    autoLockSelect->setItems(items);
  });
  // A choice goes only to the settings controller; the subscription below sets the shown value
  // from the settings, so a change made elsewhere appears here too.
  autoLockSelect->setOnChanged(
      [this](const int& minutes) { ProviderScope::of(this).read(settingsProvider)->setAutoLock(minutes); });
  follow(autoLockSelect, settingsProvider, &SettingsController::state,
         [autoLockSelect](const AppSettings& s) { autoLockSelect->setValue(s.autoLockMinutes); });
  column->addWidget(settingRow(autoLock, nullptr, autoLockSelect));

  column->addWidget(hairline());
  auto* edit = new VoButton(
      QString(), [this] { showChangePasswordDialog(this); }, VoButtonVariant::secondary);
  // The local button hides the catalogue text of the same name, so the text needs its namespace
  // here. The recovery button below has another name and can use its text directly.
  followText(edit, vault_texts::edit, &VoButton::setLabel);
  edit->setObjectName("vault-change-password");
  // The small size is for devices without touch; it is chosen once, while the page is built.
  edit->setSmall(!Vo::of(this).touch());
  column->addWidget(settingRow(changeMasterPassword, nullptr, edit));

  // Without recovery actions the row and its line are left out together, so no stray line remains.
  if (hasRecovery_) {
    column->addWidget(hairline());
    auto* renewButton = new VoButton(
        QString(), [this] { showRotateRecoveryKeyDialog(this); }, VoButtonVariant::secondary);
    followText(renewButton, renew, &VoButton::setLabel);
    renewButton->setObjectName("vault-renew-recovery-key");
    renewButton->setSmall(!Vo::of(this).touch());
    column->addWidget(settingRow(recoveryKey, &recoveryKeyNote, renewButton));
  }
  column->addSpacing(16);
  // The account is optional, and absent from a build without its service.
  if (ProviderScope::of(this).read(engineProvider)->account) {
    column->addWidget(new AccountSection(this));
    column->addSpacing(16);
  }
  column->addWidget(new TransferSection(this));
  // The stretch takes the height left over, so on a tall window the rows stay together at the top.
  column->addStretch();
  return page;
}

}  // namespace quorindal
