// libFuzzer target: what an AI agent prints. The bytes are cut into lines (strict UTF-8, each
// line bounded), each line read as a JSON-RPC message (bounded in depth), and every call read as
// an update and as a permission question; the counts read stay within their bounds.
#include "ai/acp_wire.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  acp_wire::LineSplitter splitter;
  QStringList lines;
  try {
    lines = splitter.feed(bytes);
    if (std::optional<QString> last = splitter.finish()) lines.append(*last);
  } catch (const acp_wire::LineSplitter::ReadError&) {
  }
  for (const QString& line : lines) {
    check(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')) && !line.isEmpty());
    const acp_wire::Message message = acp_wire::read(line);
    if (const auto* call = std::get_if<acp_wire::Call>(&message)) {
      check(call->params.is_object());
      if (const std::optional<AcpUpdate> update = acp_wire::update(call->params)) {
        if (const auto* tool = std::get_if<AcpToolCall>(&*update))
          check(std::size_t(tool->paths.size()) <= acp_wire::kMaxPaths);
        if (const auto* plan = std::get_if<AcpPlan>(&*update)) check(plan->entries.size() <= acp_wire::kMaxPlanEntries);
      }
      const AcpPermissionRequest request = acp_wire::permissionRequest(call->params);
      check(request.options.size() <= acp_wire::kMaxOptions);
      for (const AcpPermissionOption& option : request.options) check(!option.name.isNull());
    } else if (const auto* reply = std::get_if<acp_wire::Reply>(&message)) {
      check(!(reply->result && reply->error));
    }
  }
  return 0;
}
