/*
 * Edits one identity: name, user, password and key choice. Each field reports its changes to the
 * IdentityEditorController, whose state comes back through refreshState() as field errors, titles
 * and a new footer. Vault changes refresh the key choices, and the vault's status also decides
 * whether passwords can be edited or revealed. footerDirty_ and footerNew_ record what the current
 * footer was built for, so it is replaced only when one of them changes. Saving and deleting are
 * coroutines that report a vault refusal as a toast.
 */
#include "ui/screens/parc/keychain/identity_editor.h"

#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_binding.h"
#include "ui/app/providers.h"
#include "ui/screens/parc/keychain/keychain_model.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// The key choice's value for "None": no vault id is empty.
const QString kNoKey;

}  // namespace

IdentityEditor::IdentityEditor(IdentityItemPtr identity, std::function<void()> onClose,
                               IdentityEditorController::Action save, IdentityEditorController::Action remove,
                               VaultRepository& vault, const AppLocalizations& t, QWidget* parent)
    : QWidget(parent),
      t_(&t),
      vault_(vault),
      onClose_(std::move(onClose)),
      controller_(new IdentityEditorController(identity, vault, std::move(save), std::move(remove), this)) {
  setObjectName(QStringLiteral("identity-editor"));
  const bool isNew = !identity;
  // Kept apart from the form's text so that the delete question can name the identity as it was
  // opened.
  openedLabel_ = identity ? identity->label() : QString();

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  VoTextFieldOptions nameOptions;
  nameOptions.label = t.text(keychain_texts::name);
  nameOptions.autofocus = isNew;
  nameOptions.onChanged = [this](const QString& text) { controller_->setLabel(text); };
  name_ = new VoTextField(nameOptions);
  name_->setObjectName(QStringLiteral("identity-name"));
  name_->setText(controller_->label());
  column->addWidget(name_);

  VoTextFieldOptions userOptions;
  userOptions.label = t.text(keychain_texts::user);
  userOptions.mono = true;
  userOptions.copyable = true;
  userOptions.pasteable = true;
  userOptions.onChanged = [this](const QString& text) { controller_->setUsername(text); };
  user_ = new VoTextField(userOptions);
  user_->setObjectName(QStringLiteral("identity-user"));
  user_->setText(controller_->username());
  column->addWidget(user_);

  VoTextFieldOptions passwordOptions;
  passwordOptions.label = t.text(keychain_texts::password);
  passwordOptions.obscure = true;
  passwordOptions.copyable = true;
  passwordOptions.pasteable = true;
  passwordOptions.onChanged = [this](const QString& text) { controller_->setPassword(text); };
  password_ = new VoTextField(passwordOptions);
  password_->setObjectName(QStringLiteral("identity-password"));
  password_->setText(controller_->password());
  column->addWidget(password_);

  key_ = new VoSelect<QString>;
  key_->setObjectName(QStringLiteral("identity-key"));
  // The "None" entry reaches the controller as no key at all, not as an id. The control's own
  // value is then set here.
  key_->setOnChanged([this](const QString& id) {
    controller_->chooseKey(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    key_->setValue(id);
  });
  keyField_ = new VoField(t.text(keychain_texts::key), key_);
  column->addWidget(keyField_);

  // This second field exists only when the identity came with a stored password, so stored_ can be
  // null and each later use has to check it.
  if (identity && identity->password()) {
    stored_ = new VoSecretField(t.text(keychain_texts::password), identity->password(), false);
    stored_->setObjectName(QStringLiteral("identity-stored-password"));
    column->addWidget(stored_);
  }

  footerHost_ = new QWidget;
  auto* footerLayout = new QVBoxLayout(footerHost_);
  footerLayout->setContentsMargins(16, 10, 16, 10);
  inspector_ = new VoInspector(isNew ? t.text(keychain_texts::newIdentity) : identity->label(),
                               identity ? std::optional<QString>(identity->username()) : std::nullopt, body, onClose_,
                               {}, footerHost_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inspector_);
  // Runs before the state is connected, so footerDirty_ and footerNew_ already describe a real
  // footer when refreshState() first compares them.
  rebuildFooter();

  connect(&controller_->state(), &NotifierSignals::changed, this, [this] { refreshState(); });
  follow(this, vaultRevisionProvider, [this](qint64) { refreshKeys(); });
  // Unless the vault is unlocked, the password field is disabled and the stored password cannot be
  // revealed. The key list is read again because the vault's status has changed.
  follow(this, vaultStatusProvider, [this](VaultStatus status) {
    const bool unlocked = status == VaultStatus::unlocked;
    password_->setEnabled(unlocked);
    if (stored_) stored_->setCanReveal(unlocked);
    refreshKeys();
  });
  follow(this, clockProvider, [this](const std::shared_ptr<Clock>& clock) {
    password_->setClock(clock.get());
    user_->setClock(clock.get());
    if (stored_) stored_->setClock(clock.get());
  });
  refreshKeys();
  followCatalogue(this, t_, [this] { retranslate(); });
}

// Sets every visible label again from the current catalogue. The title is touched only for a new
// identity, since otherwise it is the identity's own name. Key list, errors and footer carry
// translated words too, so they are rebuilt through their usual methods.
void IdentityEditor::retranslate() {
  const AppLocalizations& t = *t_;
  name_->setLabel(t.text(keychain_texts::name));
  user_->setLabel(t.text(keychain_texts::user));
  password_->setLabel(t.text(keychain_texts::password));
  keyField_->setLabel(t.text(keychain_texts::key));
  if (stored_) stored_->setLabel(t.text(keychain_texts::password));
  if (controller_->isNew()) inspector_->setTitle(t.text(keychain_texts::newIdentity));
  refreshKeys();
  refreshState();
  rebuildFooter();
}

// Builds the choices from scratch, "None" first, then one entry per key with its label and
// algorithm. The selected value comes from the controller, so the user's unsaved choice survives a
// vault change.
void IdentityEditor::refreshKeys() {
  std::vector<VoMenuItem<QString>> items{{.value = kNoKey, .label = t_->text(keychain_texts::noKey)}};
  for (const SshKeyItemPtr& key : vault_.allOf<SshKeyItem>()) {
    items.push_back(
        {.value = key->id(), .label = key->label() + QStringLiteral(" · ") + keyAlgorithmLabel(key->algorithm())});
  }
  key_->setItems(std::move(items));
  // A key gone from the vault matches no choice: the control then shows none.
  key_->setValue(controller_->keyId().value_or(kNoKey));
}

void IdentityEditor::refreshState() {
  const IdentityEditorState& state = controller_->current();
  const QString required = t_->text(keychain_texts::required);
  name_->setError(state.labelRequired ? std::optional<QString>(required) : std::nullopt);
  user_->setError(state.userRequired ? std::optional<QString>(required) : std::nullopt);
  // True only on the first refresh after a new identity was saved: the footer still dates from the
  // unsaved form while the controller has an identity. The rebuild below resets footerNew_, so the
  // block does not run again.
  if (footerNew_ && !controller_->isNew()) {
    // Saved for the first time: from now on the editor of that identity.
    const IdentityItemPtr& stored = state.identity;
    openedLabel_ = stored->label();
    inspector_->setTitle(stored->label());
    inspector_->setSubtitle(stored->username());
  }
  // Once the form is dirty, further typing leaves both values as they are and the footer stays in
  // place.
  if (state.dirty != footerDirty_ || controller_->isNew() != footerNew_) rebuildFooter();
}

void IdentityEditor::rebuildFooter() {
  footerDirty_ = controller_->current().dirty;
  footerNew_ = controller_->isNew();
  VoEditorFooter::Options options;
  options.saveLabel = t_->text(keychain_texts::save);
  options.cancelLabel = t_->text(keychain_texts::cancel);
  options.onCancel = onClose_;
  // Without a callback the footer has no save action to run. Delete is likewise offered only once
  // the identity exists in the vault.
  if (controller_->canSave()) options.onSave = [this] { save(); };
  if (!footerNew_) {
    options.deleteLabel = t_->text(keychain_texts::deleteLabel);
    options.onDelete = [this] { confirmDelete(); };
  }
  options.dirty = footerDirty_;
  options.dirtyNote = t_->text(keychain_texts::unsavedChanges);
  // Harmless on the first call, when there is no footer yet. Deleting the old one also takes it
  // out of the layout before the new one is added.
  delete footer_;
  footer_ = new VoEditorFooter(options);
  footerHost_->layout()->addWidget(footer_);
  footer_->show();  // at once, not at the next turn of the event loop: the form
                    // is already shown
}

QCoro::Task<void> IdentityEditor::save() {
  const LifetimeGuard guard = life_.guard();
  // Fetched before the wait, because the editor may be gone when the save fails; the window can
  // outlive it and still show the message.
  QPointer<QWidget> window = this->window();
  const AppLocalizations& t = *t_;
  try {
    QCoro::Task<bool> saving = controller_->save();
    co_await std::move(saving);
  } catch (const VaultException& error) {
    // The form stays open and dirty; the refusal is told once.
    if (window) VoToasts::show(window, t.text(keychain_texts::somethingWentWrong, {{"detail", error.code()}}));
  }
  if (guard.gone()) co_return;
}

QCoro::Task<void> IdentityEditor::confirmDelete() {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = *t_;
  const QString label = controller_->current().identity ? controller_->current().identity->label() : openedLabel_;
  QCoro::Task<bool> asking =
      confirmVo(this, {wordsOf(keychain_texts::cancel), wordsOf(keychain_texts::deleteLabel),
                       [named = openedLabel_.isEmpty() ? label : openedLabel_](const AppLocalizations& now) {
                         return now.text(keychain_texts::deleteTitle, {{"label", named}});
                       }});
  const bool confirmed = co_await std::move(asking);
  if (guard.gone() || !confirmed) co_return;
  // Read only after the guard has confirmed that the editor survived the dialog, and held weakly
  // because the removal is another wait.
  QPointer<QWidget> window = this->window();
  try {
    QCoro::Task<void> removing = controller_->remove();
    co_await std::move(removing);
  } catch (const VaultException& error) {
    if (window) VoToasts::show(window, t.text(keychain_texts::somethingWentWrong, {{"detail", error.code()}}));
  }
}

}  // namespace quorindal
