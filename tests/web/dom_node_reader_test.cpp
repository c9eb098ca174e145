#include "web/inspector/dom_node_reader.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// What the lenient readers make of a reply: the reference the straight reading must match.
std::optional<QList<DomNode>> leniently(const QString& text) {
  const std::optional<Json> json = parseInspectorReply(text);
  if (!json) return std::nullopt;
  QList<DomNode> out;
  if (!json->is_array()) return out;
  for (const Json& item : *json) {
    if (out.size() >= kMaxInspectorItems) break;
    if (std::optional<DomNode> node = DomNode::fromJson(item)) out.append(std::move(*node));
  }
  return out;
}

TEST(DomNodeReader, EveryReplyReadsAsTheLenientReadersReadIt) {
  const struct {
    const char16_t* reply;
    bool straight;  // read without the JSON tree
  } cases[] = {
      {uR"([{"id":"q1","tag":"div","type":"element","attrs":[["class","a b"],["id","x"]],"children":3,"text":"","hidden":false}])",
       true},
      {uR"( [ { "id" : "q2" , "tag" : "#text" , "type" : "text" , "text" : "Hello" } ] )", true},
      {uR"([])", true},
      {uR"([{}])", true},
      // Escapes, a pair of surrogates as written and as an escape, a NUL escape.
      {uR"([{"id":"q3","text":"a\"b\\c\/d\n\t\u00e9\u0000"}])", true},
      {u"[{\"id\":\"q4\",\"text\":\"\U0001F600\"}]", true},
      {uR"([{"id":"q5","text":"\ud83d\ude00"}])", false},
      {uR"([{"id":"q6","text":"\ud800"}])", false},       // not JSON: none
      {u"[{\"id\":\"q7\",\"text\":\"\xD800\"}]", false},  // a lone surrogate as written
      // Null members take their defaults; a later member replaces an earlier one.
      {uR"([{"id":null,"tag":null,"type":null,"attrs":null,"children":null,"text":null,"hidden":null}])", true},
      {uR"([{"id":"q8","type":"text","type":null,"attrs":[["a","1"]],"attrs":[["b","2"],["b","3"]]}])", true},
      // Other kinds and other members: the lenient road.
      {uR"([{"id":5,"tag":"p"}])", false},
      {uR"([{"id":"q9","children":2.7}])", false},
      {uR"([{"id":"q9","children":-1}])", false},
      {uR"([{"id":"q9","children":1e3}])", false},
      {uR"([{"id":"q9","children":0123}])", false},  // not JSON
      {uR"([{"id":"q9","children":12345678901}])", false},
      {uR"([{"id":"q9","hidden":"true"}])", false},
      {uR"([{"id":"q9","attrs":[["bad"],["class","  "]]}])", false},
      {uR"([{"id":"q9","attrs":{"class":"x"}}])", false},
      {uR"([{"id":"q9","extra":[1,2]}])", false},
      {uR"([{"id":"q9"},7,"x",null])", false},
      {uR"({"id":"q9"})", false},
      {uR"("text")", false},
      // Not JSON at all.
      {uR"([{"id":"q9"},])", false},
      {uR"([{"id":"q9"}] x)", false},
      {uR"([{"id":"q9","hidden":truex}])", false},
      {uR"([{"id":"q9")", false},
      {uR"([{"id":"q9\x"}])", false},
      {u"[{\"id\":\"q\n9\"}]", false},
  };
  for (const auto& c : cases) {
    const QString reply = QString::fromUtf16(c.reply);
    EXPECT_EQ(readDomNodeListStraight(reply).has_value(), c.straight) << reply.toStdString();
    EXPECT_EQ(readDomNodeList(reply), leniently(reply)) << reply.toStdString();
  }
}

TEST(DomNodeReader, SlicesCarryTheCountOfTheWholeLevel) {
  const struct {
    const char16_t* reply;
    std::optional<DomSlice> expected;
  } cases[] = {
      {uR"({"total":3,"offset":1,"nodes":[{"id":"q2","tag":"p"}]})", DomSlice{{DomNode{.id = "q2", .tag = "p"}}, 3, 1}},
      // A script that answers the whole level: the list is the whole of it.
      {uR"([{"id":"q1"},{"id":"q2"}])", DomSlice{{DomNode{.id = "q1"}, DomNode{.id = "q2"}}, 2, 0}},
      {uR"({"total":null,"nodes":[]})", DomSlice{}},
      {uR"({"total":"3","nodes":[7,{"id":"q1"}]})", DomSlice{{DomNode{.id = "q1"}}, 0, 0}},
      {uR"("nothing")", DomSlice{}},
      {uR"({"total":3,)", std::nullopt},
  };
  for (const auto& c : cases) {
    const QString reply = QString::fromUtf16(c.reply);
    EXPECT_EQ(readDomSlice(reply), c.expected) << reply.toStdString();
  }
}

TEST(DomNodeReader, ALevelPastTheBoundIsLeftToTheLenientReader) {
  QString reply = QStringLiteral("[");
  for (int i = 0; i < kMaxInspectorItems + 3; ++i) reply += QStringLiteral("{\"id\":\"q%1\"},").arg(i);
  reply.back() = QLatin1Char(']');
  EXPECT_FALSE(readDomNodeListStraight(reply));
  const std::optional<QList<DomNode>> nodes = readDomNodeList(reply);
  ASSERT_TRUE(nodes);
  EXPECT_EQ(nodes->size(), kMaxInspectorItems);
  EXPECT_EQ(nodes->back().id, QStringLiteral("q%1").arg(kMaxInspectorItems - 1));
}

}  // namespace
}  // namespace quorindal
