#pragma once

// Regaining access to the vault when the master password is lost, with the recovery key on this
// device or through the account; a full page over the window.

#include "ui/screens/vault/recovery_controller.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class RecoveryActions;
class VaultRepository;
class VoButton;
class VoLinkButton;
class VoSegmentedBase;
class VoStrengthMeter;
class VoText;
class VoTextField;

class VaultRecoveryScreen : public QWidget {
  Q_OBJECT

 public:
  // `close`: closes the page. `email` prefills the account's address.
  VaultRecoveryScreen(QWidget* context, std::function<void()> close, RecoveryMode mode = RecoveryMode::local,
                      std::optional<QString> email = std::nullopt, QWidget* parent = nullptr);
  ~VaultRecoveryScreen() override;

  RecoveryController* controller() const { return controller_; }

 private:
  void refresh();
  void submit();
  void sendCode();

  std::shared_ptr<RecoveryActions> actions_;
  std::shared_ptr<VaultRepository> vault_;
  RecoveryController* controller_;
  std::function<void()> close_;
  VoSegmentedBase* mode_;
  VoText* hintLocal_;
  VoText* hintAccount_;
  QWidget* emailBlock_;
  VoTextField* email_;
  VoButton* send_;
  QWidget* codeBlock_;
  VoText* codeNote_;
  VoLinkButton* resend_;
  VoTextField* code_;
  QWidget* keyBlock_;
  VoTextField* key_;
  VoText* counter_;
  VoTextField* password_;
  VoStrengthMeter* meter_;
  VoTextField* confirmation_;
  VoText* general_;
  VoButton* back_;
  VoButton* submit_;
};

// Shows the recovery page over the window of `context`; completes when it closes.
QCoro::Task<void> showVaultRecovery(QWidget* context, std::optional<QString> email = std::nullopt,
                                    RecoveryMode mode = RecoveryMode::local);

}  // namespace quorindal
