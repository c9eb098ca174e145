// JSON from outside is parsed only when it nests no deeper than a bound.
#include "core/bounded_json.h"

#include <QRandomGenerator>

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

}  // namespace
}  // namespace quorindal
