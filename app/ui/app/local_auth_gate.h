#pragma once

// The application's access to the platform's local authentication (biometrics or the device
// password), shared by the app lock and the presence confirmation. Its errors never reach the
// caller: the kind is `none`, a prompt answers false and leaves the error in lastError().

#include "core/local_authentication.h"
#include "core/quick_unlock_kind.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

class LocalAuthGate {
 public:
  virtual ~LocalAuthGate() = default;
  virtual QCoro::Task<QuickUnlockKind> kind() = 0;
  virtual QCoro::Task<bool> available() = 0;
  virtual QCoro::Task<bool> authenticate(QString reason) = 0;
  virtual std::optional<QString> lastError() const = 0;
};

class LocalAuthenticationGate final : public LocalAuthGate {
 public:
  explicit LocalAuthenticationGate(LocalAuthentication& platform) : platform_(platform) {}

  // Known once, then kept; an error counts as none.
  QCoro::Task<QuickUnlockKind> kind() override;
  QCoro::Task<bool> available() override;
  // Without local authentication answers false without asking. The device password is
  // accepted, the prompt survives the application going to the background, and the platform
  // shows no error dialogs of its own.
  QCoro::Task<bool> authenticate(QString reason) override;
  std::optional<QString> lastError() const override { return lastError_; }
  std::optional<QuickUnlockKind> knownKind() const { return kind_; }

 private:
  LocalAuthentication& platform_;
  std::optional<QuickUnlockKind> kind_;
  std::optional<QString> lastError_;
};

// The platform's local authentication: on Linux the login password checked through PAM (none in a
// build without PAM); tests override it.
extern const Provider<LocalAuthentication> localAuthenticationProvider;
extern const Provider<LocalAuthGate> localAuthGateProvider;

}  // namespace quorindal
