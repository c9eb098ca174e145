// Reading the server's lists: devices, events and vault pages, each bounded.

#include "api/account_wire.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks how the server's JSON for devices, account events and vault pages becomes typed values.
// Devices and events are read forgivingly, with defaults or empty optionals for absent or unusable
// fields, though an event without an id throws. Vault rows are strict about id and revision, and
// both the number of rows and the length of a blob are bounded, with AccountException beyond the
// bound. The tests call the parsers directly on JSON built in place.
TEST(AccountWireTest, DevicesAreReadLeniently) {
  const Json answer = Json::parse(R"({"devices":[
      {"id":"this","name":"pc"},
      {"id":7,"current":true,"last_seen_at":"2026-03-01T10:00:00Z","last_country":" fr ","last_ip":"  "},
      {"id":"c","last_country":"FRA","last_ip":" 10.0.0.1 "},
      {"id":"d","last_country":"F1"}]})");
  const QList<AccountDevice> devices = parseDevices(answer, "this");
  ASSERT_EQ(devices.size(), 4);
  EXPECT_TRUE(devices[0].current) << "this device's id marks it current";
  // A device without last_seen_at gets the epoch, not an empty value.
  EXPECT_EQ(devices[0].lastSeenAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  EXPECT_EQ(devices[0].platform, "");
  EXPECT_EQ(devices[1].id, "7");
  // Texts are trimmed and the country is put in capitals, so " fr " becomes "FR"; an address of
  // blanks only counts as absent.
  EXPECT_EQ(devices[1].lastCountry, "FR");
  EXPECT_FALSE(devices[1].lastIp);
  // A country must be two letters: "FRA" is too long and "F1" holds a digit, so both are dropped
  // while their devices stay.
  EXPECT_FALSE(devices[2].lastCountry);
  EXPECT_EQ(devices[2].lastIp, "10.0.0.1");
  EXPECT_FALSE(devices[3].lastCountry);
}

TEST(AccountWireTest, EventsTakeDefaultsAndRequireAnId) {
  const QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
  const AccountEventsPage page = parseEventsPage(
      Json::parse(R"({"events":[{"id":3,"event":"new_country","country":"FR","flag":"🇫🇷","count":2},{"id":4}],)"
                  R"("has_more":true,"last_id":4})"),
      now);
  ASSERT_EQ(page.events.size(), 2);
  EXPECT_EQ(page.events[0].country, "FR");
  EXPECT_EQ(page.events[0].count, 2);
  // The second event carries only an id, so its time comes from the now passed in.
  EXPECT_EQ(page.events[1].at, now);
  EXPECT_EQ(page.events[1].flag, "");
  EXPECT_EQ(page.events[1].event, "");
  EXPECT_TRUE(page.hasMore);
  EXPECT_EQ(page.lastId, 4);
  EXPECT_THROW(parseEventsPage(Json::parse(R"({"events":[{"event":"x"}]})"), now), AccountException);
}

TEST(AccountWireTest, MalformedOrOversizedVaultAnswersAreProtocolFailures) {
  // Unlike a device id, a vault row's id may not be a number, and a revision written as text is
  // refused too.
  const char* bad[] = {
      R"({"items":[{"revision":1}]})", R"({"items":[{"id":"a","revision":"1"}]})", R"({"items":[{"id":"a"}]})",
      R"({"items":{"id":"a"}})",       R"({"items":[{"id":5,"revision":1}]})",
  };
  for (const char* text : bad) EXPECT_THROW(parseVaultPage(Json::parse(text)), AccountException) << text;

  Json tooMany = Json::array();
  // The <= makes one row more than the bound.
  for (int i = 0; i <= kMaxVaultPageItems; ++i) tooMany.push_back(Json{{"id", "x"}, {"revision", i}});
  EXPECT_THROW(parseVaultPage(Json{{"items", tooMany}}), AccountException);

  const VaultPage page = parseVaultPage(Json::parse(
      R"({"items":[{"id":"a","revision":2.0,"deleted":"yes","blob":null}],"has_more":1,"vault_revision":9})"));
  ASSERT_EQ(page.items.size(), 1);
  // A whole number written as 2.0 is accepted, whereas "yes" and 1 are not booleans and read as
  // false.
  EXPECT_EQ(page.items[0].revision, 2);
  EXPECT_FALSE(page.items[0].deleted);
  EXPECT_FALSE(page.hasMore);
  EXPECT_EQ(page.vaultRevision, 9);
  EXPECT_TRUE(parseVaultPage(Json::parse(R"({"items":null})")).items.isEmpty());
}

// A row's blob is kept to go out again as the very text that came, whatever it is, up to a bound.
TEST(AccountWireTest, AVaultRowsBlobKeepsItsTextUpToTheBound) {
  const VaultPage page = parseVaultPage(Json::parse(R"({"items":[{"id":"a","revision":1,"blob":"AQID"},)"
                                                    R"({"id":"b","revision":2,"blob":"AQI"},)"
                                                    R"({"id":"c","revision":3,"blob":7}]})"));
  ASSERT_EQ(page.items.size(), 3);
  EXPECT_EQ(page.items[0].blob, "AQID");
  // "AQI" lacks its padding and is still kept; only the blob that is a number is dropped.
  EXPECT_EQ(page.items[1].blob, "AQI");
  EXPECT_FALSE(page.items[2].blob);

  const auto pageWithBlobOf = [](qsizetype length) {
    return Json{
        {"items", Json::array({Json{{"id", "a"}, {"revision", 1}, {"blob", std::string(size_t(length), 'A')}}})}};
  };
  // The bound is inclusive: exactly kMaxBlobLength characters pass, one more throws.
  EXPECT_EQ(parseVaultPage(pageWithBlobOf(kMaxBlobLength)).items[0].blob->text().size(), size_t(kMaxBlobLength));
  EXPECT_THROW(parseVaultPage(pageWithBlobOf(kMaxBlobLength + 1)), AccountException);
}

}  // namespace
}  // namespace quorindal::test
