/*
 * Combines the account status and the device settings into one boolean and recomputes it on each
 * change signal from either. If any of the three watched services is absent, the result is a
 * notifier that stays false.
 */
#include "ui/app/remote_access_providers.h"

#include "api/account_service.h"
#include "core/remote_access_actions.h"
#include "ui/app/account_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/providers.h"

namespace quorindal {

const Provider<Notifier<bool>> remoteAccessEnabledProvider("remoteAccessEnabledProvider", [](ProviderRef& ref) {
  std::shared_ptr<RemoteAccessActions> actions;
  std::shared_ptr<Notifier<AccountStatus>> status;
  std::shared_ptr<DeviceSettingsController> device;
  try {
    actions = ref.watch(remoteAccessProvider);
    status = ref.watch(accountStatusProvider);
    device = ref.watch(deviceSettingsProvider);
  } catch (const std::exception&) {  // no engine in this container: nothing to switch
  }
  if (!actions || !status || !device) return std::make_shared<Notifier<bool>>(false);
  auto* enabled = new Notifier<bool>();
  const auto evaluate = [enabled, s = status.get(), d = device.get()] {
    const DeviceSettings& settings = d->settings();
    enabled->set(s->value() == AccountStatus::signedIn && settings.loaded && settings.remoteAccess);
  };
  evaluate();
  // With `enabled` as the context object, Qt drops both connections when the notifier is deleted,
  // so `evaluate` cannot run on a dead pointer.
  QObject::connect(status.get(), &NotifierSignals::changed, enabled, evaluate);
  QObject::connect(&device->state(), &NotifierSignals::changed, enabled, evaluate);
  // `evaluate` holds raw pointers to the status and the device settings; the captures in this
  // deleter keep both alive for as long as the notifier.
  return std::shared_ptr<Notifier<bool>>(enabled, [actions, status, device](Notifier<bool>* made) { delete made; });
});

}  // namespace quorindal
