// JSON from outside is parsed only when it nests no deeper than a bound.
#include "core/bounded_json.h"
#include "core/plain_json.h"

#include <QRandomGenerator>

#include <iterator>
#include <optional>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

TEST(BoundedJson, ParsesUpToTheBoundAndRefusesOneLevelMore) {
  const struct {
    const char* name;
    QByteArray text;
    bool parses;
  } cases[] = {
      {"at the bound", nested(kMaxJsonDepth), true},
      {"one level more", nested(kMaxJsonDepth + 1), false},
      {"objects count as levels", "{\"a\":" + nested(kMaxJsonDepth - 1) + "}", true},
      {"objects past the bound", "{\"a\":" + nested(kMaxJsonDepth) + "}", false},
      {"brackets inside strings do not count", "[\"" + QByteArray(500, '[') + "\"]", true},
      {"an escaped quote does not end the string", "[\"\\\"" + QByteArray(500, '{') + "\"]", true},
      {"not JSON at all", "{\"a\":", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.parses) {
      EXPECT_NO_THROW(parseBoundedJson(c.text));
    } else {
      EXPECT_THROW(parseBoundedJson(c.text), Json::parse_error);
    }
  }
}

// The same value, to the type of each number, and the same key order.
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

// What the bounded parse gives (a value or a failure) is what the full parser gives.
void expectAsFullParser(const QByteArray& text) {
  std::optional<Json> full;
  try {
    full = Json::parse(text.constData(), text.constData() + text.size());
  } catch (const Json::exception&) {
  }
  try {
    const Json bounded = parseBoundedJson(text);
    ASSERT_TRUE(full) << "accepted what the full parser refuses: " << text.constData();
    EXPECT_TRUE(same(bounded, *full)) << text.constData() << " read as " << bounded.dump();
  } catch (const Json::exception&) {
    EXPECT_FALSE(full) << "refused: " << text.constData();
  }
}

// The quick reader of plain text stops at everything outside its shape; either way the value
// (and each number's type: unsigned, signed or floating) is the full parser's.
TEST(BoundedJson, ReadsEveryTextAsTheFullParser) {
  const char* cases[] = {
      R"({"type":"host","data":{"label":"web-1","port":22,"tags":["a","b"],"group_id":null},"updated_at":"2026"})",
      " { \"a\" : [ 1 , -2 , 0 , -0 ] ,\n\t\"b\" : { } , \"c\" : [ ] } ",
      "123456789012345678",
      "1234567890123456789",
      "18446744073709551615",
      "18446744073709551616",
      "-123456789012345678",
      "-9223372036854775808",
      "-9223372036854775809",
      "1.5",
      "1e3",
      "-0.0",
      "01",
      "-",
      "-a",
      "+1",
      R"("caf\u00e9")",
      "\"caf\xc3\xa9\"",
      "\"\xff\"",
      "\"tab\there\"",
      "\"\x7f\"",
      R"({"a":1,"a":2})",
      R"({"a":1,})",
      R"([1,])",
      R"({"a" 1})",
      R"({1:2})",
      "[1 2]",
      "true",
      "false",
      "null",
      "tru",
      "nulls",
      "[true,false,null]",
      "",
      " ",
      "{} {}",
      "{}x",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    expectAsFullParser(QByteArray(text));
  }
  QByteArray wide = "{";
  for (int i = 0; i < 300; ++i) wide += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
  expectAsFullParser(wide + "}");
}

// Random brackets, quotes and escapes: every text either parses within the bound or is
// refused with a parse error, never anything else.
TEST(BoundedJson, RandomTextParsesOrIsRefused) {
  QRandomGenerator random(64);
  const char alphabet[] = "[]{}\"\\,:1a ";
  for (int round = 0; round < 5000; ++round) {
    QByteArray text(random.bounded(1, 400), Qt::Uninitialized);
    for (char& c : text) c = alphabet[random.bounded(int(sizeof alphabet - 1))];
    try {
      parseBoundedJson(text, 8);
    } catch (const Json::parse_error&) {
    }
  }
}

// Random plain-looking text, within the depth bound: read as the full parser reads it.
TEST(BoundedJson, RandomPlainTextReadsAsTheFullParser) {
  QRandomGenerator random(18);
  const char* pieces[] = {"{",  "}",   "[",  "]",    ",",    ":", "\"k\"", "\"\"",     "0",       "-7",
                          "12", "1.5", "e2", "true", "null", " ", "\\",    "\xc3\xa9", "\"a\":1", "-"};
  for (int round = 0; round < 20000; ++round) {
    QByteArray text;
    const int count = random.bounded(1, 24);
    for (int i = 0; i < count; ++i) text += pieces[random.bounded(int(std::size(pieces)))];
    expectAsFullParser(text);
  }
}

}  // namespace
}  // namespace quorindal

