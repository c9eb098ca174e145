#include "ui/app/app_restart.h"

namespace quorindal {

const Provider<AppRestart> appRestartProvider("appRestartProvider", [](ProviderRef&) {
  return std::make_shared<AppRestart>([]() -> QCoro::Task<void> { co_return; });
});

}  // namespace quorindal
