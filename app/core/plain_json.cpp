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

// The tokens of plain JSON; any step outside the plain shape returns false.
class PlainLexer {
 public:
  PlainLexer(const char* begin, const char* end) : at_(begin), end_(end) {}

 protected:
  bool atEnd() const { return at_ == end_; }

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

  // Printable ASCII only: escapes and other bytes (whose UTF-8 the full parser checks) go there.
  bool string(std::string_view& out) {
    if (!take('"')) return false;
    const char* start = at_;
    while (at_ != end_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        out = std::string_view(start, std::size_t(at_ - start));
        ++at_;
        return true;
      }
      if (c < 0x20 || c > 0x7e || c == '\\') return false;
      ++at_;
    }
    return false;
  }

  // An integer without fraction or exponent, of at most kMaxPlainDigits digits.
  bool number() {
    take('-');
    const char* digits = at_;
    while (at_ != end_ && *at_ >= '0' && *at_ <= '9') ++at_;
    const auto count = at_ - digits;
    if (count == 0 || count > kMaxPlainDigits || (count > 1 && *digits == '0')) return false;
    return at_ == end_ || (*at_ != '.' && *at_ != 'e' && *at_ != 'E');
  }

  const char* at_;
  const char* end_;
};

// Builds the value; its depth is bounded by `maxDepth`.
class PlainReader : PlainLexer {
 public:
  PlainReader(const char* begin, const char* end, int maxDepth) : PlainLexer(begin, end), maxDepth_(maxDepth) {}

  std::optional<Json> document() {
    Json value;
    skipSpace();
    if (!read(value, 0)) return std::nullopt;
    skipSpace();
    if (!atEnd()) return std::nullopt;
    return value;
  }

 private:
  using Members = std::vector<std::pair<std::string, Json>>;

  bool read(Json& out, int depth) {
    if (atEnd()) return false;
    switch (*at_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string_view text;
        if (!string(text)) return false;
        out = std::string(text);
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
      default: {
        const char* start = at_;
        if (!number()) return false;
        out = plainNumber(std::string_view(start, std::size_t(at_ - start)));
        return true;
      }
    }
  }

  bool object(Json& out, int depth) {
    if (depth > maxDepth_ || !take('{')) return false;
    out = Json::object();
    skipSpace();
    if (take('}')) return true;
    // Gathered first, then moved into a map of the exact size: growing the map member by member
    // reallocated it several times per object.
    if (scratch_.size() < std::size_t(depth)) scratch_.resize(std::size_t(depth));
    // Taken again after each value: a deeper object may grow the list of lists.
    const auto gathered = [this, depth]() -> Members& { return scratch_[std::size_t(depth) - 1]; };
    gathered().clear();
    while (true) {
      std::string_view key;
      if (!string(key)) return false;
      // A repeated key is left to the full parser, whose rule for it then holds.
      if (gathered().size() >= kMaxPlainMembers) return false;
      for (const auto& member : gathered()) {
        if (member.first == key) return false;
      }
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      Json value;
      if (!read(value, depth)) return false;
      gathered().emplace_back(std::string(key), std::move(value));
      skipSpace();
      if (take('}')) break;
      if (!take(',')) return false;
      skipSpace();
    }
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(gathered().size());
    for (auto& [key, value] : gathered()) members.emplace_back(std::move(key), std::move(value));
    gathered().clear();
    return true;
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

  int maxDepth_;
  std::vector<Members> scratch_;  // one list of gathered members per depth
};

// Checks plain JSON without building it and lists the entries of its outermost object or array
// (and, when asked, those of one object member).
class PlainScanner : PlainLexer {
 public:
  PlainScanner(const char* begin, const char* end, int maxDepth) : PlainLexer(begin, end), maxDepth_(maxDepth) {}

  std::optional<std::vector<PlainEntry>> entries(std::string_view nested = {},
                                                 std::vector<PlainEntry>* nestedEntries = nullptr) {
    std::vector<PlainEntry> out;
    skipSpace();
    if (atEnd()) return std::nullopt;
    if (!list(out, 1, nested, nestedEntries)) return std::nullopt;
    skipSpace();
    if (!atEnd()) return std::nullopt;
    return out;
  }

