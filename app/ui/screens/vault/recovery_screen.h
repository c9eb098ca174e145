#pragma once

// Regaining access to this device's vault with its recovery key when the master password is
// lost; a full page over the window.

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace quorindal {

class RecoveryActions;
class RecoveryController;
class VaultRepository;
class VoButton;
class VoStrengthMeter;
class VoText;
class VoTextField;

class VaultRecoveryScreen : public QWidget {
  Q_OBJECT

 public:
  // `close`: closes the page.
  VaultRecoveryScreen(QWidget* context, std::function<void()> close, QWidget* parent = nullptr);
  ~VaultRecoveryScreen() override;

  RecoveryController* controller() const { return controller_; }

 private:
  void refresh();
  void submit();

  std::shared_ptr<RecoveryActions> actions_;
  std::shared_ptr<VaultRepository> vault_;
  RecoveryController* controller_;
  std::function<void()> close_;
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
QCoro::Task<void> showVaultRecovery(QWidget* context);

}  // namespace quorindal
