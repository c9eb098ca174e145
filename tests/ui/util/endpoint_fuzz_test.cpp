// Random endpoint texts (typed, pasted): nothing crashes, and an accepted one is usable.
#include "support/random_input.h"
#include "ui/util/endpoint_format.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(EndpointFuzz, AcceptedEndpointsHaveAHostAndAPortInRange) {
  const QList<QByteArray> seeds{"root@web.example:2222", "root@[::1]:22", "deploy@10.0.0.3", "a@fe80::1", "x@[::1]"};
  test::forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    const std::optional<DirectEndpoint> endpoint = parseDirectEndpoint(QString::fromUtf8(bytes));
    if (!endpoint) return;
    EXPECT_FALSE(endpoint->host.isEmpty()) << bytes.toHex().constData();
    EXPECT_GE(endpoint->port, 1);
    EXPECT_LE(endpoint->port, 65535);
  });
}

}  // namespace
}  // namespace quorindal
