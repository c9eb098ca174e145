#pragma once

#include "core/json.h"

#include <QByteArray>

namespace quorindal {

// The deepest nesting of arrays and objects taken from outside (an import file, a synced
// record). Real records nest a few levels; the bound keeps every recursive walk that follows
// (copies, comparisons, dumps) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 64;

// Parses JSON from outside. Throws Json::parse_error when the text is not JSON or nests deeper
// than `maxDepth`.
Json parseBoundedJson(const char* begin, const char* end, int maxDepth = kMaxJsonDepth);
inline Json parseBoundedJson(const QByteArray& bytes, int maxDepth = kMaxJsonDepth) {
  return parseBoundedJson(bytes.constData(), bytes.constData() + bytes.size(), maxDepth);
}

}  // namespace quorindal
