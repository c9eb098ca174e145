/*
 * Checks the values behind the update notice, without network or storage. SemVer reads and orders
 * versions, and ReleaseCheck compares a server's reply with the running version to decide whether
 * an update is available or required. ReleaseInfo cleans up the download address and notes of one
 * release, and UpdateSnooze holds a version back until a set time. Throughout, input that is
 * damaged or of the wrong kind must read as absent instead of throwing.
 */
#include "core/app_updates/app_build_info.h"
#include "core/app_updates/release_info.h"
#include "core/app_updates/sem_ver.h"
#include "core/app_updates/update_snooze.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// The cases lie around this version: 1.0.28 is older and 1.0.30 newer.
const QString kRunning = QStringLiteral("1.0.29");

TEST(SemVer, ReadsThreeNumbersAndDropsASuffix) {
  // Space around the text is ignored, and each number may have up to six digits: 999999 is read,
  // 1234567 is not. A suffix is dropped, even an empty one after "-", but it has to consist of
  // allowed characters, so "rc/1" and " beta" make the whole version unreadable.
  const QList<std::pair<std::optional<QString>, std::optional<SemVer>>> cases{
      {" 1.0.29 ", SemVer{1, 0, 29}},
      {"1.0.29-rc.1", SemVer{1, 0, 29}},
      {"1.0.29+build.7", SemVer{1, 0, 29}},
      {"999999.0.1", SemVer{999999, 0, 1}},
      {"v1.0.29", std::nullopt},
      {"1.0", std::nullopt},
      {"1234567.0.0", std::nullopt},
      {"1.0.29 beta", std::nullopt},
      {"1.0.29-", SemVer{1, 0, 29}},
      {"1.0.29-rc/1", std::nullopt},
      {"1.0.29+a+b-c.d", SemVer{1, 0, 29}},
      {"\n1.0.0\n", SemVer{1, 0, 0}},
      {"007.0.0", SemVer{7, 0, 0}},
      {"1..0", std::nullopt},
      {"1.0.", std::nullopt},
      {"1.0.0.", std::nullopt},
      {"1.0.0-\u00fc", std::nullopt},
      {QString::fromUtf8("\u0661.0.0"), std::nullopt},  // a digit, but not an ASCII one
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SemVer::tryParse(text), expected) << text.value_or("(none)").toStdString();
  }
  EXPECT_EQ(SemVer({1, 0, 29}).toString(), "1.0.29");
}

TEST(SemVer, OrdersNumericallyAndNeverCallsAnUnreadableVersionOlder) {
  // As text, "1.0.9" would sort after "1.0.10"; only a comparison by number gets this right.
  EXPECT_TRUE(SemVer::isOlder("1.0.9", "1.0.10"));
  EXPECT_TRUE(SemVer::isOlder("1.0.99", "1.0.100"));
  EXPECT_TRUE(SemVer::isOlder("1.9.9", "2.0.0"));
  EXPECT_FALSE(SemVer::isOlder("1.0.10", "1.0.9"));
  // With the suffix dropped, a release candidate equals its release, so neither is older than the
  // other.
  EXPECT_FALSE(SemVer::isOlder("1.0.29-rc.1", "1.0.29"));
  EXPECT_FALSE(SemVer::isOlder("1.0.29", "1.0.29-rc.1"));
  // An unreadable or missing version on either side gives false, so it can't trigger an update.
  EXPECT_FALSE(SemVer::isOlder("v1.0.1", "1.0.29"));
  EXPECT_FALSE(SemVer::isOlder("1.0.1", "1.0"));
  EXPECT_FALSE(SemVer::isOlder(std::nullopt, "1.0.29"));
}

TEST(WhatsNew, IsDueOnlyAfterAnUpdateFromAStoredOlderVersion) {
  // Nothing stored means there was no earlier version to update from. A stored newer version, as
  // after a downgrade, isn't due either.
  EXPECT_FALSE(whatsNewDue(std::nullopt, kRunning));
  EXPECT_FALSE(whatsNewDue(QStringLiteral("1.0.29"), kRunning));
  EXPECT_FALSE(whatsNewDue(QStringLiteral("1.0.30"), kRunning));
  EXPECT_FALSE(whatsNewDue(QStringLiteral("garbage"), kRunning));
  EXPECT_TRUE(whatsNewDue(QStringLiteral("1.0.28"), kRunning));
}

