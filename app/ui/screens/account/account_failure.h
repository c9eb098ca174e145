#pragma once

// A failure of an account operation as the account section keeps it: which kind of failure and
// its code (or, for any other failure, its text). The section says it in words through
// accountMessage, in the language in effect when it is shown.

#include <QString>

#include <exception>

namespace quorindal {

class AppLocalizations;

struct AccountFailure {
  // invalidEmail: the form refused the address before any request.
  enum class Kind { account, vault, other, invalidEmail };
  Kind kind = Kind::other;
  QString code;  // the account or vault code; the failure's text for any other failure

  bool operator==(const AccountFailure&) const = default;
};

AccountFailure accountFailureOf(const std::exception& failure);
bool isDeviceOtherAccount(const AccountFailure& failure);
// The section's words for a failure, shared by its forms and its signed-in view.
QString accountMessage(const AppLocalizations& t, const AccountFailure& failure);

}  // namespace quorindal