 private:
  // The object or array at `at_`, inside `depth - 1` containers, its entries into `out`.
  bool list(std::vector<PlainEntry>& out, int depth, std::string_view nested, std::vector<PlainEntry>* nestedEntries) {
    if (depth > maxDepth_) return false;
    const bool isObject = *at_ == '{';
    if (!take(isObject ? '{' : '[')) return false;
    out.reserve(16);
    skipSpace();
    if (take(isObject ? '}' : ']')) return true;
    while (true) {
      PlainEntry& entry = out.emplace_back();
      if (isObject) {
        if (!string(entry.key) || out.size() > kMaxPlainMembers) return false;
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
          if (out[i].key == entry.key) return false;
        }
        skipSpace();
        if (!take(':')) return false;
        skipSpace();
      }
      if (nestedEntries && isObject && entry.key == nested && !atEnd() && *at_ == '{') {
        const char* start = at_;
        if (!list(*nestedEntries, depth + 1, {}, nullptr)) return false;
        entry.kind = PlainKind::object;
        entry.text = std::string_view(start, std::size_t(at_ - start));
      } else if (!value(depth, entry)) {
        return false;
      }
      skipSpace();
      if (take(isObject ? '}' : ']')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  // A value inside `depth` levels of containers.
  bool value(int depth, PlainEntry& entry) {
    if (atEnd()) return false;
    const char* start = at_;
    switch (*at_) {
      case '{':
        entry.kind = PlainKind::object;
        if (!skipObject(depth + 1)) return false;
        break;
      case '[':
        entry.kind = PlainKind::array;
        if (!skipArray(depth + 1)) return false;
        break;
      case '"':
        entry.kind = PlainKind::string;
        return string(entry.text);
      case 't':
        entry.kind = PlainKind::boolean;
        if (!word("true")) return false;
        break;
      case 'f':
        entry.kind = PlainKind::boolean;
        if (!word("false")) return false;
        break;
      case 'n':
        entry.kind = PlainKind::null;
        if (!word("null")) return false;
        break;
      default:
        entry.kind = PlainKind::number;
        if (!number()) return false;
    }
    entry.text = std::string_view(start, std::size_t(at_ - start));
    return true;
  }

  bool skipObject(int depth) {
    if (depth > maxDepth_ || !take('{')) return false;
    skipSpace();
    if (take('}')) return true;
    PlainEntry skipped;
    while (true) {
      if (!string(skipped.key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      if (!value(depth, skipped)) return false;
      skipSpace();
      if (take('}')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  bool skipArray(int depth) {
    if (depth > maxDepth_ || !take('[')) return false;
    skipSpace();
    if (take(']')) return true;
    PlainEntry skipped;
    while (true) {
      if (!value(depth, skipped)) return false;
      skipSpace();
      if (take(']')) return true;
      if (!take(',')) return false;
      skipSpace();
    }
  }

  int maxDepth_;
};

}  // namespace

std::optional<Json> readPlainJson(const char* begin, const char* end, int maxDepth) {
  return PlainReader(begin, end, maxDepth).document();
}

std::optional<std::vector<PlainEntry>> readPlainEntries(const char* begin, const char* end, int maxDepth) {
  return PlainScanner(begin, end, maxDepth).entries();
}

std::optional<std::vector<PlainEntry>> readPlainEntries(const char* begin, const char* end, int maxDepth,
                                                        std::string_view nested,
                                                        std::vector<PlainEntry>& nestedEntries) {
  nestedEntries.clear();
  return PlainScanner(begin, end, maxDepth).entries(nested, &nestedEntries);
}

Json plainNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  std::uint64_t value = 0;
  for (const char c : text.substr(negative ? 1 : 0)) value = value * 10 + std::uint64_t(c - '0');
  if (negative) return Json(-static_cast<std::int64_t>(value));
  return Json(value);
}

}  // namespace quorindal
