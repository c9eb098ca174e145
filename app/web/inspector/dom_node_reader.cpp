/*
 * Turns the text of a reply into DOM rows by trying a strict cursor over the UTF-16 text first and
 * a full JSON parse second. The strict reader gives up at the first thing it does not expect, and
 * its half-filled result is dropped, so the second road starts again from the whole text. Slices
 * have a step in between: text that fails as an object is tried as a bare list. A refusal here
 * therefore costs time, not data, while a wrong acceptance would go unnoticed, so when in doubt
 * the strict code must return false.
 */
#include "web/inspector/dom_node_reader.h"

#include <QStringLiteral>

namespace quorindal {
namespace {

// Reads the script's own shape of a reply and refuses the rest: whatever it accepts, the JSON
// parser and the lenient readers would read the same way.
class StraightReader {
 public:
  // Keeps pointers into the text, not a copy, so the text must outlive the reader.
  explicit StraightReader(QStringView text) : at_(text.utf16()), end_(text.utf16() + text.size()) {}

  // Allows trailing white space and nothing else; without this check a reply such as "[] x" would
  // pass as an empty list.
  bool atEnd() {
    space();
    return at_ == end_;
  }

  // Appends to `out`, which may hold some nodes when the result is false. A comma commits to
  // another node, so "[{},]" is refused.
  bool nodeList(QList<DomNode>& out) {
    if (!take(u'[')) return false;
    if (take(u']')) return true;
    do {
      // The lenient reader keeps the first ones of a longer list: left to it.
      if (out.size() >= kMaxInspectorItems) return false;
      DomNode node;
      if (!this->node(node)) return false;
      out.append(std::move(node));
    } while (take(u','));
    return take(u']');
  }

  // Members may come in any order or be absent; an absent one leaves its field in `out` untouched,
  // and an unknown name refuses the whole text.
  bool slice(DomSlice& out) {
    if (!take(u'{')) return false;
    if (take(u'}')) return true;
    do {
      QString key;
      if (!string(key) || !take(u':')) return false;
      if (key == QLatin1String("total")) {
        if (!integer(out.total)) return false;
      } else if (key == QLatin1String("offset")) {
        if (!integer(out.offset)) return false;
      } else if (key == QLatin1String("nodes")) {
        // A later member of the same name replaces the earlier one, as in the parser.
        out.nodes.clear();
        if (!nodeList(out.nodes)) return false;
      } else {
        return false;
      }
    } while (take(u','));
    return take(u'}');
  }

