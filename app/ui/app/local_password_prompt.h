#pragma once

// Our own prompt for the login password of this computer's user, for the local authentication
// that checks it through PAM (Linux has no system prompt we can rely on). The password goes to
// the check and nowhere else: the field is emptied as soon as it is sent.

#include "core/lifetime.h"
#include "core/pam_password_check.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class VoButton;
class VoModalRoute;
class VoTextField;

using PasswordChecker = std::function<QCoro::Task<PasswordCheckAnswer>(QString password)>;

// The dialog's content: the reason as title, whose password is asked, the masked field, Cancel
// and Unlock. It closes with the accepted answer, or with a failure of the stack itself; a wrong
// password or a lock-out stays in the dialog as the field's error.
class LocalPasswordForm : public QWidget {
  Q_OBJECT

 public:
  LocalPasswordForm(VoModalRoute& route, QString reason, QString user, PasswordChecker check);
  ~LocalPasswordForm() override;

  VoTextField* field() const { return field_; }
  bool busy() const { return busy_; }

  QCoro::Task<void> submit();

 private:
  void setBusy(bool busy);

  VoModalRoute& route_;
  PasswordChecker check_;
  VoTextField* field_;
  VoButton* unlock_;
  VoButton* cancel_;
  bool busy_ = false;
  Lifetime life_;
};

// Shows the prompt over `context`'s window. True once the stack accepted the password; false when
// the user cancelled. Throws LocalAuthException when the stack could not check at all.
QCoro::Task<bool> askLocalPassword(QWidget* context, QString reason, QString user, PasswordChecker check);

}  // namespace quorindal
