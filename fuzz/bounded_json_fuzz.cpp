// libFuzzer target: JSON from outside (a synced record once opened, an import, a server's reply).
// The bounded parse gives exactly what the full parser gives, value, key order and each number's
// type, or fails where it fails or nests deeper than the bound.
#include "core/bounded_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

using quorindal::Json;

void check(bool holds) {
  if (!holds) std::abort();
}

bool same(const Json& a, const Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
      if (x.key() != y.key() || !same(x.value(), y.value())) return false;
    }
    return true;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

int depthOf(const Json& value) {
  int deepest = 0;
  if (value.is_structured()) {
    for (const Json& element : value) deepest = std::max(deepest, depthOf(element));
    return deepest + 1;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  constexpr int kBound = 16;
  std::optional<Json> bounded;
  try {
    bounded = quorindal::parseBoundedJson(begin, end, kBound);
  } catch (const Json::exception&) {
  }
  std::optional<Json> full;
  try {
    full = Json::parse(begin, end);
  } catch (const Json::exception&) {
  }
  if (bounded) {
    check(full.has_value() && same(*bounded, *full));
    check(depthOf(*bounded) <= kBound);
  } else if (full && std::find(begin, end, '\0') == end) {
    // The full parser ends its text at a NUL byte; the bound counts brackets past it, and refuses.
    check(depthOf(*full) > kBound);
  }
  return 0;
}