 private:
  void space() {
    while (at_ != end_ && (*at_ == u' ' || *at_ == u'\n' || *at_ == u'\r' || *at_ == u'\t')) ++at_;
  }
  // On a mismatch only white space has been passed, so a caller can go on to test for another
  // character at the same place.
  bool take(char16_t c) {
    space();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  // `length` must be the length of `word`. What follows the word is not looked at: "nullx" matches
  // here and is refused by the caller's next take().
  bool literal(const char16_t* word, int length) {
    space();
    if (end_ - at_ < length) return false;
    for (int i = 0; i < length; ++i) {
      if (at_[i] != word[i]) return false;
    }
    at_ += length;
    return true;
  }
  bool null() { return literal(u"null", 4); }

  // A text without escapes is cut from the reply as it stands; lone surrogates, control
  // characters and escaped surrogates are left to the lenient reader.
  bool string(QString& out) {
    if (!take(u'"')) return false;
    // The common case: no escape up to the closing quote, so a single copy of the whole stretch is
    // enough.
    const char16_t* start = at_;
    while (at_ != end_ && *at_ != u'"' && *at_ != u'\\') {
      if (!plain()) return false;
    }
    if (at_ == end_) return false;
    if (*at_ == u'"') {
      out = QString(reinterpret_cast<const QChar*>(start), at_ - start);
      ++at_;
      return true;
    }
    // Reached at the first backslash. What was passed so far is kept and the rest is added piece
    // by piece: for a\nb, `built` starts as "a", gains a line feed, then "b".
    QString built(reinterpret_cast<const QChar*>(start), at_ - start);
    while (at_ != end_ && *at_ != u'"') {
      if (*at_ != u'\\') {
        const char16_t* from = at_;
        if (!plain()) return false;
        built.append(reinterpret_cast<const QChar*>(from), at_ - from);
        continue;
      }
      if (++at_ == end_) return false;
      switch (*at_) {
        case u'"':
        case u'\\':
        case u'/':
          built.append(QChar(*at_));
          break;
        case u'b':
          built.append(QChar(u'\b'));
          break;
        case u'f':
          built.append(QChar(u'\f'));
          break;
        case u'n':
          built.append(QChar(u'\n'));
          break;
        case u'r':
          built.append(QChar(u'\r'));
          break;
        case u't':
          built.append(QChar(u'\t'));
          break;
        case u'u': {
          // The cursor is on the "u", so the escape needs five units: that letter and four hex
          // digits.
          if (end_ - at_ < 5) return false;
          char16_t code = 0;
          for (int i = 1; i <= 4; ++i) {
            const int digit = hexDigit(at_[i]);
            if (digit < 0) return false;
            code = char16_t(code * 16 + digit);
          }
          if (QChar::isSurrogate(code)) return false;
          built.append(QChar(code));
          // Stops on the last hex digit; the step shared by all escapes after the switch moves
          // past it.
          at_ += 4;
          break;
        }
        default:
          return false;
      }
      ++at_;
    }
    if (at_ == end_) return false;
    ++at_;
    out = built;
    return true;
  }
  // One character of a text that needs no escape; a surrogate only as a whole pair.
  bool plain() {
    // Reads without a bounds check: the caller must have made sure that the cursor is before the
    // end and not on a quote or backslash.
    const char16_t c = *at_;
    if (c < 0x20) return false;
    if (QChar::isHighSurrogate(c)) {
      if (end_ - at_ < 2 || !QChar::isLowSurrogate(at_[1])) return false;
      at_ += 2;
      return true;
    }
    if (QChar::isLowSurrogate(c)) return false;
    ++at_;
    return true;
  }
  static int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }
  // A count as the script writes it: digits, no sign, fraction or exponent, at most nine.
  bool integer(int& out) {
    space();
    // Null counts as 0, which is also what integerOf gives for a null member.
    if (null()) {
      out = 0;
      return true;
    }
    // Nine digits reach 999,999,999 at most, so `value` cannot overflow a 32-bit int.
    const char16_t* start = at_;
    int value = 0;
    while (at_ != end_ && *at_ >= u'0' && *at_ <= u'9' && at_ - start < 9) value = value * 10 + (*at_++ - u'0');
    const auto digits = at_ - start;
    // No digits covers a minus sign or another kind of value; "0" passes, but "07" is not JSON.
    if (digits == 0 || (digits > 1 && *start == u'0')) return false;
    // Catches a number cut short by the loop: a tenth digit, or the rest of 2.5 or 1e3, which the
    // lenient reader truncates or expands instead.
    if (at_ != end_ && (*at_ == u'.' || *at_ == u'e' || *at_ == u'E' || (*at_ >= u'0' && *at_ <= u'9'))) return false;
    out = value;
    return true;
  }
  bool flag(bool& out) {
    if (literal(u"true", 4)) {
      out = true;
    } else if (literal(u"false", 5) || null()) {
      out = false;
    } else {
      return false;
    }
    return true;
  }
  // Null gives the fallback, as in textOf. A number or an object is refused here, because the
  // lenient reader turns those into their JSON text.
  bool text(QString& out, const QString& fallback = {}) {
    if (null()) {
      out = fallback;
      return true;
    }
    return string(out);
  }
  bool attributes(TextPairs& out) {
    // A repeated "attrs" member replaces the earlier list instead of adding to it.
    out.clear();
    if (null()) return true;
    if (!take(u'[')) return false;
    if (take(u']')) return true;
    do {
      if (out.size() >= kMaxInspectorItems) return false;
      QString name;
      QString value;
      if (!take(u'[') || !string(name) || !take(u',') || !string(value) || !take(u']')) return false;
      bool replaced = false;
      // A repeated name keeps its first place and takes the last value: a=1, b=2, a=3 ends as a=3,
      // b=2. DomNode::fromJson does the same.
      for (auto& [have, old] : out) {
        if (have == name) {
          old = value;
          replaced = true;
          break;
        }
      }
      if (!replaced) out.append({name, value});
    } while (take(u','));
    return take(u']');
  }
  bool node(DomNode& out) {
    if (!take(u'{')) return false;
    if (take(u'}')) return true;
    do {
      QString key;
      if (!string(key) || !take(u':')) return false;
      // Stays false for an unknown member name, so that is refused just like a value of the wrong
      // kind.
      bool read = false;
      if (key == QLatin1String("id")) {
        read = text(out.id);
      } else if (key == QLatin1String("tag")) {
        read = text(out.tag);
        if (read) out.tag = shared(out.tag);
      } else if (key == QLatin1String("type")) {
        read = text(out.type, element_);
        if (read) out.type = shared(out.type);
      } else if (key == QLatin1String("attrs")) {
        read = attributes(out.attrs);
      } else if (key == QLatin1String("children")) {
        read = integer(out.children);
      } else if (key == QLatin1String("text")) {
        read = text(out.text);
      } else if (key == QLatin1String("hidden")) {
        read = flag(out.hidden);
      }
      if (!read) return false;
    } while (take(u','));
    return take(u'}');
  }
  // Tags and types repeat from row to row: one shared copy of the recent ones.
  QString shared(const QString& value) {
    // Returning the known QString shares its character data. The list starts with three values and
    // takes in up to 13 more; later new values are returned unshared, which keeps the search to 16
    // comparisons.
    for (const QString& known : recent_) {
      if (known == value) return known;
    }
    if (recent_.size() < 16) recent_.append(value);
    return value;
  }

