/*
 * Checks the printed form of a 32-byte recovery key in both directions. Formatting writes the bits
 * as Crockford base32 in dashed groups of four; parsing drops separators, maps look-alike letters
 * to digits and insists on the exact symbol count and on zero padding bits. Random keys test the
 * round trip, and fixed keys pin the alphabet and the error messages.
 */
#include "core/crypto/recovery_key.h"
#include "core/crypto/bytes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

// Returns "parsed" when nothing is thrown, so a text accepted by mistake shows up as a message
// mismatch.
QString formatError(const QString& text) {
  try {
    parseRecoveryKey(text);
  } catch (const RecoveryKeyFormatException& e) {
    EXPECT_EQ(e.toString(), "RecoveryKeyFormatException(" + e.message() + ")");
    return e.message();
  }
  return "parsed";
}

}  // namespace

TEST(RecoveryKey, RandomKeysRoundTripThroughThePrintedForm) {
  // 256 bits at 5 per symbol need 52 symbols: 13 groups of four, and with 12 dashes 64 characters.
  const QRegularExpression shape("^[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){12}$");
  for (int i = 0; i < 50; ++i) {
    const QByteArray key = newRecoveryKey();
    ASSERT_EQ(key.size(), 32);
    const QString text = formatRecoveryKey(key);
    EXPECT_EQ(text.size(), 64);
    EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
    // 51 symbols carry 255 bits, so the last holds one key bit followed by four zero bits: 00000
    // is 0 and 10000 is G.
    EXPECT_TRUE(text.endsWith('0') || text.endsWith('G')) << text.toStdString();
    EXPECT_EQ(parseRecoveryKey(text), key);
  }
}

TEST(RecoveryKey, KnownKeysPrintAsCrockfordBase32) {
  EXPECT_EQ(formatRecoveryKey(QByteArray(32, '\0')), QStringList(13, "0000").join('-'));
  EXPECT_EQ(formatRecoveryKey(QByteArray(32, '\xff')), QStringList(12, "ZZZZ").join('-') + "-ZZZG");
  // 0x00 0x44 0x32 ... : bits 00000 00001 00010 00011 00100 ... spell the alphabet in order.
  const QByteArray counting = QByteArray::fromHex("00443214c74254b635cf84653a56d7c675be77df") + QByteArray(12, '\0');
  EXPECT_TRUE(formatRecoveryKey(counting).startsWith("0123-4567-89AB-CDEF-GHJK-MNPQ-RSTV-WXYZ-"))
      << formatRecoveryKey(counting).toStdString();
  for (int size : {0, 31, 33}) {
    try {
      formatRecoveryKey(QByteArray(size, 'k'));
      ADD_FAILURE() << size << " bytes were formatted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "recovery key must be 32 bytes");
    }
  }
}

TEST(RecoveryKey, ParsingForgivesCaseSeparatorsAndLookAlikes) {
  // The whole alphabet, then a run of 1 symbols.
  const QByteArray key = QByteArray::fromHex("00443214c74254b635cf84653a56d7c675be77df084210842108421084210842");
  const QString printed = formatRecoveryKey(key);
  // Lower case, other separators, and every 0 and 1 typed as one of their look-alikes.
  const char* lookAlikes[] = {"o", "O", "i", "I", "l", "L"};
  QString sloppy;
  int separators = 0, zeros = 0, ones = 0;
  for (QChar c : printed) {
    if (c == '-') {
      const int turn = separators++ % 3;
      sloppy += turn == 0 ? " " : turn == 1 ? "\t_" : "\n-";
    } else if (c == '0') {
      sloppy += lookAlikes[zeros++ % 2];
    } else if (c == '1') {
      // The first two look-alikes stand for 0 and the other four for 1, so the fifth 1 starts
      // again at i.
      sloppy += lookAlikes[2 + ones++ % 4];
    } else {
      sloppy += c.toLower();
    }
  }
  ASSERT_TRUE(sloppy.contains('L') && sloppy.contains('i') && sloppy.contains('O')) << sloppy.toStdString();
  EXPECT_EQ(parseRecoveryKey("  " + sloppy + "\r\n"), key) << sloppy.toStdString();
}

TEST(RecoveryKey, MalformedTextsFailWithTheirMessages) {
  const QString zero = formatRecoveryKey(QByteArray(32, '\0'));
  const QString ones = formatRecoveryKey(QByteArray(32, '\xff'));
  struct Case {
    QString text;
    QString message;
  };
  // The replaced symbols keep the count at 52, so those rows fail on the symbol itself. H is 10001
  // and 1 is 00001: both set a padding bit that has to be zero.
  const Case cases[] = {
      {zero.chopped(1), "expected 52 symbols, got 51"},
      {zero + "0", "expected 52 symbols, got 53"},
      {"", "expected 52 symbols, got 0"},
      {zero.chopped(1) + "U", "invalid symbol"},
      {"*" + zero.mid(1), "invalid symbol"},
      {ones.chopped(1) + "H", "bad trailing bits"},
      {zero.chopped(1) + "1", "bad trailing bits"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatError(c.text), c.message) << c.text.toStdString();
}
