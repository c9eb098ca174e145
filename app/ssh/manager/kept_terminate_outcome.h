#pragma once

#include <QString>

namespace quorindal {

// What ending a kept session did; the declaration order is part of the contract.
enum class KeptTerminateOutcome {
  killed,             // ended (or an open terminal of it was terminated)
  gone,               // it no longer existed, or its host left the vault
  attachedElsewhere,  // another client uses it: nothing was ended, the record stays
  unreachable,        // no connection, or a step on the host failed: nothing was ended
};

QString nameOf(KeptTerminateOutcome outcome);    // "attachedElsewhere"
QString toString(KeptTerminateOutcome outcome);  // "KeptTerminateOutcome.attachedElsewhere"

}  // namespace quorindal
