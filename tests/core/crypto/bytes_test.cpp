/*
 * Exercises the byte-array helpers used by the key and sealing tests: joining, random filling,
 * comparing and wiping. The cases turn on two properties of QByteArray: copies share memory until
 * one of them is modified, and an array built from a plain literal ends at its first zero byte.
 */
#include "core/crypto/bytes.h"

#include <gtest/gtest.h>

using namespace quorindal;

TEST(Bytes, ConcatKeepsOrderAndLength) {
  // Lengths are given wherever the data holds a zero byte, or the literal would be cut there: 2 +
  // 0 + 2 + 1 bytes make the expected 5.
  EXPECT_EQ(concatBytes({QByteArray("ab"), QByteArray(), QByteArray("\x00\x01", 2), QByteArray("z")}),
            QByteArray("ab\x00\x01z", 5));
  EXPECT_TRUE(concatBytes({}).isEmpty());
}

TEST(Bytes, RandomBytesHaveTheAskedLengthAndDiffer) {
  EXPECT_TRUE(randomBytes(0).isEmpty());
  const QByteArray a = randomBytes(32);
  const QByteArray b = randomBytes(32);
  EXPECT_EQ(a.size(), 32);
  EXPECT_NE(a, b);
}

TEST(Bytes, ConstantTimeEquals) {
  struct Case {
    QByteArray a, b;
    bool equal;
  };
  const Case cases[] = {
      {QByteArray(), QByteArray(), true},
      {QByteArray(), QByteArray(""), true},
      {QByteArray("key"), QByteArray("key"), true},
      {QByteArray("key"), QByteArray("kez"), false},  // last byte
      {QByteArray("key"), QByteArray("aey"), false},  // first byte
      {QByteArray("key"), QByteArray("keys"), false},
      {QByteArray("\x00", 1), QByteArray(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(constantTimeEquals(c.a, c.b), c.equal) << c.a.toHex().constData() << " vs " << c.b.toHex().constData();
  }
}

TEST(Bytes, ZeroBytesWipesTheSharedBufferInPlaceButNotADeepCopy) {
  QByteArray secret = QByteArray("secret-key-material");
  secret.detach();
  const QByteArray sharedView = secret;  // implicitly shared: same memory
  const QByteArray ownCopy = deepCopy(secret);
  // constData() leaves the sharing alone. data() would first detach secret from sharedView, and
  // the wipe could no longer be seen through the view.
  const char* memory = secret.constData();

  zeroBytes(secret);

  EXPECT_EQ(secret.constData(), memory) << "the wipe must not detach into a fresh buffer";
  EXPECT_EQ(secret, QByteArray(19, '\0'));
  EXPECT_EQ(sharedView, QByteArray(19, '\0'));
  EXPECT_EQ(ownCopy, QByteArray("secret-key-material"));

  QByteArray absent;
  zeroBytes(absent);
  EXPECT_TRUE(absent.isNull());

  // An array over memory it does not own only drops its own view.
  static const char fixed[] = "constant";
  QByteArray raw = QByteArray::fromRawData(fixed, 8);
  zeroBytes(raw);
  EXPECT_EQ(raw, QByteArray(8, '\0'));
  EXPECT_STREQ(fixed, "constant");
}
