#pragma once

#include "core/json.h"

#include <optional>

namespace quorindal {

// Reads the plain JSON that this program writes (printable ASCII strings without escapes,
// integers of up to 18 digits, objects of distinct keys) several times faster than the full
// parser, which the sealed records' opening at unlock spends most of its time in. Gives nothing
// for any other text, valid or not, or when the text nests deeper than `maxDepth`: the caller
// then parses it fully. What it gives is the very value the full parser gives.
std::optional<Json> readPlainJson(const char* begin, const char* end, int maxDepth);

}  // namespace quorindal
