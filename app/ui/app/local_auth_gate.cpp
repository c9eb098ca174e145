#include "ui/app/local_auth_gate.h"

#include "core/error_type_name.h"
#include "core/no_local_authentication.h"
#include "core/pam_password_check.h"
#include "ui/app/pam_local_authentication.h"

namespace quorindal {

QCoro::Task<QuickUnlockKind> LocalAuthenticationGate::kind() {
  if (kind_) co_return *kind_;
  QuickUnlockKind found = QuickUnlockKind::none;
  try {
    QCoro::Task<bool> asking = platform_.isDeviceSupported();
    if (co_await std::move(asking)) {
      QCoro::Task<QList<BiometricType>> listing = platform_.enrolledBiometrics();
      const QList<BiometricType> enrolled = co_await std::move(listing);
      found = detectQuickUnlockKind(enrolled, true);
    }
  } catch (...) {
    found = QuickUnlockKind::none;
  }
  if (!kind_) kind_ = found;
  co_return *kind_;
}

QCoro::Task<bool> LocalAuthenticationGate::available() {
  QCoro::Task<QuickUnlockKind> knowing = kind();
  co_return co_await std::move(knowing) != QuickUnlockKind::none;
}

QCoro::Task<bool> LocalAuthenticationGate::authenticate(QString reason) {
  QCoro::Task<bool> checking = available();
  if (!co_await std::move(checking)) co_return false;
  lastError_.reset();
  try {
    QCoro::Task<bool> asking = platform_.authenticate(
        reason, LocalAuthOptions{.biometricOnly = false, .stickyAuth = true, .useErrorDialogs = false});
    co_return co_await std::move(asking);
  } catch (const std::exception& error) {
    QString message = QString::fromUtf8(error.what());
    message.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    lastError_ = errorTypeName(error) + QStringLiteral(": ") + message;
    co_return false;
  }
}

const Provider<LocalAuthentication> localAuthenticationProvider("localAuthenticationProvider", [](ProviderRef&) {
  if (PamPasswordCheck::supported()) {
    return std::static_pointer_cast<LocalAuthentication>(std::make_shared<PamLocalAuthentication>());
  }
  return std::static_pointer_cast<LocalAuthentication>(std::make_shared<NoLocalAuthentication>());
});

const Provider<LocalAuthGate> localAuthGateProvider("localAuthGateProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalAuthentication> platform = ref.watch(localAuthenticationProvider);
  return std::shared_ptr<LocalAuthGate>(new LocalAuthenticationGate(*platform),
                                        [platform](LocalAuthGate* gate) { delete gate; });
});

}  // namespace quorindal
