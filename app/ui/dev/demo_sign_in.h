#pragma once

// The demo's door in the account sign-in forms: the demo account's credentials set the demo flag
// and restart the application instead of signing in.

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quorindal {
class ProviderContainer;
}

namespace quorindal::demo {

// True when it took the sign-in over; nothing is sent to the account server then.
std::function<QCoro::Task<bool>(QString email, QString password)> demoSignIn(ProviderContainer& state);

}  // namespace quorindal::demo
