/*
 * Names the outcomes of a key installation with their type in front, and treats a value outside
 * the enum as failed.
 */
#include "ssh/keys/key_installer.h"

namespace quorindal {

QString toString(KeyInstallOutcome outcome) {
  switch (outcome) {
    case KeyInstallOutcome::installed:
      return QStringLiteral("KeyInstallOutcome.installed");
    case KeyInstallOutcome::alreadyPresent:
      return QStringLiteral("KeyInstallOutcome.alreadyPresent");
    case KeyInstallOutcome::failed:
      break;
  }
  return QStringLiteral("KeyInstallOutcome.failed");
}

}  // namespace quorindal
