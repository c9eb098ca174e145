#pragma once

// The session actions as a view calls them: the engine and navigation from the view's state
// container, its language, and toasts that show only while the view is still there.

#include "core/lifetime.h"
#include "ui/shell/session_actions.h"

class QWidget;

namespace quorindal {

// A guard that reports the view gone once it is destroyed. The view's Lifetime is kept in a
// child object, made on the first call.
LifetimeGuard viewGuard(QWidget* view);

// A toast over the view's window, while the view is still there.
std::function<void(const QString&)> viewToast(QWidget* view);

SessionActionContext sessionActionContext(QWidget* view);

}  // namespace quorindal
