#pragma once

// Replacing the master password of the open vault. The new one follows the rule of every new
// master password: not weak, and typed twice alike.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/vault/vault_message.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct ChangePasswordState {
  bool busy = false;
  std::optional<ScreenMessage> currentError;
  std::optional<ScreenMessage> confirmationError;
  std::optional<ScreenMessage> generalError;
  bool operator==(const ChangePasswordState&) const = default;
};

class ChangePasswordController : public QObject {
  Q_OBJECT

 public:
  explicit ChangePasswordController(VaultRepository& vault, QObject* parent = nullptr);

  const Notifier<ChangePasswordState>& state() const { return state_; }
  const ChangePasswordState& current() const { return state_.value(); }

  QCoro::Task<void> save(QString currentPassword, QString newPassword, QString confirmation);

 Q_SIGNALS:
  // The vault is sealed under the new password: close the dialog and show `toast`.
  void changed(const ScreenMessage& toast);

 private:
  VaultRepository& vault_;
  Notifier<ChangePasswordState> state_;
  Lifetime life_;
};

}  // namespace quorindal
