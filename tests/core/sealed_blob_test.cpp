#include "core/sealed_blob.h"

#include "core/json.h"

#include <gtest/gtest.h>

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
      {"needs escaping", "tab\there \"quoted\" back\\slash", false},
      {"non-ASCII", "caf\xc3\xa9 \xf0\x9f\x94\x91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SealedBlob blob = SealedBlob::fromText(c.text);
    EXPECT_EQ(blob.bytes() != nullptr, c.asBytes);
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
    ASSERT_NE(read.bytes(), nullptr) << length;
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

}  // namespace
