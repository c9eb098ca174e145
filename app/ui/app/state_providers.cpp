#include "ui/app/desktop_settings.h"
#include "ui/app/device_settings.h"
#include "ui/app/keymap_state.h"
#include "ui/app/local_prefs.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/preference_store.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "vault/vault_repository.h"

namespace quorindal {

const Provider<PreferenceStore> preferenceStoreProvider("preferenceStoreProvider", [](ProviderRef&) {
  return std::static_pointer_cast<PreferenceStore>(std::make_shared<SettingsPreferenceStore>());
});

const Provider<LocalPrefs> localPrefsProvider("localPrefsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
  return std::shared_ptr<LocalPrefs>(new LocalPrefs(*store), [store](LocalPrefs* prefs) { delete prefs; });
});

const Provider<SettingsController> settingsProvider("settingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  return std::shared_ptr<SettingsController>(new SettingsController(*vault, *prefs, *clock),
                                             [vault, prefs, clock](SettingsController* c) { delete c; });
});

const Provider<NavController> navProvider("navProvider",
                                          [](ProviderRef&) { return std::make_shared<NavController>(); });

const Provider<Notifications> notificationsProvider("notificationsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  return std::shared_ptr<Notifications>(new Notifications(*prefs, *clock),
                                        [prefs, clock](Notifications* n) { delete n; });
});

const Provider<DesktopSettingsController> desktopSettingsProvider("desktopSettingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
  return std::shared_ptr<DesktopSettingsController>(new DesktopSettingsController(*store),
                                                    [store](DesktopSettingsController* c) { delete c; });
});

const Provider<KeyBarCodec> keyBarCodecProvider("keyBarCodecProvider",
                                                [](ProviderRef&) -> std::shared_ptr<KeyBarCodec> {
                                                  throw ProviderUnavailable(
                                                      "keyBarCodecProvider: the terminal screens' key-bar catalogue "
                                                      "does not exist yet");
                                                });

const Provider<DeviceSettingsController> deviceSettingsProvider("deviceSettingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<KeyBarCodec> keyBar = ref.watch(keyBarCodecProvider);
  const std::shared_ptr<SettingsController> settings = ref.watch(settingsProvider);
  return std::shared_ptr<DeviceSettingsController>(
      new DeviceSettingsController(*prefs, *keyBar, settings->state()),
      [prefs, keyBar, settings](DeviceSettingsController* c) { delete c; });
});

const Provider<KeymapState> keymapProvider("keymapProvider", [](ProviderRef& ref) {
  const std::shared_ptr<DeviceSettingsController> device = ref.watch(deviceSettingsProvider);
  return std::shared_ptr<KeymapState>(new KeymapState(device->state()), [device](KeymapState* k) { delete k; });
});

}  // namespace quorindal