TEST(AppBuildInfo, TheCompiledBuildIsThisProjectOnLinuxInTheDirectChannel) {
  const AppBuildInfo& build = AppBuildInfo::compiled();
  EXPECT_EQ(build.version, QStringLiteral(QUORINDAL_VERSION));
  // isOlder gives false for a version it can't read, so the compiled one has to be readable for
  // comparisons to work.
  EXPECT_TRUE(SemVer::tryParse(build.version).has_value());
  EXPECT_EQ(build.platform, "linux");
  EXPECT_EQ(build.channel, StoreChannel::direct);
  EXPECT_EQ(build.display(), build.version + " (" + QString::number(build.build) + ")");
  EXPECT_EQ((AppBuildInfo{"1.0.29", 30, "linux", StoreChannel::direct}.display()), "1.0.29 (30)");
}

ReleaseCheck checkOf(const char* json) { return ReleaseCheck::fromJson(Json::parse(json), kRunning); }

struct FlagCase {
  const char* json;
  bool updateAvailable;
  bool required;
};

TEST(ReleaseCheck, TheClientDecidesTheFlagsAndTheServerCanOnlyVeto) {
  // An update needs a readable latest version above 1.0.29, and a required one needs a minimum
  // above it. The server's flags count only when they are the boolean false: "no" is ignored, and
  // true can't bring about what the versions don't support. The two results are independent, so a
  // minimum of 1.0.30 alone gives required without an available update.
  const QList<FlagCase> cases{
      {R"({"latest": {"version": "1.0.30"}})", true, false},
      {R"({"latest": {"version": "1.0.30"}, "update_available": false})", false, false},
      {R"({"latest": {"version": "1.0.30"}, "update_available": "no"})", true, false},
      {R"({"latest": {"version": "1.0.29"}, "update_available": true})", false, false},
      {R"({"latest": {"version": "1.0.29-rc.1"}})", false, false},
      {R"({"latest": {"version": "1.0.28"}})", false, false},
      {R"({"latest": {"version": "v1.0.30"}})", false, false},
      {R"({"latest": "1.0.30"})", false, false},
      {R"({"minimum_supported": "1.0.30"})", false, true},
      {R"({"minimum_supported": "1.0.30", "required": false})", false, false},
      {R"({"required": true})", false, false},
      {R"({"minimum_supported": 2, "required": true})", false, false},
      {R"({"minimum_supported": "1.0.29", "required": true})", false, false},
      {R"({"unknown": [1, 2, 3]})", false, false},
  };
  for (const FlagCase& c : cases) {
    const ReleaseCheck check = checkOf(c.json);
    EXPECT_EQ(check.updateAvailable, c.updateAvailable) << c.json;
    EXPECT_EQ(check.required, c.required) << c.json;
  }
  // A minimum that isn't text is dropped, not converted to a version.
  EXPECT_EQ(checkOf(R"({"minimum_supported": 2})").minimumSupported, std::nullopt);
}

TEST(ReleaseInfo, KeepsOnlyHttpsDownloadsWithAHost) {
  const QList<std::pair<const char*, std::optional<QString>>> cases{
      {"https://quorindal.app/download", QStringLiteral("https://quorindal.app/download")},
      {"http://quorindal.app/download", std::nullopt},
      {"https:///download", std::nullopt},
      {"https:download", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"not a url at all", std::nullopt},
  };
  for (const auto& [url, expected] : cases) {
    const Json release{{"version", "1.0.30"}, {"url", url}};
    // A refused address removes only the address. The release itself is still read, which is why
    // the result can be dereferenced here.
    EXPECT_EQ(ReleaseInfo::fromJson(release)->url, expected) << url;
  }
  EXPECT_EQ(ReleaseInfo::fromJson(Json{{"version", "1.0.30"}, {"url", 5}})->url, std::nullopt);
}

