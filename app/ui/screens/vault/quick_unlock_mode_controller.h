#pragma once

// Choosing how the vault opens on this device. The mode shown is always the settings' own:
// after a refusal the vault puts it back to off.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"
#include "vault/vault_enums.h"

#include <QCoroTask>
#include <QObject>

namespace quorindal {

class SettingsController;

class QuickUnlockModeController : public QObject {
  Q_OBJECT

 public:
  explicit QuickUnlockModeController(SettingsController& settings, QObject* parent = nullptr);

  const Notifier<bool>& busy() const { return busy_; }
  // Does nothing while busy or for the mode already in force.
  QCoro::Task<void> select(QuickUnlockMode mode);

 Q_SIGNALS:
  void toast(const ScreenMessage& message);

 private:
  SettingsController& settings_;
  Notifier<bool> busy_{false};
  Lifetime life_;
};

}  // namespace quorindal
