#pragma once

// What happens to this device's data when an account leaves it: signing out (optionally erasing
// the data), and the offer to erase another account's vault before signing in.

#include <QCoroTask>

#include <functional>

class QWidget;

namespace quorindal {

// Asks, then signs out (erasing this device's data when the box was ticked); false when the
// user cancelled.
QCoro::Task<bool> confirmSignOut(QWidget* context);
// Asks whether to erase this device's data; when the user agrees, erases it, then runs `retry`
// (as a rule the same sign-in again). False when the user declined. Failures of the erase or of
// `retry` reach the caller.
QCoro::Task<bool> offerWipeForOtherAccount(QWidget* context, std::function<QCoro::Task<void>()> retry);

}  // namespace quorindal
