#include "ui/app/pam_local_authentication.h"

#include "ui/app/local_password_prompt.h"

#include <QApplication>
#include <QMainWindow>

namespace quorindal {

QWidget* promptWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->isWindow() && !(top->windowFlags() & Qt::Popup) && top->windowType() != Qt::ToolTip) {
      return top;
    }
  }
  return nullptr;
}

PamLocalAuthentication::PamLocalAuthentication(PamPasswordCheck check, QString user, std::function<QWidget*()> window)
    : check_(std::move(check)), user_(std::move(user)), window_(window ? std::move(window) : &promptWindow) {}

QCoro::Task<bool> PamLocalAuthentication::isDeviceSupported() {
  co_return PamPasswordCheck::supported() && !user_.isEmpty();
}

QCoro::Task<QList<BiometricType>> PamLocalAuthentication::enrolledBiometrics() { co_return QList<BiometricType>{}; }

QCoro::Task<bool> PamLocalAuthentication::authenticate(QString reason, LocalAuthOptions) {
  if (!PamPasswordCheck::supported() || user_.isEmpty()) {
    throw LocalAuthException(QStringLiteral("not_available"), QStringLiteral("no password check on this device"));
  }
  const PamPasswordCheck check = check_;
  const QString user = user_;
  PasswordChecker checker = [check, user](QString password) { return check.check(user, std::move(password)); };
  QCoro::Task<bool> asking = askLocalPassword(window_(), reason, user_, checker);
  co_return co_await std::move(asking);
}

}  // namespace quorindal
