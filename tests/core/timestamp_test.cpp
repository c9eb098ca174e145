#include "core/timestamp.h"

#include <gtest/gtest.h>

using quorindal::Timestamp;

TEST(Timestamp, WritesMillisecondsAndKeepsMicrosecondsWhenPresent) {
  const auto t = Timestamp::parseIso("2026-09-20T08:15:30Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->toIso(), "2026-09-20T08:15:30.000Z");
  EXPECT_EQ(t->addMicros(123456).toIso(), "2026-09-20T08:15:30.123456Z");
  EXPECT_EQ(Timestamp::parseIso("2026-09-20T08:15:30.123450Z")->toIso(), "2026-09-20T08:15:30.123450Z");
  EXPECT_EQ(Timestamp::parseIso("2026-09-20T08:15:30.1234567Z")->toIso(), "2026-09-20T08:15:30.123456Z");
  EXPECT_EQ(Timestamp::epoch().toIso(), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(Timestamp::fromMicros(-1).toIso(), "1969-12-31T23:59:59.999999Z");
}

TEST(Timestamp, ReadsTheLenientForms) {
  struct Case {
    const char* text;
    const char* iso;  // nullptr: rejected
  };
  const Case cases[] = {
      {"2026-09-20 08:15:30Z", "2026-09-20T08:15:30.000Z"},
      {"2026-09-20T10:15:30+02:00", "2026-09-20T08:15:30.000Z"},
      {"2026-09-20T10:15:30+0200", "2026-09-20T08:15:30.000Z"},
      {"2026-09-20T05:15:30.5-03", "2026-09-20T08:15:30.500Z"},
      {"2026-02-30T00:00:00Z", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
      // Years whose microseconds since 1970 do not fit 64 bits are refused, never wrapped.
      {"+300000-01-01T00:00:00Z", nullptr},
      {"-300000-01-01T00:00:00Z", nullptr},
      {"+200000-01-01T00:00:00Z", "200000-01-01T00:00:00.000Z"},
      // The stored form, which has a quicker reader of its own.
      {"2024-02-29T23:59:59.999999Z", "2024-02-29T23:59:59.999999Z"},
      {"2023-02-29T00:00:00.000Z", nullptr},
      {"1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500Z"},
      {"2026-09-20T24:00:00Z", "2026-09-21T00:00:00.000Z"},
      {"2026-09-20T24:00:01Z", nullptr},
      {"2026-09-20T08:60:00Z", nullptr},
      {"2026-09-20T08:15:3xZ", nullptr},
      {"2026-09-20T08:15:30.Z", nullptr},
      {"2026-09-20T08:15:30.12a4Z", nullptr},
      {"2026-09-20T08:15:30.1234567890Z", "2026-09-20T08:15:30.123456Z"},
      {"0000-01-01T00:00:00Z", nullptr},
      {"2026-09-20T08:15:30z", "2026-09-20T08:15:30.000Z"},
      {" 2026-09-20T08:15:30Z", "2026-09-20T08:15:30.000Z"},
  };
  for (const auto& c : cases) {
    const auto parsed = Timestamp::parseIso(c.text);
    if (c.iso) {
      ASSERT_TRUE(parsed) << c.text;
      EXPECT_EQ(parsed->toIso(), c.iso) << c.text;
    } else {
      EXPECT_FALSE(parsed) << c.text;
    }
  }
  // A date alone, like a time without a zone, is local time.
  const auto local = Timestamp::parseIso("2026-09-20");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->toDateTime(), QDateTime(QDate(2026, 9, 20), QTime(0, 0), Qt::LocalTime).toUTC());
}
