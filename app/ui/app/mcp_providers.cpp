#include "ui/app/mcp_providers.h"

#include "api/account_service.h"
#include "core/api_base_url.h"
#include "core/coded_exception.h"
#include "core/connection_log.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/account_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"
#include "vault/vault_repository.h"

namespace quorindal {
namespace {

// A service of the container, or null when it is not there.
template <class T>
T* maybe(ProviderContainer& container, const Provider<T>& provider) {
  try {
    return container.read(provider).get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

const Provider<McpRelayController> mcpRelayControllerProvider("mcpRelayControllerProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.read(clockProvider);
  ProviderContainer* container = &ref.container();
  McpRelayServices services;
  services.actions = [container] { return maybe(*container, mcpRelayActionsProvider); };
  services.vault = [container] { return maybe(*container, vaultProvider); };
  services.sessions = [container] { return maybe(*container, sessionManagerProvider); };
  services.log = [container] { return maybe(*container, connectionLogProvider); };
  services.notifications = [container] { return maybe(*container, notificationsProvider); };
  services.deviceSettings = [container] { return maybe(*container, deviceSettingsProvider); };
  services.clock = clock.get();
  return std::shared_ptr<McpRelayController>(new McpRelayController(std::move(services)),
                                             [clock](McpRelayController* c) { delete c; });
});

const Provider<bool> mcpRelaySupportedProvider("mcpRelaySupportedProvider",
                                               [](ProviderRef&) { return std::make_shared<bool>(true); });

const Provider<Notifier<bool>> mcpRelayEnabledProvider("mcpRelayEnabledProvider", [](ProviderRef& ref) {
  const bool supported = *ref.watch(mcpRelaySupportedProvider);
  std::shared_ptr<McpRelayActions> actions;
  std::shared_ptr<Notifier<AccountStatus>> status;
  std::shared_ptr<DeviceSettingsController> device;
  try {
    actions = ref.watch(mcpRelayActionsProvider);
    status = ref.watch(accountStatusProvider);
    device = ref.watch(deviceSettingsProvider);
  } catch (const std::exception&) {  // no engine in this container: nothing to answer with
  }
  if (!supported || !actions || !status || !device) return std::make_shared<Notifier<bool>>(false);
  auto* enabled = new Notifier<bool>();
  const auto evaluate = [enabled, s = status.get(), d = device.get()] {
    enabled->set(s->value() == AccountStatus::signedIn && d->settings().answerClaude);
  };
  evaluate();
  QObject::connect(status.get(), &NotifierSignals::changed, enabled, evaluate);
  QObject::connect(&device->state(), &NotifierSignals::changed, enabled, evaluate);
  return std::shared_ptr<Notifier<bool>>(enabled, [actions, status, device](Notifier<bool>* made) { delete made; });
});

const Provider<QString> mcpConnectorAddressProvider("mcpConnectorAddressProvider", [](ProviderRef&) {
  QString base = defaultApiBaseUrl();
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.endsWith(QStringLiteral("/v1"))) base.chop(3);
  return std::make_shared<QString>(base + QStringLiteral("/mcp"));
});

const Provider<Notifier<std::optional<QString>>> mcpGrantsErrorProvider("mcpGrantsErrorProvider", [](ProviderRef&) {
  return std::make_shared<Notifier<std::optional<QString>>>();
});

const Provider<Notifier<std::optional<QList<McpGrantInfo>>>> mcpGrantsProvider(
    "mcpGrantsProvider", [](ProviderRef& ref) {
      // None while the list is being fetched.
      auto grants = std::make_shared<Notifier<std::optional<QList<McpGrantInfo>>>>();
      std::shared_ptr<McpRelayActions> actions;
      std::shared_ptr<Notifier<AccountStatus>> status;
      try {
        actions = ref.watch(mcpRelayActionsProvider);
        status = ref.watch(accountStatusProvider);
      } catch (const std::exception&) {
      }
      const std::shared_ptr<Notifier<std::optional<QString>>> error = ref.read(mcpGrantsErrorProvider);
      if (!actions || !status || status->value() != AccountStatus::signedIn) {
        grants->set(QList<McpGrantInfo>());
        return grants;
      }
      [](std::shared_ptr<McpRelayActions> relay, std::weak_ptr<Notifier<std::optional<QList<McpGrantInfo>>>> target,
         std::shared_ptr<Notifier<std::optional<QString>>> failure) -> QCoro::Task<void> {
        try {
          QCoro::Task<QList<McpGrantInfo>> fetching = relay->grants();
          QList<McpGrantInfo> list = co_await std::move(fetching);
          failure->set(std::nullopt);
          if (const auto shown = target.lock()) shown->set(std::move(list));
        } catch (const CodedException& failed) {
          failure->set(failed.code());
          if (const auto shown = target.lock()) shown->set(QList<McpGrantInfo>());
        } catch (const std::exception&) {
          failure->set(QStringLiteral("failed"));
          if (const auto shown = target.lock()) shown->set(QList<McpGrantInfo>());
        }
      }(actions, grants, error);
      return grants;
    });

}  // namespace quorindal
