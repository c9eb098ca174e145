/*
 * Checks how JSON that comes back from an inspected page turns into typed records, and how those
 * records name themselves for display. The tests hand literal JSON to a fromJson, as raw text or
 * already parsed, and compare the fields that come out. The shared rule is leniency by degree: a
 * reply whose shape or id is unusable is refused whole, while a bad member takes its default and a
 * bad list entry is dropped. The last test covers the limits on nesting, length and list size.
 */
#include "web/inspector/inspector_records.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

Json parsed(const char* text) { return Json::parse(text); }

// Text that does not parse, an array, a missing id and a null id all give nothing, so a caller
// that gets details can rely on an id. The id itself may be a number: 5 is read as the text "5".
TEST(InspectorRecords, DetailsNeedAnObjectWithAnId) {
  EXPECT_FALSE(ElementDetails::fromJson(QStringLiteral("{not json")));
  EXPECT_FALSE(ElementDetails::fromJson(QStringLiteral("[1, 2]")));
  EXPECT_FALSE(ElementDetails::fromJson(QStringLiteral("{\"selector\": \"a\"}")));
  EXPECT_FALSE(ElementDetails::fromJson(QStringLiteral("{\"id\": null}")));

  const std::optional<ElementDetails> bare = ElementDetails::fromJson(QStringLiteral("{\"id\": 5}"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->id, QStringLiteral("5"));
  // A missing rect is four zeros, while a missing box stays an empty optional, so only the box can
  // be told apart from a measured zero.
  EXPECT_EQ(bare->rect, (Quad{0, 0, 0, 0}));
  EXPECT_FALSE(bare->box);
  EXPECT_TRUE(bare->rules.isEmpty() && bare->computed.isEmpty() && bare->fonts.isEmpty() && bare->a11y.isEmpty());
}

TEST(InspectorRecords, MembersOfTheWrongKindTakeTheirDefaults) {
  // Conversion goes one way: a number becomes text where text is wanted (tabindex 0 gives "0"),
  // but text never becomes a number or a bool, so width "9" reads as 0.
  const std::optional<ElementDetails> d = ElementDetails::fromJson(parsed(R"({
    "id": "q7", "rect": [1, 2, 3], "box": {"margin": [1, 2, 3, "4"], "border": [1, 1, 1, 1], "width": "9"},
    "computed": ["display"], "a11y": {"role": "link", "tabindex": 0},
    "rules": [{"selector": "a", "sheet": 2, "path": [0, 3], "props": [
      {"name": "color", "value": "red", "important": "true"},
      {"name": "margin", "value": 0, "important": true, "overridden": true}, 7]}, "text"],
    "pseudo": ["hover", "hover", "focus"], "fonts": ["Arial", 3],
    "listeners": [{"type": "click"}, null]})"));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->rect, (Quad{0, 0, 0, 0}));  // three numbers are no rectangle
  ASSERT_TRUE(d->box);
  EXPECT_EQ(d->box->margin, (Quad{0, 0, 0, 0}));  // one text spoils the list
  EXPECT_EQ(d->box->border, (Quad{1, 1, 1, 1}));
  EXPECT_EQ(d->box->width, 0);
  EXPECT_TRUE(d->computed.isEmpty());
  EXPECT_EQ(d->a11y, (TextPairs{{"role", "link"}, {"tabindex", "0"}}));
  // The bare "text" among the rules and the 7 among the props are dropped, and their neighbours
  // survive.
  ASSERT_EQ(d->rules.size(), 1);
  EXPECT_EQ(d->rules[0].sheet, 2);
  EXPECT_EQ(d->rules[0].path, (QList<int>{0, 3}));
  ASSERT_EQ(d->rules[0].props.size(), 2);
  EXPECT_FALSE(d->rules[0].props[0].important);  // "true" as a text is not true
  EXPECT_EQ(d->rules[0].props[1].value, QStringLiteral("0"));
  EXPECT_TRUE(d->rules[0].props[1].important && d->rules[0].props[1].overridden);
  // Repeats are removed and the order of first appearance is kept.
  EXPECT_EQ(d->pseudo, (QStringList{"hover", "focus"}));
  EXPECT_EQ(d->fonts, (QStringList{"Arial", "3"}));
  ASSERT_EQ(d->listeners.size(), 1);
  EXPECT_EQ(d->listeners[0].source, QString());
}

TEST(InspectorRecords, SmallRecordsReadTheirDefaults) {
  EXPECT_EQ(CssVariable::fromJson(parsed(R"({"name": "--a", "value": "1px"})")).scope, QStringLiteral(":root"));
  EXPECT_EQ(PageAnimation::fromJson(parsed(R"({"name": "spin", "duration": 500})"))->rate, 1);
  // The fraction is cut off, not rounded: 2.9 gives 2.
  EXPECT_EQ(PageAnimation::fromJson(parsed(R"({"i": 2.9, "rate": 0.5})"))->i, 2);
  EXPECT_FALSE(PageAnimation::fromJson(parsed("[1]")));
  // The value is clamped to the int range; converting 1e300 to int directly would be undefined
  // behaviour.
  EXPECT_EQ(FontInfo::fromJson(parsed(R"({"family": "Inter", "uses": 1e300})")).uses, std::numeric_limits<int>::max());

  const std::optional<PerfReport> perf = PerfReport::fromJson(parsed(R"({
    "timing": {"ttfb": 12.5, "protocol": "http/1.1"}, "byType": {"img": [3, 1200], "css": [1], "js": ["2", 1]},
    "count": 4, "dom": 30})"));
  ASSERT_TRUE(perf);
  // The protocol is text, so it stays out of this map of numbers. In byType only img holds two
  // numbers; css has one and js has a text in the first place.
  EXPECT_EQ(perf->timing, (QMap<QString, double>{{"ttfb", 12.5}}));
  EXPECT_EQ(perf->byType.size(), 1);
  EXPECT_EQ(perf->byType.value("img"), (std::pair<qint64, qint64>{3, 1200}));
  EXPECT_EQ(perf->memory, std::nullopt);
  EXPECT_EQ(PerfReport::fromJson(parsed(R"({"memory": 2048})"))->memory, 2048);
}

TEST(InspectorRecords, DomNodesAndTheirLabels) {
  struct Case {
    const char* json;
    const char* label;
  };
  // An id that is not blank follows the tag as "#id". Otherwise up to three classes do: " a  b c d
  // " splits on runs of blanks into a, b, c and d, and d is left out. The later of two ids wins, a
  // text node ignores its attributes, and attributes given as an object count as none.
  const Case cases[] = {
      {R"({"tag": "div", "attrs": [["id", "x"], ["bad"], ["class", "  "]]})", "div#x"},
      {R"({"tag": "p", "attrs": [["class", " a  b c d "], ["id", ""]]})", "p.a.b.c"},
      {R"({"tag": "li", "attrs": [["id", "one"], ["id", "two"]]})", "li#two"},
      {R"({"tag": "#text", "type": "text", "attrs": [["id", "x"]]})", "#text"},
      {R"({"tag": "a", "attrs": {"id": "x"}})", "a"},
  };
  for (const Case& c : cases) {
    const std::optional<DomNode> node = DomNode::fromJson(parsed(c.json));
    ASSERT_TRUE(node) << c.json;
    EXPECT_EQ(node->label(), QString::fromUtf8(c.label)) << c.json;
  }
  EXPECT_TRUE(DomNode::fromJson(parsed(R"({"tag": "b"})"))->isElement());
  EXPECT_FALSE(DomNode::fromJson(parsed("\"div\"")));
}

TEST(InspectorRecords, ShortSourceIsTheSheetsFileName) {
  // The name is what follows the last slash, without the query. Sources in angle brackets pass
  // through unchanged, and the inline flag takes precedence over any source.
  const std::pair<CssRule, const char*> cases[] = {
      {CssRule{.source = "http://h.test/css/site.css?v=3"}, "site.css"},
      {CssRule{.source = "<style>"}, "<style>"},
      {CssRule{.source = "<style#theme>"}, "<style#theme>"},
      {CssRule{.source = "http://h.test/a.css", .inline_ = true}, "element.style"},
  };
  for (const auto& [rule, expected] : cases) EXPECT_EQ(rule.shortSource(), QString::fromUtf8(expected));
}

TEST(InspectorRecords, RepliesFromThePageAreBounded) {
  // The brackets balance, so this is valid JSON and only its depth of 100 can get it refused.
  const QString deep = QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']'));
  EXPECT_FALSE(parseInspectorReply(deep));
  EXPECT_TRUE(parseInspectorReply(QStringLiteral("[[[1]]]")));
  // Leading blanks are legal JSON, so the length, one over the limit, is the sole reason for
  // refusal.
  EXPECT_FALSE(parseInspectorReply(QString(kMaxInspectorReplyBytes, QLatin1Char(' ')) + QStringLiteral("1")));

  Json many = Json::object();
  many["id"] = "q1";
  many["fonts"] = Json::array();
  // A list that is too long is cut to the limit; the record around it is still accepted.
  for (int i = 0; i < kMaxInspectorItems + 5; ++i) many["fonts"].push_back("f");
  EXPECT_EQ(ElementDetails::fromJson(many)->fonts.size(), kMaxInspectorItems);
}

}  // namespace
}  // namespace quorindal