TEST(ReleaseInfo, ReadsNotesAndFallsBackToTheOtherLanguage) {
  // Dereferences the result unchecked, so it may only be given JSON that has a version.
  const auto notes = [](const char* json) { return *ReleaseInfo::fromJson(Json::parse(json)); };
  // Notes are trimmed, and blank ones count as missing. English is therefore answered with the
  // French text here.
  const ReleaseInfo frenchOnly = notes(R"({"version": "1.0.30", "notes": {"fr": "  Nouveau  ", "en": "  "}})");
  EXPECT_EQ(frenchOnly.notesFor("en"), "Nouveau");
  EXPECT_EQ(frenchOnly.notesFor("fr"), "Nouveau");
  const ReleaseInfo both = notes(R"({"version": "1.0.30", "notes": {"fr": "Nouveau", "en": "New"}})");
  EXPECT_EQ(both.notesFor("en"), "New");
  EXPECT_EQ(both.notesFor("fr"), "Nouveau");
  // A language other than these two gets the English notes when both exist.
  EXPECT_EQ(both.notesFor("de"), "New");
  EXPECT_EQ(notes(R"({"version": "1.0.30", "notes": {"fr": " ", "en": "\n"}})").notesFor("fr"), "");
  EXPECT_EQ(notes(R"({"version": "1.0.30", "notes": "New"})").notesFor("en"), "");
  // Reads the field itself, because notesFor would hide the dropped number behind the English
  // text.
  EXPECT_EQ(notes(R"({"version": "1.0.30", "notes": {"fr": 1, "en": "New"}})").notesFr, "");
  const ReleaseInfo extra = notes(R"({"version": " 1.0.30-rc.2", "build": "x", "published_at": 3})");
  EXPECT_EQ(extra.version, " 1.0.30-rc.2") << "kept as sent";
  // A version is the one member a release can't do without.
  EXPECT_EQ(ReleaseInfo::fromJson(Json::parse(R"({"notes": {"en": "New"}})")), std::nullopt);
  EXPECT_EQ(ReleaseInfo::fromJson(Json::parse("[]")), std::nullopt);
}

TEST(UpdateSnooze, StoredFormRoundTripsAndCoversOnlyItsVersionUntilItEnds) {
  // The 250 milliseconds show that the stored form keeps fractions of a second; losing them would
  // break the round trip.
  const QDateTime until(QDate(2026, 1, 4), QTime(12, 0, 0, 250), Qt::UTC);
  const UpdateSnooze snooze{"1.0.30", until};
  EXPECT_EQ(snooze.encode(), R"({"version":"1.0.30","until":"2026-01-04T12:00:00.250Z"})");
  EXPECT_EQ(UpdateSnooze::decode(snooze.encode()), snooze);

  EXPECT_TRUE(snooze.covers("1.0.30", until.addMSecs(-1)));
  // The end is exclusive: one millisecond earlier still covers, the moment itself no longer does.
  EXPECT_FALSE(snooze.covers("1.0.30", until));
  EXPECT_FALSE(snooze.covers("1.0.31", until.addDays(-1)));
  EXPECT_FALSE(snooze.covers("1.0.30-rc.1", until.addDays(-1))) << "compared as text";
}

TEST(UpdateSnooze, DamagedStoredFormsReadAsNone) {
  // Each text lacks something needed: JSON at all, an object, one of the two members, or a member
  // of the right kind. Any of these reads as no snooze.
  for (const char* text : {"", "not json", "[]", R"({"version": "1.0.30"})", R"({"until": "2026-01-04T12:00:00Z"})",
                           R"({"version": 1, "until": "2026-01-04T12:00:00Z"})",
                           R"({"version": "1.0.30", "until": "soon"})", R"({"version": "1.0.30", "until": true})"}) {
    EXPECT_EQ(UpdateSnooze::decode(QString::fromUtf8(text)), std::nullopt) << text;
  }
  EXPECT_EQ(UpdateSnooze::decode(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace quorindal
