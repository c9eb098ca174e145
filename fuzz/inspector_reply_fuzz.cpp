// libFuzzer target: what a page's inspector script answers (the page can replace the script),
// read into the inspector's records. Every reply is read or refused; no list grows past its
// bound and nothing escapes.
#include "web/inspector/dom_node_reader.h"
#include "web/inspector/inspector_records.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<Json> reply = parseInspectorReply(text);
  // The tree's levels read straight from the text: whatever that reading takes, the lenient
  // readers read the same.
  if (const std::optional<QList<DomNode>> straight = readDomNodeListStraight(text)) {
    check(reply.has_value() && straight->size() <= kMaxInspectorItems);
    check(*straight == DomSlice::fromJson(*reply).nodes);
  }
  if (const std::optional<DomSlice> straight = readDomSliceStraight(text))
    check(reply.has_value() && *straight == DomSlice::fromJson(*reply));
  if (!reply) return 0;
  if (const std::optional<ElementDetails> details = ElementDetails::fromJson(*reply)) {
    check(details->rules.size() <= kMaxInspectorItems && details->computed.size() <= kMaxInspectorItems);
    for (const CssRule& rule : details->rules) {
      check(rule.props.size() <= kMaxInspectorItems);
      (void)rule.shortSource();
    }
  }
  if (const std::optional<DomNode> node = DomNode::fromJson(*reply)) {
    check(node->attrs.size() <= kMaxInspectorItems);
    (void)node->label();
  }
  if (const std::optional<PerfReport> perf = PerfReport::fromJson(*reply))
    check(perf->byType.size() <= kMaxInspectorItems);
  (void)PageAnimation::fromJson(*reply);
  if (reply->is_object()) {
    (void)FontInfo::fromJson(*reply);
    (void)CssVariable::fromJson(*reply);
    (void)BoxModel::fromJson(*reply);
  }
  return 0;
}
