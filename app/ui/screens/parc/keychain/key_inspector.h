#pragma once

// The key inspector: a vault key's details, its public line to copy, its
// secrets behind the vault's lock, the records that use it, and its deletion
// and installation on a host.

#include "core/lifetime.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorindal {

class AppLocalizations;
class VoButton;
class VoSecretField;
class VoSectionTitle;
class VoText;

class KeyInspector : public QWidget {
  Q_OBJECT

 public:
  using DeleteAction = std::function<QCoro::Task<void>()>;
  KeyInspector(SshKeyItemPtr key, std::function<void()> onClose, DeleteAction onDelete, const AppLocalizations& t,
               QWidget* parent = nullptr);

  const SshKeyItemPtr& key() const { return key_; }
  VoButton* copyButton() const { return copy_; }
  VoButton* deleteButton() const { return delete_; }
  VoButton* installButton() const { return install_; }
  VoSecretField* privateKeyField() const { return privateKey_; }
  VoSecretField* passphraseField() const { return passphrase_; }
  QString usageTitle() const;
  QStringList usageLines() const;

  // Puts the public line on the clipboard, cleared 30 s later when it still
  // holds it.
  void copyPublicKey();
  // Asks, then runs the delete action.
  QCoro::Task<void> confirmDelete();
  QCoro::Task<void> openInstallSheet();

 private:
  void refreshUsage();
  void refreshReveal(bool unlocked);

  SshKeyItemPtr key_;
  DeleteAction onDelete_;
  VoButton* copy_ = nullptr;
  VoButton* delete_ = nullptr;
  VoButton* install_ = nullptr;
  VoSecretField* privateKey_ = nullptr;
  VoSecretField* passphrase_ = nullptr;
  VoSectionTitle* usageTitle_ = nullptr;
  QWidget* usage_ = nullptr;
  QVBoxLayout* usageLines_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
