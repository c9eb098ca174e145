// Random input for the core parsers of outside text: nothing crashes, and what is accepted is
// consistent with itself.
#include "core/timestamp.h"
#include "support/random_input.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::forEachRandomInput;

TEST(OutsideInputFuzz, TimestampsFromSyncedRecords) {
  const QList<QByteArray> seeds{"2026-03-01T12:30:45.123456Z", "2026-03-01T12:30:45+02:00", "2026-03-01",
                                "+200000-01-01T00:00:00Z", "1970-01-01T00:00:00.000Z"};
  forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    const std::optional<Timestamp> parsed = Timestamp::parseIso(QString::fromUtf8(bytes));
    if (!parsed) return;
    // Whatever is accepted reads back as the same instant.
    EXPECT_EQ(Timestamp::parseIso(parsed->toIso()), parsed) << bytes.constData();
  });
}

}  // namespace
}  // namespace quorindal
