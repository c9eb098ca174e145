#pragma once

#include "ui/app/provider_container.h"

#include <QCoroTask>

namespace quorindal {

// What a sign-out clears of the interface on this device before the account service signs
// out: every editor session closes; with `wipe`, the recent local folders, the editor
// favourites and the notices are erased and their holders read them again, empty.
QCoro::Task<void> resetDeviceInterface(ProviderContainer& state, bool wipe);

}  // namespace quorindal
