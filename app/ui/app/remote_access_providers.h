#pragma once

// Whether remote access should run on this computer: the relay listener follows it (the remote
// access host), the settings section and the two-factor enrolment read it.

#include "core/notifier.h"
#include "ui/app/provider_container.h"

namespace quorindal {

// True while a remote-access capability exists, the account is signed in, this device's
// settings are loaded and their remote access is on; follows each.
extern const Provider<Notifier<bool>> remoteAccessEnabledProvider;

}  // namespace quorindal
