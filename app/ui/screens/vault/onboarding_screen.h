#pragma once

// The first run of a device: the master password, the vault, its recovery key shown once and one
// group typed back, then quick unlock when the device offers it, and the account with its e-mailed
// code when the user chose to create one. The root keeps this screen while the onboarding gate is
// up, although the vault is already open.

#include "ui/app/gate_states.h"
#include "vault/quick_unlock_info.h"

#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace quorindal {

class Clock;
class OnboardingController;
class VoButton;
class VoCheckbox;
class VoLinkButton;
class VoStrengthMeter;
class VoText;
class VoTextField;
class VaultRepository;

// The step bar: equal segments, those up to the current one in the ink colour.
class StepDotsBar : public QWidget {
  Q_OBJECT

 public:
  explicit StepDotsBar(QWidget* parent = nullptr);
  void setDots(int position, int segments);
  int position() const { return position_; }
  int segments() const { return segments_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int position_ = 0;
  int segments_ = 3;
};

class VaultOnboardingScreen : public QWidget {
  Q_OBJECT

 public:
  explicit VaultOnboardingScreen(QWidget* parent = nullptr);

  OnboardingController* controller() const { return controller_; }

 private:
  QWidget* buildPassword();
  QWidget* buildRecovery();
  QWidget* buildConfirm();
  QWidget* buildQuickUnlock();
  QWidget* buildAccount();
  QWidget* buildCode();
  void refresh();
  void refreshQuickUnlock();

  std::shared_ptr<Clock> clock_;
  std::shared_ptr<VaultRepository> vault_;
  std::shared_ptr<OnboardingGate> gate_;
  OnboardingController* controller_;
  std::optional<QuickUnlockInfo> info_;
  StepDotsBar* dots_;
  QStackedWidget* steps_;

  VoTextField* password_ = nullptr;
  VoStrengthMeter* meter_ = nullptr;
  VoTextField* confirmation_ = nullptr;
  VoButton* create_ = nullptr;

  QVBoxLayout* keyHolder_ = nullptr;
  QWidget* keyDisplay_ = nullptr;
  VoCheckbox* writtenDown_ = nullptr;
  VoButton* continue_ = nullptr;

  VoText* typeGroup_ = nullptr;
  VoTextField* group_ = nullptr;

  VoText* quickHeading_ = nullptr;
  QVBoxLayout* options_ = nullptr;
  VoText* quickError_ = nullptr;
  VoButton* enable_ = nullptr;
  VoLinkButton* later_ = nullptr;

  VoTextField* email_ = nullptr;
  VoButton* register_ = nullptr;
  VoLinkButton* skipAccount_ = nullptr;
  VoText* codeSentTo_ = nullptr;
  VoTextField* code_ = nullptr;
  VoButton* resend_ = nullptr;
  VoButton* verify_ = nullptr;
  VoLinkButton* skipCode_ = nullptr;
  int shownStep_ = -1;
};

}  // namespace quorindal
