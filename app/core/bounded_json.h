#pragma once

#include "core/json.h"

#include <QByteArray>

#include <stdexcept>

namespace quorindal {

// Input that is not the JSON we can take: malformed, or nested deeper than allowed.
class BoundedJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses JSON that comes from outside (a server, a file another program may write), refusing
// nesting deeper than `maxDepth`. Callers bound the size before.
Json parseBoundedJson(const QByteArray& text, int maxDepth = 32);

}  // namespace quorindal
