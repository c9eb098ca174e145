/*
 * Gives an outcome its text form, which terminateOnHost writes to the connection log.
 */
#include "ssh/manager/kept_terminate_outcome.h"

namespace quorindal {

// The switch has no default, so compilers can warn when an enumerator is added. The empty string
// is reached only by a value outside the enum's list.
QString nameOf(KeptTerminateOutcome outcome) {
  switch (outcome) {
    case KeptTerminateOutcome::killed:
      return QStringLiteral("killed");
    case KeptTerminateOutcome::gone:
      return QStringLiteral("gone");
    case KeptTerminateOutcome::attachedElsewhere:
      return QStringLiteral("attachedElsewhere");
    case KeptTerminateOutcome::unreachable:
      return QStringLiteral("unreachable");
  }
  return {};
}

QString toString(KeptTerminateOutcome outcome) { return QStringLiteral("KeptTerminateOutcome.") + nameOf(outcome); }

}  // namespace quorindal
