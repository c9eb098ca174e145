#pragma once

// Replacing the master password of the open vault, in a dialog.

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorindal {

class ChangePasswordController;
class VaultRepository;
class VoButton;
class VoText;
class VoTextField;

class ChangePasswordDialog : public QWidget {
  Q_OBJECT

 public:
  // `close`: closes the dialog.
  ChangePasswordDialog(QWidget* context, std::function<void()> close, QWidget* parent = nullptr);

  ChangePasswordController* controller() const { return controller_; }

 private:
  void refresh();
  void save();

  std::shared_ptr<VaultRepository> vault_;
  ChangePasswordController* controller_;
  std::function<void()> close_;
  VoTextField* current_;
  VoTextField* next_;
  VoTextField* confirmation_;
  VoText* general_;
  VoButton* cancel_;
  VoButton* save_;
};

// Shows the dialog over the window of `context` (420 wide); completes when it closes.
QCoro::Task<void> showChangePasswordDialog(QWidget* context);

}  // namespace quorindal
