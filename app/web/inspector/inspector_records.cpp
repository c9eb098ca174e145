/*
 * Builds the inspector's records from JSON that may have members missing or of the wrong kind.
 * Text enters through parseInspectorReply, which bounds size and depth; the fromJson functions
 * then pick members through the small helpers at the top, each of which answers a bad member with
 * a fallback instead of an error. A record is refused as a whole only where its fromJson returns
 * an optional, and then for not being an object or, for ElementDetails, lacking an id. Lists and
 * maps are cut at kMaxInspectorItems, and nothing is kept between calls.
 */
#include "web/inspector/inspector_records.h"

#include "core/bounded_json.h"

#include <cmath>
#include <limits>

namespace quorindal {
namespace {

// A member that is present and not null.
const Json* presentMember(const Json& object, const char* key) {
  // Accepts any kind of value, so the helpers built on it also give their fallbacks for a list or
  // a number. The pointer returned points into `object` and is valid only as long as that is.
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// The fallback is for a missing or null member only: an empty string stays empty, and a number
// such as 12 becomes the text "12".
QString textOf(const Json& object, const char* key, const QString& fallback = {}) {
  const Json* value = presentMember(object, key);
  return value ? inspectorText(*value) : fallback;
}

// Text is not converted: "12" in quotes gives the fallback.
double realOf(const Json& object, const char* key, double fallback = 0) {
  const Json* value = presentMember(object, key);
  if (!value || !value->is_number()) return fallback;
  const double real = value->get<double>();
  return std::isfinite(real) ? real : fallback;
}

// Truncated towards zero and held within the type, so a page's 1e300 is no undefined cast.
template <class Int>
Int integerOf(const Json& value, Int fallback = 0) {
  if (!value.is_number()) return fallback;
  if (value.is_number_integer()) {
    // is_number_integer() is true for unsigned values too. They are compared as unsigned, since
    // one above the int64 range would turn negative if read as signed. For an int, 3000000000
    // gives 2147483647.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      return u > std::uint64_t(std::numeric_limits<Int>::max()) ? std::numeric_limits<Int>::max() : Int(u);
    }
    const auto i = value.get<std::int64_t>();
    if (i > std::int64_t(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (i < std::int64_t(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return Int(i);
  }
  // 2.7 becomes 2 and -2.7 becomes -2.
  const double real = std::trunc(value.get<double>());
  if (!std::isfinite(real)) return fallback;
  // Must be >= and not >: for a 64-bit Int the largest value rounds up to 2^63 as a double, which
  // no longer fits, so an equal value must not reach the cast.
  if (real >= double(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (real <= double(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return Int(real);
}

template <class Int>
Int integerOf(const Json& object, const char* key, Int fallback = 0) {
  const Json* value = presentMember(object, key);
  return value ? integerOf<Int>(*value, fallback) : fallback;
}

// Only a real JSON true counts; 1 or "true" reads as false.
bool flagOf(const Json& object, const char* key) {
  const Json* value = presentMember(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

// Calls `each` for the first items of a list member; nothing when it is not a list.
template <class Each>
void forItems(const Json& list, Each each) {
  if (!list.is_array()) return;
  int taken = 0;
  for (const Json& item : list) {
    // Counts items seen, including those `each` ignores, so a long list of unusable items also
    // ends the loop.
    if (++taken > kMaxInspectorItems) return;
    each(item);
  }
}

template <class Each>
void forItems(const Json& object, const char* key, Each each) {
  if (const Json* list = presentMember(object, key)) forItems(*list, each);
}

TextPairs textMapOf(const Json& object, const char* key) {
  TextPairs out;
  const Json* map = presentMember(object, key);
  if (!map || !map->is_object()) return out;
  // A null value inside the map is kept as the text "null", unlike a null member, which counts as
  // missing.
  for (auto it = map->begin(); it != map->end() && out.size() < kMaxInspectorItems; ++it)
    out.append({QString::fromStdString(it.key()), inspectorText(it.value())});
  return out;
}

Quad quadOf(const Json& object, const char* key) {
  const Json* list = presentMember(object, key);
  // All or nothing: a list of another length, or one bad number among the four, gives a
  // value-initialized Quad and never a half-filled one.
  if (!list || !list->is_array() || list->size() != 4) return {};
  Quad out{};
  for (size_t i = 0; i < 4; ++i) {
    const Json& item = (*list)[i];
    if (!item.is_number()) return {};
    out[i] = item.get<double>();
    if (!std::isfinite(out[i])) return {};
  }
  return out;
}

QMap<QString, double> numbersOf(const Json& object, const char* key) {
  QMap<QString, double> out;
  const Json* map = presentMember(object, key);
  if (!map || !map->is_object()) return out;
  for (auto it = map->begin(); it != map->end() && out.size() < kMaxInspectorItems; ++it) {
    // Entries that are not numbers are left out and do not count towards the limit.
    if (it.value().is_number()) out.insert(QString::fromStdString(it.key()), it.value().get<double>());
  }
  return out;
}

}  // namespace

std::optional<Json> parseInspectorReply(const QString& text) {
  // The bound is on UTF-8 bytes, not on characters, and is checked before any parsing is done.
  const QByteArray bytes = text.toUtf8();
  if (bytes.size() > kMaxInspectorReplyBytes) return std::nullopt;
  try {
    return parseBoundedJson(bytes, kMaxInspectorReplyDepth);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

QString inspectorText(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  // Gives compact JSON, such as {"a":1}. The replace handler puts a substitute character for
  // broken UTF-8, where the default one would throw.
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

CssDeclaration CssDeclaration::fromJson(const Json& v) {
  // The values are matched to the fields by position, so a change in the order of the struct's
  // fields must be made here too.
  return {textOf(v, "name"), textOf(v, "value"), flagOf(v, "important"), flagOf(v, "overridden"),
          flagOf(v, "disabled")};
}

CssRule CssRule::fromJson(const Json& v) {
  CssRule rule;
  rule.selector = textOf(v, "selector");
  rule.source = textOf(v, "source");
  // Without a number the field keeps its initial value, so a missing sheet is not turned into
  // sheet 0 by this line.
  if (const Json* sheet = presentMember(v, "sheet"); sheet && sheet->is_number()) rule.sheet = integerOf<int>(*sheet);
  forItems(v, "path", [&](const Json& item) {
    if (item.is_number()) rule.path.append(integerOf<int>(item));
  });
  rule.media = textOf(v, "media");
  forItems(v, "props", [&](const Json& item) {
    // The check matters because CssDeclaration::fromJson refuses nothing: it would turn a stray
    // number into a declaration with empty texts.
    if (item.is_object()) rule.props.append(CssDeclaration::fromJson(item));
  });
  rule.inline_ = flagOf(v, "inline");
  rule.inherited = textOf(v, "inherited");
  return rule;
}

// For "/css/site.css?v=3" this gives "site.css". A source without a slash is returned whole, query
// included.
QString CssRule::shortSource() const {
  if (inline_) return QStringLiteral("element.style");
  const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return source;
  QString last = source.mid(slash + 1);
  const qsizetype query = last.indexOf(QLatin1Char('?'));
  return query < 0 ? last : last.left(query);
}

CssVariable CssVariable::fromJson(const Json& v) {
  return {textOf(v, "name"), textOf(v, "value"), textOf(v, "scope", QStringLiteral(":root"))};
}

std::optional<BoxModel> BoxModel::fromJson(const Json& v) {
  // Only the kind of value is checked; inside an object, missing sides and sizes become zeros.
  if (!v.is_object()) return std::nullopt;
  return BoxModel{quadOf(v, "margin"), quadOf(v, "border"), quadOf(v, "padding"), realOf(v, "width"),
                  realOf(v, "height")};
}

std::optional<ElementDetails> ElementDetails::fromJson(const QString& text) {
  const std::optional<Json> value = parseInspectorReply(text);
  if (!value) return std::nullopt;
  return fromJson(*value);
}

std::optional<ElementDetails> ElementDetails::fromJson(const Json& v) {
  // Also covers a value that is not an object and an id that is null.
  if (!presentMember(v, "id")) return std::nullopt;
  ElementDetails d;
  d.id = textOf(v, "id");
  d.selector = textOf(v, "selector");
  d.xpath = textOf(v, "xpath");
  d.rect = quadOf(v, "rect");
  // `box` ends up without a value when the member is missing and when it is not an object.
  if (const Json* box = presentMember(v, "box")) d.box = BoxModel::fromJson(*box);
  d.computed = textMapOf(v, "computed");
  forItems(v, "rules", [&](const Json& item) {
    if (item.is_object()) d.rules.append(CssRule::fromJson(item));
  });
  forItems(v, "vars", [&](const Json& item) {
    if (item.is_object()) d.vars.append(CssVariable::fromJson(item));
  });
  forItems(v, "listeners", [&](const Json& item) {
    if (item.is_object()) d.listeners.append({textOf(item, "type"), textOf(item, "source")});
  });
  d.a11y = textMapOf(v, "a11y");
  forItems(v, "fonts", [&](const Json& item) { d.fonts.append(inspectorText(item)); });
  forItems(v, "pseudo", [&](const Json& item) {
    const QString state = inspectorText(item);
    // Keeps the first of equal states, in the order they came; fonts above are not filtered like
    // this.
    if (!d.pseudo.contains(state)) d.pseudo.append(state);
  });
  d.layout = textOf(v, "layout");
  d.html = textOf(v, "html");
  return d;
}

// The strict reader in dom_node_reader.cpp fills the same fields on its own, so a new member or
// changed default has to be made in both. An object without an id is still a node.
std::optional<DomNode> DomNode::fromJson(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  DomNode node;
  node.id = textOf(v, "id");
  node.tag = textOf(v, "tag");
  node.type = textOf(v, "type", QStringLiteral("element"));
  forItems(v, "attrs", [&](const Json& pair) {
    // An entry that is not a pair is skipped and the rest of the list is still read.
    if (!pair.is_array() || pair.size() != 2) return;
    const QString name = inspectorText(pair[0]);
    const QString value = inspectorText(pair[1]);
    for (auto& [have, old] : node.attrs) {
      if (have == name) {
        old = value;
        return;
      }
    }
    node.attrs.append({name, value});
  });
  node.children = integerOf<int>(v, "children");
  node.text = textOf(v, "text");
  node.hidden = flagOf(v, "hidden");
  return node;
}

DomSlice DomSlice::fromJson(const Json& v) {
  DomSlice slice;
  // Two shapes are accepted: a bare list of nodes, or an object that holds part of a longer list.
  if (v.is_array()) {
    forItems(v, [&](const Json& item) {
      if (std::optional<DomNode> node = DomNode::fromJson(item)) slice.nodes.append(std::move(*node));
    });
    // Counts the nodes kept, not the items sent.
    slice.total = int(slice.nodes.size());
    return slice;
  }
  if (!v.is_object()) return slice;
  // Taken as sent and not compared with the nodes: total 500 and offset 100 may come with 50
  // nodes.
  slice.total = integerOf<int>(v, "total");
  slice.offset = integerOf<int>(v, "offset");
  forItems(v, "nodes", [&](const Json& item) {
    if (std::optional<DomNode> node = DomNode::fromJson(item)) slice.nodes.append(std::move(*node));
  });
  return slice;
}

QString DomNode::attribute(const QString& name) const {
  for (const auto& [have, value] : attrs) {
    if (have == name) return value;
  }
  // A missing attribute and one with an empty value both satisfy isEmpty().
  return {};
}

// For a div with id "main" and classes "a b c d" the label is div#main.a.b.c; only the first three
// classes are shown.
QString DomNode::label() const {
  if (!isElement()) return tag;
  QString out = tag;
  const QString idAttr = attribute(QStringLiteral("id"));
  if (!idAttr.isEmpty()) out += QLatin1Char('#') + idAttr;
  // simplified() turns tabs, line breaks and runs of spaces into single spaces, so splitting at a
  // space finds each class.
  const QStringList classes =
      attribute(QStringLiteral("class")).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (!classes.isEmpty()) out += QLatin1Char('.') + classes.mid(0, 3).join(QLatin1Char('.'));
  return out;
}

FontInfo FontInfo::fromJson(const Json& v) {
  // Refuses nothing: a value that is not an object gives empty texts and 0 uses.
  return {textOf(v, "family"), textOf(v, "style"), textOf(v, "weight"), textOf(v, "status"), integerOf<int>(v, "uses")};
}

std::optional<PageAnimation> PageAnimation::fromJson(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  // A missing rate means 1, normal speed, while the other numbers fall back to 0.
  return PageAnimation{integerOf<int>(v, "i"),   textOf(v, "target"),    textOf(v, "name"),   realOf(v, "duration"),
                       realOf(v, "currentTime"), textOf(v, "playState"), realOf(v, "rate", 1)};
}

std::optional<PerfReport> PerfReport::fromJson(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  PerfReport report;
  report.timing = numbersOf(v, "timing");
  report.paints = numbersOf(v, "paints");
  if (const Json* byType = presentMember(v, "byType"); byType && byType->is_object()) {
    for (auto it = byType->begin(); it != byType->end() && report.byType.size() < kMaxInspectorItems; ++it) {
      const Json& pair = it.value();
      // An entry needs exactly two numbers; anything else is skipped without dropping the others.
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) continue;
      report.byType.insert(QString::fromStdString(it.key()), {integerOf<qint64>(pair[0]), integerOf<qint64>(pair[1])});
    }
  }
  report.count = integerOf<qint64>(v, "count");
  report.bytes = integerOf<qint64>(v, "bytes");
  report.dom = integerOf<qint64>(v, "dom");
  // A value that is not a number leaves the field as PerfReport initializes it, where the three
  // counts above become 0.
  if (const Json* memory = presentMember(v, "memory"); memory && memory->is_number())
    report.memory = integerOf<qint64>(*memory);
  return report;
}

}  // namespace quorindal
