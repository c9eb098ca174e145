#include "core/bounded_json.h"

namespace quorindal {

Json parseBoundedJson(const QByteArray& text, int maxDepth) {
  const Json::parser_callback_t depthCheck = [maxDepth](int depth, Json::parse_event_t, Json&) {
    if (depth > maxDepth) throw BoundedJsonError("JSON nested too deep");
    return true;
  };
  try {
    return Json::parse(text.constData(), text.constData() + text.size(), depthCheck);
  } catch (const Json::exception& error) {
    throw BoundedJsonError(error.what());
  }
}

}  // namespace quorindal
