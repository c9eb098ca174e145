#pragma once

// "Continue with Google" under a sign-in form: a divider, the code field once the server asks
// for one, the button, a caption and an error line. Takes no space in a build without Google.

#include <QWidget>

#include <functional>
#include <memory>

namespace quorindal {

class GoogleSignInActions;
class GoogleSignInController;
class VoButton;
class VoText;
class VoTextField;

class GoogleSignInBlock : public QWidget {
  Q_OBJECT

 public:
  // `passwordSource`: the master password typed in the host's form (none without such a field).
  // `onBusy`: the host disables its own form while the block works.
  GoogleSignInBlock(QWidget* context, std::function<QString()> passwordSource, std::function<void(bool)> onBusy,
                    QWidget* parent = nullptr);

  // Off while the host's own form is busy.
  void setHostEnabled(bool on);
  // Null in a build without Google.
  GoogleSignInController* controller() const { return controller_; }

 private:
  void refresh();

  std::shared_ptr<GoogleSignInActions> actions_;
  std::shared_ptr<void> vaultStatus_;  // held for the controller, which reads it
  GoogleSignInController* controller_ = nullptr;
  bool hostEnabled_ = true;
  VoTextField* code_ = nullptr;
  VoButton* button_ = nullptr;
  VoText* error_ = nullptr;
};

}  // namespace quorindal
