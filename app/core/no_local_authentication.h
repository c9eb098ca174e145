#pragma once

#include "core/local_authentication.h"

namespace quorindal {

// No biometric or device-password prompt: the device reports itself unsupported. The engine's
// quick unlock uses it on Linux (a password prompt does not protect a key in the keychain), and
// the app lock where the build has no PAM.
class NoLocalAuthentication : public LocalAuthentication {
 public:
  QCoro::Task<bool> isDeviceSupported() override;
  QCoro::Task<QList<BiometricType>> enrolledBiometrics() override;
  QCoro::Task<bool> authenticate(QString reason, LocalAuthOptions options = {}) override;
};

}  // namespace quorindal
