#include "core/sealed_blob.h"

#include "core/json.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace quorindal;

namespace {

// Whatever text came in goes out again unchanged, as a JSON string too; only canonical base64
// is kept as the bytes it stands for.
TEST(SealedBlob, EveryTextGoesOutAsItCameAndOnlyCanonicalBase64IsKeptAsBytes) {
  struct Case {
    const char* name;
    std::string text;
    bool asBytes;
  };
  const Case cases[] = {
      {"no padding", "AQID", true},
      {"one pad", "AQI=", true},
      {"two pads", "AQ==", true},
      {"a bit the padding drops, one pad", "AQJ=", false},
      {"a bit the padding drops, two pads", "AR==", false},
      {"unpadded", "AQI", false},
      {"empty", "", false},
      {"padding inside", "AQ==AQID", false},
      {"pad then a letter", "AQ=A", false},
      {"not base64", "not base64 at all!", false},
      {"URL-safe alphabet", "-_-_", false},
      {"a stray character before the last group", "AQIDAQ-DAQID", false},
      {"a stray character in the first group", "A.IDAQIDAQ==", false},
      {"needs escaping", "tab\there \"quoted\" back\\slash", false},
      {"non-ASCII", "caf\xc3\xa9 \xf0\x9f\x94\x91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SealedBlob blob = SealedBlob::fromText(c.text);
    EXPECT_EQ(blob.bytes().has_value(), c.asBytes);
    EXPECT_EQ(blob.text(), c.text);
    EXPECT_EQ(blob.toQString(), QString::fromStdString(c.text));
    EXPECT_EQ(SealedBlob::fromText(QString::fromStdString(c.text)), blob);
    std::string json = "[";
    blob.appendJsonString(json);
    EXPECT_EQ(json, "[" + Json(c.text).dump());
  }
}

TEST(SealedBlob, BytesOfEveryLengthTravelAsQtsBase64AndBack) {
  for (int length = 0; length < 48; ++length) {
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) bytes[i] = char((i * 53 + length * 7) & 0xff);
    const SealedBlob blob = SealedBlob::fromBytes(bytes);
    EXPECT_EQ(blob.text(), bytes.toBase64().toStdString()) << length;
    const SealedBlob read = SealedBlob::fromText(blob.text());
    EXPECT_EQ(read, blob) << length;
    if (length == 0) continue;  // the empty text is no base64 of anything
    ASSERT_TRUE(read.bytes().has_value()) << length;
    EXPECT_EQ(*read.bytes(), bytes) << length;
  }
}

TEST(SealedBlob, TwoBlobsAreEqualExactlyWhenTheirTextsAre) {
  const std::pair<std::string, std::string> pairs[] = {
      {"AQID", "AQID"}, {"AQID", "AQIE"}, {"AQ==", "AR=="}, {"AQI", "AQI="}, {"", "AAAA"}, {"x y", "x y"},
  };
  for (const auto& [left, right] : pairs) {
    EXPECT_EQ(SealedBlob::fromText(left) == SealedBlob::fromText(right), left == right) << left << " / " << right;
    EXPECT_EQ(SealedBlob::fromText(left) == right, left == right) << left << " / " << right;
  }
}

// A blob kept as its place in a file is the same value as the text there: equal to that text
// held in memory (the sync compares rows so), unequal to any other, and given back whole.
TEST(SealedBlob, ABlobKeptInAFileIsTheTextThere) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(R"(["AQID","AQ=="])");
  file.flush();
  const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto opened = std::make_shared<const SealedBlobFile>(fd, file.fileName());
  const SealedBlob kept = SealedBlob::inFile(opened, 2, 4, SealedBlob::textCheck("AQID"));
  const SealedBlob other = SealedBlob::inFile(opened, 9, 4, SealedBlob::textCheck("AQ=="));

  EXPECT_EQ(kept.text(), "AQID");
  EXPECT_EQ(kept.bytes(), QByteArray("\x01\x02\x03"));
  std::string json;
  kept.appendJsonString(json);
  EXPECT_EQ(json, R"("AQID")");
  EXPECT_EQ(kept, SealedBlob::fromText("AQID"));
  EXPECT_EQ(SealedBlob::fromText("AQID"), kept);
  EXPECT_FALSE(kept == other);
  EXPECT_FALSE(kept == SealedBlob::fromText("AQIE"));
  EXPECT_FALSE(kept == SealedBlob::fromText("not base64"));
  EXPECT_TRUE(kept.sameAs(SealedBlob(kept)));
  EXPECT_FALSE(kept.sameAs(SealedBlob::fromText("AQID")));
}

}  // namespace
