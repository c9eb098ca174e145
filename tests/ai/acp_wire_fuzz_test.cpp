// Random agent output: nothing crashes or hangs, and what is read keeps within its bounds.
#include "ai/acp_wire.h"

#include "support/random_input.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(AcpWireFuzz, AgentOutput) {
  const QList<QByteArray> seeds{
      R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s","update":{"sessionUpdate":"tool_call",)"
      R"("toolCallId":"t","locations":[{"path":"/a"}],"content":[{"type":"diff","path":"/b"}]}}})"
      "\n",
      R"({"jsonrpc":"2.0","id":3,"method":"session/request_permission","params":{"toolCall":{"title":"x"},)"
      R"("options":[{"optionId":"a","kind":"allow_always"}]}})"
      "\r\n",
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"login","data":[1,[2,[3]]]}})"
      "\r",
      R"({"jsonrpc":"2.0","method":"session/update","params":{"update":{"sessionUpdate":"plan","entries":[{"content":1}]}}})",
  };
  test::forEachRandomInput(seeds, 4000, [](const QByteArray& bytes) {
    acp_wire::LineSplitter splitter;
    QStringList lines;
    try {
      lines = splitter.feed(bytes);
      if (std::optional<QString> last = splitter.finish()) lines.append(*last);
    } catch (const acp_wire::LineSplitter::ReadError& error) {
      EXPECT_EQ(error.message, "output is not UTF-8");
    }
    for (const QString& line : lines) {
      const acp_wire::Message message = acp_wire::read(line);
      if (const auto* call = std::get_if<acp_wire::Call>(&message)) {
        if (const std::optional<AcpUpdate> update = acp_wire::update(call->params)) {
          if (const auto* tool = std::get_if<AcpToolCall>(&*update)) {
            EXPECT_LE(std::size_t(tool->paths.size()), acp_wire::kMaxPaths);
          }
        }
        EXPECT_LE(acp_wire::permissionRequest(call->params).options.size(), acp_wire::kMaxOptions);
      }
    }
  });
}

TEST(AcpWireFuzz, DeepNestingAndLongCountsStayWithinTheirBounds) {
  const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      acp_wire::read(QString::fromLatin1(R"({"jsonrpc":"2.0","id":1,"result":)" + deep + "}"))));
  QByteArray options;
  QByteArray locations;
  for (int i = 0; i < 1000; ++i) {
    options += (i ? "," : "") + QByteArray(R"({"optionId":"o)") + QByteArray::number(i) + "\"}";
    locations += (i ? "," : "") + QByteArray(R"({"path":"/p)") + QByteArray::number(i) + "\"}";
  }
  const Json params = Json::parse("{\"options\":[" + options.toStdString() + "]}");
  EXPECT_EQ(acp_wire::permissionRequest(params).options.size(), acp_wire::kMaxOptions);
  const Json update = Json::parse(R"({"update":{"sessionUpdate":"tool_call","toolCallId":"t","locations":[)" +
                                  locations.toStdString() + "]}}");
  EXPECT_EQ(std::size_t(std::get<AcpToolCall>(*acp_wire::update(update)).paths.size()), acp_wire::kMaxPaths);
}

}  // namespace
}  // namespace quorindal