  const char16_t* at_;
  const char16_t* end_;
  // Must stay declared before `recent_`, whose initializer copies it: members are initialized in
  // order of declaration.
  const QString element_ = QStringLiteral("element");
  QList<QString> recent_{element_, QStringLiteral("text"), QStringLiteral("comment")};
};

// Beyond a third of the byte bound the text may be over it once in UTF-8: the lenient reader
// counts.
bool tooLongToReadStraight(QStringView reply) { return reply.size() > kMaxInspectorReplyBytes / 3; }

}  // namespace

std::optional<QList<DomNode>> readDomNodeListStraight(QStringView reply) {
  // A UTF-16 unit takes at most three bytes in UTF-8, so a text of up to a third of the bound
  // cannot exceed it and needs no conversion to find out.
  if (tooLongToReadStraight(reply)) return std::nullopt;
  StraightReader reader(reply);
  QList<DomNode> out;
  if (!reader.nodeList(out) || !reader.atEnd()) return std::nullopt;
  return out;
}

std::optional<DomSlice> readDomSliceStraight(QStringView reply) {
  if (tooLongToReadStraight(reply)) return std::nullopt;
  StraightReader reader(reply);
  DomSlice out;
  if (reader.slice(out) && reader.atEnd()) return out;
  // A new reader starts from the beginning, since the first one stopped somewhere inside the text.
  std::optional<QList<DomNode>> whole = readDomNodeListStraight(reply);
  if (!whole) return std::nullopt;
  // A bare list is its own whole: the total is its length and the offset 0, as in
  // DomSlice::fromJson.
  return DomSlice{*whole, int(whole->size()), 0};
}

std::optional<QList<DomNode>> readDomNodeList(QStringView reply) {
  if (std::optional<QList<DomNode>> straight = readDomNodeListStraight(reply)) return straight;
  const std::optional<Json> json = parseInspectorReply(reply.toString());
  if (!json) return std::nullopt;
  QList<DomNode> out;
  // Valid JSON of another kind is an empty list, which callers can tell from the nullopt of
  // unreadable text.
  if (!json->is_array()) return out;
  for (const Json& item : *json) {
    // Counts the nodes kept, so skipped elements take no room.
    if (out.size() >= kMaxInspectorItems) break;
    if (std::optional<DomNode> node = DomNode::fromJson(item)) out.append(std::move(*node));
  }
  return out;
}

std::optional<DomSlice> readDomSlice(QStringView reply) {
  if (std::optional<DomSlice> straight = readDomSliceStraight(reply)) return straight;
  const std::optional<Json> json = parseInspectorReply(reply.toString());
  if (!json) return std::nullopt;
  // Valid JSON that is neither a list nor an object still gives a slice, one with no nodes.
  return DomSlice::fromJson(*json);
}

}  // namespace quorindal
