/*
 * Offers a sign-in form a coroutine that checks the credentials, stores the demo flag and then
 * awaits the restart; other credentials give false with nothing changed.
 */
#include "ui/dev/demo_sign_in.h"

#include "ui/app/app_restart.h"
#include "ui/app/preference_store.h"
#include "ui/app/providers.h"
#include "ui/dev/demo_mode.h"

#include <stdexcept>

namespace quorindal::demo {

std::function<QCoro::Task<bool>(QString, QString)> demoSignIn(ProviderContainer& state) {
  return [&state](QString email, QString password) -> QCoro::Task<bool> {
    if (!DemoMode::matches(email, password)) co_return false;
    // Read before the restart, which takes this container away.
    const std::shared_ptr<AppRestart> restart = state.read(appRestartProvider);
    const std::shared_ptr<PreferenceStore> store = state.read(preferenceStoreProvider);
    // The flag has to be stored before the restart, so that the restarted application finds it; a
    // refusal throws and no restart begins.
    if (!DemoMode::setOn(*store, true)) throw std::runtime_error("the demo flag could not be stored");
    QCoro::Task<void> restarting = (*restart)();
    co_await std::move(restarting);
    co_return true;
  };
}

}  // namespace quorindal::demo
