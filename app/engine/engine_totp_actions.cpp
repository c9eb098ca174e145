/*
 * Forwards each two-factor request to the account service and awaits its answer, keeping no state
 * of its own between calls.
 */
#include "engine/engine_totp_actions.h"

#include "api/account_service_impl.h"

namespace quorindal {

QCoro::Task<bool> EngineTotpActions::isEnabled() {
  QCoro::Task<bool> asking = account_.totpEnabled();
  co_return co_await std::move(asking);
}

QCoro::Task<TotpEnrolment> EngineTotpActions::enable(QString password) {
  QCoro::Task<std::pair<QString, QString>> enabling = account_.totpEnable(std::move(password));
  // The service answers with the URL first, but TotpEnrolment is built secret first. Both are
  // QString, so the compiler would not notice swapped names here.
  const auto [url, secret] = co_await std::move(enabling);
  co_return TotpEnrolment{secret, url};
}

QCoro::Task<QStringList> EngineTotpActions::confirm(QString code) {
  QCoro::Task<QStringList> confirming = account_.totpConfirm(std::move(code));
  co_return co_await std::move(confirming);
}

QCoro::Task<void> EngineTotpActions::disable(QString code, QString password) {
  QCoro::Task<void> disabling = account_.totpDisable(std::move(code), std::move(password));
  co_await std::move(disabling);
}

}  // namespace quorindal
