#pragma once

// Pages the engine opens itself (Google sign-in's) go through the screens' opener, handed in at
// boot; until then such a page does not open.

#include "engine/engine_services.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace quorindal {

using EngineUrlOpener = std::function<QCoro::Task<bool>(QUrl)>;

// For a bundle of the real engine (EngineServices::of); any other bundle has nothing to open.
void setEngineUrlOpener(const EngineServices& services, EngineUrlOpener open);

}  // namespace quorindal
