#include "ui/app/ai_providers.h"

#include "ai/acp_transports.h"
#include "ai/ai_credentials.h"
#include "ui/app/providers.h"
#include "vault/vault_repository.h"

namespace quorindal {

const Provider<AcpLauncher> acpLauncherProvider("acpLauncherProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.read(clockProvider);
  return std::make_shared<AcpLauncher>(
      [clock](AiAgentSpec spec, QString cwd, TerminalSession* host,
              std::optional<QString> key) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
        QCoro::Task<std::shared_ptr<AcpTransport>> launching =
            launchAcpAgent(std::move(spec), std::move(cwd), host, std::move(key), *clock);
        co_return co_await std::move(launching);
      });
});

const Provider<AiChatController> aiChatProvider("aiChatProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.read(clockProvider);
  const std::shared_ptr<AcpLauncher> launcher = ref.read(acpLauncherProvider);
  ProviderContainer& container = ref.container();
  // Read at each open: the vault may be locked, replaced or changed meanwhile.
  auto keys = [&container](AiProvider provider) -> std::optional<QString> {
    try {
      const std::shared_ptr<VaultRepository> vault = container.read(vaultProvider);
      if (const AiCredentialItemPtr found = credentialFor(vault->all(VaultItemType::aiCredential), provider)) {
        return found->apiKey();
      }
    } catch (const std::exception&) {  // no vault open: the agent relies on its own login
    }
    return std::nullopt;
  };
  return std::shared_ptr<AiChatController>(new AiChatController(*launcher, keys, *clock),
                                           [clock](AiChatController* c) { delete c; });
});

}  // namespace quorindal
