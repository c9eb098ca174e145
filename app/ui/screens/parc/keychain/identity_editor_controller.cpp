/*
 * Holds the form's four values as plain members, while state_ carries what observers follow: the
 * held record, the dirty flag and the two required flags. Each setter stores its value and then
 * goes through edited(). save() checks the fields, builds an immutable record, awaits the save
 * action and then adopts the result, so the next save reuses its id.
 */
#include "ui/screens/parc/keychain/identity_editor_controller.h"

#include "vault/vault_repository.h"

namespace quorindal {

IdentityEditorController::IdentityEditorController(IdentityItemPtr identity, VaultRepository& vault, Action save,
                                                   Action remove, QObject* parent)
    : QObject(parent), vault_(vault), save_(std::move(save)), remove_(std::move(remove)) {
  if (identity) {
    label_ = identity->label();
    username_ = identity->username();
    password_ = identity->password().value_or(QString());
    keyId_ = identity->sshKeyId();
  }
  // Moved only here, because the block above still reads from it. dirty stays false, so canSave()
  // starts false for an existing identity and true for a new one.
  state_.set(IdentityEditorState{.identity = std::move(identity)});
}

void IdentityEditorController::setLabel(const QString& label) {
  label_ = label;
  edited();
}

void IdentityEditorController::setUsername(const QString& username) {
  username_ = username;
  edited();
}

void IdentityEditorController::setPassword(const QString& password) {
  password_ = password;
  edited();
}

void IdentityEditorController::chooseKey(const std::optional<QString>& keyId) {
  keyId_ = keyId;
  edited();
}

QCoro::Task<bool> IdentityEditorController::save() {
  const bool labelMissing = label_.trimmed().isEmpty();
  const bool userMissing = username_.trimmed().isEmpty();
  // Both flags are written on each attempt, which also clears old ones: label "  " with user
  // "root" gives true and false, and the save action is not called.
  state_.update([&](IdentityEditorState& state) {
    state.labelRequired = labelMissing;
    state.userRequired = userMissing;
  });
  if (labelMissing || userMissing) co_return false;

  QString id;
  if (const IdentityItemPtr& held = current().identity) {
    id = held->id();
  } else {
    if (!newId_) newId_ = vault_.newId();
    id = *newId_;
  }
  // Only the record gets trimmed text; the form keeps what was typed. The password is not trimmed,
  // and an empty one is stored as none, which the constructor turns back into an empty string.
  auto record = std::make_shared<const IdentityItem>(
      id, Timestamp::now(),
      IdentityItem::Fields{.label = label_.trimmed(),
                           .username = username_.trimmed(),
                           .password = password_.isEmpty() ? std::nullopt : std::optional<QString>(password_),
                           .sshKeyId = keyId_});
  // The controller may be destroyed during the await; from then on no member may be touched, yet
  // the save did finish, hence true.
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> saving = save_(record);
  co_await std::move(saving);
  if (guard.gone()) co_return true;
  // The vault's own copy carries its time stamp; the record handed over serves when the save
  // went elsewhere.
  IdentityItemPtr stored = vault_.byId<IdentityItem>(id);
  state_.update([&](IdentityEditorState& state) {
    state.identity = stored ? stored : record;
    state.dirty = false;
  });
  co_return true;
}

QCoro::Task<void> IdentityEditorController::remove() {
  // A copy, so the record stays alive through the await whatever happens to the state.
  const IdentityItemPtr held = current().identity;
  if (!held) co_return;
  QCoro::Task<void> removing = remove_(held);
  co_await std::move(removing);
}

void IdentityEditorController::edited() {
  state_.update([](IdentityEditorState& state) { state.dirty = true; });
}

}  // namespace quorindal
