#include "core/plain_json.h"

#include <cstdint>
#include <string>
#include <utility>

namespace quorindal {

namespace {

// Past this many members an object goes to the full parser, whose cost per key it would share:
// each key is checked against those before it.
constexpr std::size_t kMaxPlainMembers = 256;
// 18 digits always fit both 64-bit integer types the full parser chooses between.
constexpr int kMaxPlainDigits = 18;

// A recursive reader whose depth is bounded by `maxDepth`; any step outside the plain shape
// returns false and the whole text goes to the full parser.
class PlainReader {
 public:
  PlainReader(const char* begin, const char* end, int maxDepth) : at_(begin), end_(end), maxDepth_(maxDepth) {}

  std::optional<Json> document() {
    Json value;
    skipSpace();
    if (!read(value, 0)) return std::nullopt;
    skipSpace();
    if (at_ != end_) return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool take(char c) {
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool word(const char* literal) {
    for (const char* c = literal; *c; ++c) {
      if (!take(*c)) return false;
    }
    return true;
  }

  bool read(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return true;
      }
      case 't':
        out = true;
        return word("true");
      case 'f':
        out = false;
        return word("false");
      case 'n':
        out = nullptr;
        return word("null");
      default:
        return number(out);
    }
  }

  // Printable ASCII only: escapes and other bytes (whose UTF-8 the full parser checks) go there.
  bool string(std::string& out) {
    if (!take('"')) return false;
    const char* start = at_;
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out.assign(start, at_);
        ++at_;
        return true;
      }
      if (c < 0x20 || c > 0x7e || c == '\\') return false;
      ++at_;
    }
    return false;
  }

  // An integer without fraction or exponent, as the full parser types it: unsigned when it has
  // no sign, signed when negative.
  bool number(Json& out) {
    const bool negative = take('-');
    const char* digits = at_;
    std::uint64_t value = 0;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') {
      value = value * 10 + std::uint64_t(*at_ - '0');
      ++at_;
    }
    const auto count = at_ - digits;
    if (count == 0 || count > kMaxPlainDigits || (count > 1 && *digits == '0')) return false;
    if (at_ != end_ && (*at_ == '.' || *at_ == 'e' || *at_ == 'E')) return false;
    if (negative) {
      out = -static_cast<std::int64_t>(value);
    } else {
      out = value;
    }
    return true;
  }

  bool object(Json& out, int depth) {
    if (depth > maxDepth_ || !take('{')) return false;
    out = Json::object();
    skipSpace();
    if (take('}')) return true;
    auto& members = out.get_ref<Json::object_t&>();
    while (true) {
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      Json value;
      if (!read(value, depth)) return false;
      // A repeated key is left to the full parser, whose rule for it then holds.
      if (members.size() >= kMaxPlainMembers || !members.emplace(std::move(key), std::move(value)).second) return false;
      skipSpace();
      if (take('}')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  bool array(Json& out, int depth) {
    if (depth > maxDepth_ || !take('[')) return false;
    out = Json::array();
    skipSpace();
    if (take(']')) return true;
    while (true) {
      Json value;
      if (!read(value, depth)) return false;
      out.push_back(std::move(value));
      skipSpace();
      if (take(']')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  const char* at_;
  const char* end_;
  int maxDepth_;
};

}  // namespace

std::optional<Json> readPlainJson(const char* begin, const char* end, int maxDepth) {
  return PlainReader(begin, end, maxDepth).document();
}

}  // namespace quorindal
