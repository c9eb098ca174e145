/*
 * Gives install outcomes their text form, with the detail added after a comma only when there is
 * one.
 */
#include "ssh/keys/install_key_result.h"

namespace quorindal {

QString nameOf(InstallKeyOutcome outcome) {
  switch (outcome) {
    case InstallKeyOutcome::installed:
      return QStringLiteral("installed");
    case InstallKeyOutcome::alreadyPresent:
      return QStringLiteral("alreadyPresent");
    // Leaves the switch so that the last return also answers for a value outside the enum.
    case InstallKeyOutcome::failed:
      break;
  }
  return QStringLiteral("failed");
}

QString toString(InstallKeyOutcome outcome) { return QStringLiteral("InstallKeyOutcome.") + nameOf(outcome); }

QString InstallKeyResult::toString() const {
  return QStringLiteral("InstallKeyResult(") + nameOf(outcome) + (detail ? QStringLiteral(", ") + *detail : QString()) +
         QLatin1Char(')');
}

}  // namespace quorindal
