#pragma once

#include "core/json.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorindal {

// Reads the plain JSON that this program writes (printable ASCII strings without escapes,
// integers of up to 18 digits, objects of distinct keys) several times faster than the full
// parser, which the sealed records' opening at unlock spends most of its time in. Gives nothing
// for any other text, valid or not, or when the text nests deeper than `maxDepth`: the caller
// then parses it fully. What it gives is the very value the full parser gives.
std::optional<Json> readPlainJson(const char* begin, const char* end, int maxDepth);

enum class PlainKind : std::uint8_t { string, number, boolean, null, array, object };

// One member of an object (or element of an array, with no key) of plain JSON, its value kept as
// the text it was written as: a string's text without its quotes, any other value's whole text.
struct PlainEntry {
  std::string_view key;
  std::string_view text;
  PlainKind kind;
};

// The entries of one object or array of plain JSON, for readers that take a few values from it
// without building a tree. The whole text, nested values included, is checked as readPlainJson
// checks it, except that keys are compared only at this level: whoever takes a nested object
// reads it with readPlainJson, which compares its keys. Nothing for any other text.
std::optional<std::vector<PlainEntry>> readPlainEntries(const char* begin, const char* end, int maxDepth);
inline std::optional<std::vector<PlainEntry>> readPlainEntries(std::string_view text, int maxDepth) {
  return readPlainEntries(text.data(), text.data() + text.size(), maxDepth);
}

// The same for an object, with the entries of its member `nested` when that is an object, listed
// in the same pass (the text is read once) and checked in the same way; nothing in `nested` for a
// member of any other kind, or none.
std::optional<std::vector<PlainEntry>> readPlainEntries(const char* begin, const char* end, int maxDepth,
                                                        std::string_view nested,
                                                        std::vector<PlainEntry>& nestedEntries);

// A number entry's value as readPlainJson types it: unsigned without a sign, signed when negative.
Json plainNumber(std::string_view text);

}  // namespace quorindal
