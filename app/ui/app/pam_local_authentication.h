#pragma once

#include "core/local_authentication.h"
#include "core/pam_password_check.h"

#include <QWidget>

#include <functional>

namespace quorindal {

// Local authentication on Linux: the user's own login password, asked in our own prompt and
// checked through PAM, as screen lockers do. No biometrics are listed, so the kind is the
// device's password ("the device code").
class PamLocalAuthentication : public LocalAuthentication {
 public:
  // `window` gives the window the prompt opens over (by default the active one).
  explicit PamLocalAuthentication(PamPasswordCheck check = PamPasswordCheck(),
                                  QString user = PamPasswordCheck::currentUser(),
                                  std::function<QWidget*()> window = {});

  QCoro::Task<bool> isDeviceSupported() override;
  QCoro::Task<QList<BiometricType>> enrolledBiometrics() override;
  QCoro::Task<bool> authenticate(QString reason, LocalAuthOptions options = {}) override;

 private:
  PamPasswordCheck check_;
  QString user_;
  std::function<QWidget*()> window_;
};

// The window a prompt without a given context opens over: the active window, else the first
// shown main window.
QWidget* promptWindow();

}  // namespace quorindal
