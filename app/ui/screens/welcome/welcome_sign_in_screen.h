#pragma once

// Signing in on a device without a vault: the account's vault becomes this device's and opens.
// The root leaves this screen by itself once the vault is open; "Back" returns to the welcome.

#include <QWidget>

namespace quorindal {

class AccountSectionController;
class GoogleSignInBlock;
class VoButton;
class VoLinkButton;
class VoTextField;

class WelcomeSignInScreen : public QWidget {
  Q_OBJECT

 public:
  explicit WelcomeSignInScreen(QWidget* context, QWidget* parent = nullptr);

  AccountSectionController* controller() const { return controller_; }

 private:
  void refresh();
  void submit();
  void openRecovery();

  AccountSectionController* controller_;
  VoTextField* email_;
  VoTextField* password_;
  VoTextField* code_;
  VoButton* back_;
  VoButton* submit_;
  VoLinkButton* lost_ = nullptr;
  GoogleSignInBlock* google_ = nullptr;
  bool googleBusy_ = false;
};

}  // namespace quorindal
