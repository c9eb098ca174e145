#pragma once

// The vault's page in the main area: while unlocked, locking, quick unlock, auto lock, the master
// password, the recovery key and the transfer of the vault; while locked, the unlock form.

#include "vault/vault_status.h"

#include <QWidget>

class QStackedWidget;

namespace quorindal {

class VaultUnlockView;
class VoSelectBase;

class VaultScreen : public QWidget {
  Q_OBJECT

 public:
  explicit VaultScreen(QWidget* parent = nullptr);

  bool showsUnlock() const;

 private:
  QWidget* buildUnlocked();
  void showStatus(VaultStatus status);

  QStackedWidget* stack_;
  QWidget* unlocked_ = nullptr;
  VaultUnlockView* unlock_ = nullptr;
  bool hasRecovery_ = false;
};

}  // namespace quorindal
