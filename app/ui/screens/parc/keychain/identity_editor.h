/*
 * A QWidget whose values and save and delete logic live in one IdentityEditorController, while the
 * widget holds its input fields, footer and collaborators by pointer or reference. Tests and
 * callers reach both sides through the accessors. VaultRepository, IdentityItemPtr and
 * std::function arrive through the controller's header, which therefore has to stay included here.
 */
#pragma once

// The identity editor: name, user, password and key of one identity, saved or
// deleted through the actions of the keychain that opened it.

#include "core/lifetime.h"
#include "ui/screens/parc/keychain/identity_editor_controller.h"

#include <QWidget>

namespace quorindal {

class AppLocalizations;
class VoField;
class VoInspector;
class VoSecretField;
class VoTextField;
template <typename T>
class VoSelect;

class IdentityEditor : public QWidget {
  Q_OBJECT

 public:
  // `identity` null: a new identity.
  IdentityEditor(IdentityItemPtr identity, std::function<void()> onClose, IdentityEditorController::Action save,
                 IdentityEditorController::Action remove, VaultRepository& vault, const AppLocalizations& t,
                 QWidget* parent = nullptr);

  IdentityEditorController& controller() const { return *controller_; }
  VoTextField* nameField() const { return name_; }
  VoTextField* userField() const { return user_; }
  VoTextField* passwordField() const { return password_; }
  VoSelect<QString>* keyChoice() const { return key_; }
  VoSecretField* storedPassword() const { return stored_; }
  VoInspector* inspector() const { return inspector_; }

  // Yields nothing, so a caller that must tell a missing field from a finished save reads
  // labelRequired and userRequired from controller().current().
  QCoro::Task<void> save();
  QCoro::Task<void> confirmDelete();

 private:
  void refreshKeys();
  void refreshState();
  void rebuildFooter();

  void retranslate();

  const AppLocalizations* t_;
  // Held by reference, so the vault has to outlive this widget.
  VaultRepository& vault_;
  std::function<void()> onClose_;
  // No default value, unlike the widget pointers below: the constructor has to set it before
  // controller() is called.
  IdentityEditorController* controller_;
  QString openedLabel_;
  VoTextField* name_ = nullptr;
  VoTextField* user_ = nullptr;
  VoTextField* password_ = nullptr;
  VoSelect<QString>* key_ = nullptr;
  VoField* keyField_ = nullptr;
  VoSecretField* stored_ = nullptr;
  VoInspector* inspector_ = nullptr;
  QWidget* footerHost_ = nullptr;
  QWidget* footer_ = nullptr;
  bool footerDirty_ = false;
  bool footerNew_ = true;
  // Declared last, so it is destroyed before the other members.
  Lifetime life_;
};

}  // namespace quorindal