namespace quorindal {
namespace {

// The entries of the outermost object or array, as the full parser reads its members: same
// keys in the same order, each entry's text the member's value.
void expectEntriesAsFullParser(const QByteArray& text) {
  const auto entries = readPlainEntries(text.constData(), text.constData() + text.size(), 8);
  const std::optional<Json> plain = readPlainJson(text.constData(), text.constData() + text.size(), 8);
  if (plain && plain->is_structured()) {
    EXPECT_TRUE(entries) << "plain, but no entries: " << text.constData();
  }
  if (!entries) return;
  const Json full = Json::parse(text.constData(), text.constData() + text.size());
  ASSERT_TRUE(full.is_structured()) << text.constData();
  ASSERT_EQ(entries->size(), full.size()) << text.constData();
  std::size_t i = 0;
  for (auto member = full.begin(); member != full.end(); ++member, ++i) {
    const PlainEntry& entry = (*entries)[i];
    if (full.is_object()) {
      EXPECT_EQ(entry.key, member.key()) << text.constData();
    }
    const std::string value =
        entry.kind == PlainKind::string ? "\"" + std::string(entry.text) + "\"" : std::string(entry.text);
    const Json read = entry.kind == PlainKind::number ? plainNumber(entry.text) : Json::parse(value);
    EXPECT_TRUE(same(read, member.value())) << text.constData() << " entry " << i;
    EXPECT_EQ(read.is_string(), entry.kind == PlainKind::string);
    EXPECT_EQ(read.is_object(), entry.kind == PlainKind::object);
    EXPECT_EQ(read.is_array(), entry.kind == PlainKind::array);
  }
  // A member's entries listed in the same pass are those its own text lists.
  for (const PlainEntry& entry : *entries) {
    if (entry.kind != PlainKind::object || !full.is_object()) continue;
    std::vector<PlainEntry> nested;
    const auto outer = readPlainEntries(text.constData(), text.constData() + text.size(), 8, entry.key, nested);
    const auto alone = readPlainEntries(entry.text, 7);
    ASSERT_EQ(outer.has_value(), alone.has_value()) << text.constData();
    if (!outer) continue;
    EXPECT_EQ(outer->size(), entries->size());
    ASSERT_EQ(nested.size(), alone->size()) << text.constData();
    for (std::size_t n = 0; n < nested.size(); ++n) {
      EXPECT_EQ(nested[n].key, (*alone)[n].key);
      EXPECT_EQ(nested[n].text, (*alone)[n].text);
      EXPECT_EQ(nested[n].kind, (*alone)[n].kind);
    }
  }
}

TEST(PlainJsonEntries, ListTheOutermostMembersAsTheFullParserReadsThem) {
  const char* cases[] = {
      R"({"s":"a b","n":-12,"u":7,"t":true,"f":false,"z":null,"a":[1,{"x":2}],"o":{"k":[]}})",
      R"( [ "a" , 1 , [ ] , { } ] )",
      R"({"o":{"k":1,"k":2}})",  // keys are compared at the outermost level only
      R"({"k":1,"k":2})",
      R"({"a":1.5})",
      R"({"a":"\n"})",
      R"({"a":[[[[[[[[1]]]]]]]]})",
      R"({"a":[[[[[[[1]]]]]]]})",
      "{}",
      "[]",
      "\"text\"",
      "12",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    expectEntriesAsFullParser(QByteArray(text));
  }
  EXPECT_FALSE(readPlainEntries(R"({"k":1,"k":2})", 8));
  EXPECT_TRUE(readPlainEntries(R"({"o":{"k":1,"k":2}})", 8));
  EXPECT_FALSE(readPlainEntries(R"({"a":[[[[[[[[1]]]]]]]]})", 8));
  EXPECT_FALSE(readPlainEntries("12", 8));
}

TEST(PlainJsonEntries, RandomPlainTextListsAsTheFullParserReadsIt) {
  QRandomGenerator random(27);
  const char* tokens[] = {"{",  "}",   "[",  "]",    ",",    ":", "\"k\"", "\"\"",     "0",       "-7",
                          "12", "1.5", "e2", "true", "null", " ", "\\",    "\xc3\xa9", "\"a\":1", "-"};
  for (int round = 0; round < 20000; ++round) {
    QByteArray text = random.bounded(2) ? "{" : "[";
    const int count = random.bounded(1, 24);
    for (int i = 0; i < count; ++i) text += tokens[random.bounded(int(std::size(tokens)))];
    text += text[0] == '{' ? "}" : "]";
    expectEntriesAsFullParser(text);
  }
}

}  // namespace
}  // namespace quorindal
