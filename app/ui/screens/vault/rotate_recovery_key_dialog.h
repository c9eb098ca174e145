#pragma once

// Renewing the recovery key: the master password is asked, the new key is shown once the vault
// holds it, and only "Done" (after the written-down tick) closes the dialog then. Escape closes
// it only before the renewal, never while it runs.

#include "core/lifetime.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace quorindal {

class Clock;
class RecoveryActions;
class RotateRecoveryKeyController;
class VoButton;
class VoCheckbox;
class VoText;
class VoTextField;

class RotateRecoveryKeyDialog : public QWidget {
  Q_OBJECT

 public:
  RotateRecoveryKeyDialog(QWidget* context, std::function<void()> close, QWidget* parent = nullptr);

  RotateRecoveryKeyController* controller() const { return controller_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void run();

  std::shared_ptr<RecoveryActions> actions_;
  std::shared_ptr<Clock> clock_;
  RotateRecoveryKeyController* controller_;
  std::function<void()> close_;
  QWidget* asking_;
  VoTextField* password_;
  VoButton* cancel_;
  VoButton* renew_;
  QWidget* shown_;
  QVBoxLayout* keyHolder_;
  QWidget* keyDisplay_ = nullptr;
  VoCheckbox* writtenDown_;
  VoButton* done_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// Shows the dialog (460 wide, not closed by a click outside); completes when it closes.
QCoro::Task<void> showRotateRecoveryKeyDialog(QWidget* context);

}  // namespace quorindal
