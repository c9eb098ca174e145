#pragma once

#include <nlohmann/json.hpp>

namespace quorindal {

// Every JSON we store or send keeps its key order and exact 64-bit integers.
using Json = nlohmann::ordered_json;

// The value under `key` when `object` is an object that holds it, else null: outside input of
// another shape reads as absent.
inline const Json* memberOf(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace quorindal
