#pragma once

#include "l10n/text.h"

namespace quorindal::links_texts {

extern const Text signatureRequested;
extern const Text signatureBody;  // {requester} {key} {fingerprint} {target}
extern const Text refuse;
extern const Text allow;

}  // namespace quorindal::links_texts
