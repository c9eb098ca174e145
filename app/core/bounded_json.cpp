#include "core/bounded_json.h"

#include "core/plain_json.h"

#include <string>

namespace quorindal {

Json parseBoundedJson(const char* begin, const char* end, int maxDepth) {
  // Most text is the plain JSON this program writes: read quickly, to the same value.
  if (std::optional<Json> plain = readPlainJson(begin, end, maxDepth)) return std::move(*plain);
  // Counted before parsing (strings skipped): exact for valid JSON, and text that is not JSON
  // fails in the parser, whose own walk does not recurse.
  int depth = 0;
  bool inString = false;
  for (const char* at = begin; at != end; ++at) {
    const char c = *at;
    if (inString) {
      if (c == '\\' && at + 1 != end) {
        ++at;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) {
        throw Json::parse_error::create(101, size_t(at - begin) + 1,
                                        "nested deeper than " + std::to_string(maxDepth) + " levels", nullptr);
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return Json::parse(begin, end);
}

}  // namespace quorindal
