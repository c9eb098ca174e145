#pragma once

// The page inspector's replies as small immutable records. The replies come from a script that
// runs inside the page, where the page itself can replace it: every reader is lenient (a missing
// or ill-typed member takes its default) and bounded (text size, depth and list lengths).

#include "core/json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace quorindal {

// A reply longer than this is dropped unread; the script's own replies stay far below it.
inline constexpr qsizetype kMaxInspectorReplyBytes = 16 * 1024 * 1024;
inline constexpr int kMaxInspectorReplyDepth = 32;
// Every list or map read from a reply keeps at most this many items.
inline constexpr int kMaxInspectorItems = 20000;

using TextPairs = QList<std::pair<QString, QString>>;
using Quad = std::array<double, 4>;

// Parses a reply text into JSON; none when it is too large, too deep or not JSON.
std::optional<Json> parseInspectorReply(const QString& text);

// A member's text form: a text as it is, a number as written ("3"), anything else as JSON.
QString inspectorText(const Json& value);

struct CssDeclaration {
  QString name;
  QString value;
  bool important = false;
  bool overridden = false;
  bool disabled = false;  // switched off by the inspector
  static CssDeclaration fromJson(const Json& value);
  bool operator==(const CssDeclaration&) const = default;
};

struct CssRule {
  QString selector;
  QString source;
  std::optional<int> sheet;
  QList<int> path;
  QString media;
  QList<CssDeclaration> props;
  bool inline_ = false;  // the element's own style attribute
  QString inherited;     // the ancestor's label for an inherited entry
  static CssRule fromJson(const Json& value);
  // The file name of the rule's sheet, without its query; the element's style for the inline rule.
  QString shortSource() const;
  bool operator==(const CssRule&) const = default;
};

struct CssVariable {
  QString name;
  QString value;
  QString scope = QStringLiteral(":root");
  static CssVariable fromJson(const Json& value);
  bool operator==(const CssVariable&) const = default;
};

struct BoxModel {
  Quad margin{};
  Quad border{};
  Quad padding{};
  double width = 0;
  double height = 0;
  static std::optional<BoxModel> fromJson(const Json& value);
  bool operator==(const BoxModel&) const = default;
};

struct EventListenerInfo {
  QString type;
  QString source;
  bool operator==(const EventListenerInfo&) const = default;
};

struct ElementDetails {
  QString id;
  QString selector;
  QString xpath;
  Quad rect{};  // left, top, width, height
  std::optional<BoxModel> box;
  TextPairs computed;
  QList<CssRule> rules;
  QList<CssVariable> vars;
  QList<EventListenerInfo> listeners;
  TextPairs a11y;
  QStringList fonts;
  QStringList pseudo;  // no duplicates, in the reply's order
  QString layout;      // "grid", "flex" or empty
  QString html;
  static std::optional<ElementDetails> fromJson(const Json& value);
  static std::optional<ElementDetails> fromJson(const QString& text);
  bool operator==(const ElementDetails&) const = default;
};

struct DomNode {
  QString id;
  QString tag;
  QString type = QStringLiteral("element");
  TextPairs attrs;  // in attribute order; a later pair of the same name replaces the earlier
  int children = 0;
  QString text;
  bool hidden = false;
  static std::optional<DomNode> fromJson(const Json& value);
  bool isElement() const { return type == QLatin1String("element"); }
  bool isText() const { return type == QLatin1String("text"); }
  QString attribute(const QString& name) const;
  // The tag, "#" and the id, "." and the first three class names.
  QString label() const;
  bool operator==(const DomNode&) const = default;
};

// A part of a long level of the tree: the reply of "children" asked with "offset" and "limit".
struct DomSlice {
  QList<DomNode> nodes;
  int total = 0;   // the children the level holds in the page
  int offset = 0;  // where `nodes` start among them
  // A list, the reply of a script that answers every level whole, is the whole level; anything
  // but a list or an object reads as an empty slice.
  static DomSlice fromJson(const Json& value);
  bool operator==(const DomSlice&) const = default;
};

struct SearchHit {
  QString id;
  bool operator==(const SearchHit&) const = default;
};

struct FontInfo {
  QString family;
  QString style;
  QString weight;
  QString status;  // "system" for a family without a loaded face
  int uses = 0;
  static FontInfo fromJson(const Json& value);
  bool operator==(const FontInfo&) const = default;
};

struct PageAnimation {
  int i = 0;
  QString target;
  QString name;
  double duration = 0;
  double currentTime = 0;
  QString playState;
  double rate = 1;
  static std::optional<PageAnimation> fromJson(const Json& value);
  bool operator==(const PageAnimation&) const = default;
};

struct PerfReport {
  QMap<QString, double> timing;
  QMap<QString, double> paints;
  QMap<QString, std::pair<qint64, qint64>> byType;  // count, bytes
  qint64 count = 0;
  qint64 bytes = 0;
  qint64 dom = 0;
  std::optional<qint64> memory;
  static std::optional<PerfReport> fromJson(const Json& value);
  bool operator==(const PerfReport&) const = default;
};

}  // namespace quorindal
