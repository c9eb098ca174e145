#pragma once

// Restarts the application from its start routine, so that a switch read only at start (the demo
// flag) takes effect. The default does nothing; the boot overrides it with itself.

#include "ui/app/provider_container.h"

#include <QCoroTask>

#include <functional>

namespace quorindal {

using AppRestart = std::function<QCoro::Task<void>()>;

extern const Provider<AppRestart> appRestartProvider;

}  // namespace quorindal
