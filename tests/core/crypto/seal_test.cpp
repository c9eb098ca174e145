/*
 * Checks the envelope in which secrets are stored: a version byte, a nonce, then
 * XChaCha20-Poly1305 ciphertext and tag, written as base64. A context text is authenticated with
 * the data, so a blob opens only under the key and the purpose it was sealed for. The tests also
 * pin which failure is reported: corrupted for input that cannot be an envelope,
 * unsupported_version for another first byte, wrong_key when authentication fails. JSON and
 * byte-backed blobs are further forms of the same envelope and are held to the same results.
 */
#include "core/crypto/seal.h"
#include "core/crypto/bytes.h"

#include <sodium.h>

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
// Also 32 bytes long, so that opening with it gets past the length check and fails on
// authentication.
const QByteArray kOtherKey = QByteArray(32, '\x7f');

// Turns the outcome into a text that can be compared. Only SealException is caught:
// std::invalid_argument for a bad key length passes through and fails the test that did not expect
// it.
QString sealCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const SealException& e) {
    EXPECT_EQ(e.toString(), "SealException(" + e.code() + ")");
    return e.code();
  }
  return "no exception";
}

QString blobOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace

TEST(Seal, BlobLayoutIsVersionNonceCiphertextTagUnderTheContext) {
  const QByteArray plaintext("vault record");
  const QString blob = seal(kKey, plaintext, SealAad::item("host-1"));
  const QByteArray raw = QByteArray::fromBase64(blob.toLatin1());
  EXPECT_EQ(blob, blobOf(raw)) << "standard base64 with padding";
  // For the 12 bytes of "vault record" this is 1 + 24 + 12 + 16 = 53.
  ASSERT_EQ(raw.size(), 1 + 24 + plaintext.size() + 16);
  EXPECT_EQ(raw[0], '\x01');

  // Decrypt by hand: nonce at 1..24, ciphertext and tag after it, the context as associated data.
  const QByteArray aad("pellacor/item/v1|host-1");
  QByteArray opened(plaintext.size(), '\0');
  unsigned long long length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(raw.constData());
  // The layout is spelled out by offset: the nonce starts at 1 and the ciphertext with its tag at
  // 25, here 28 bytes. Using libsodium directly means that a change made to both seal and open
  // would still be noticed.
  ASSERT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(
                reinterpret_cast<unsigned char*>(opened.data()), &length, nullptr, data + 25,
                static_cast<unsigned long long>(raw.size() - 25),
                reinterpret_cast<const unsigned char*>(aad.constData()), static_cast<unsigned long long>(aad.size()),
                data + 1, reinterpret_cast<const unsigned char*>(kKey.constData())),
            0);
  EXPECT_EQ(opened, plaintext);
}

TEST(Seal, ContextTextsAreTheStoredOnes) {
  // These texts are authenticated along with the data. Changing one, even by a character, would
  // make the blobs already sealed under it fail with wrong_key.
  const std::pair<QString, const char*> contexts[] = {
      {SealAad::item("7f0c"), "pellacor/item/v1|7f0c"}, {SealAad::deviceKey("dk-2"), "quorindal/device-key/v1|dk-2"},
      {SealAad::vaultKey(), "pellacor/vaultkey/v1"},    {SealAad::vaultKeyRecovery(), "pellacor/vaultkey-recovery/v1"},
      {SealAad::exportPayload(), "pellacor/export/v1"},
  };
  for (const auto& [context, text] : contexts) EXPECT_EQ(context, QString::fromLatin1(text));
}

TEST(Seal, OpensOnlyWithTheSameKeyAndContext) {
  const QByteArray vaultKey = randomBytes(32);
  const QString blob = seal(kKey, vaultKey, SealAad::vaultKey());
  EXPECT_EQ(open(kKey, blob, SealAad::vaultKey()), vaultKey);

  struct Case {
    QByteArray key;
    QString context;
  };
  const Case wrong[] = {
      {kOtherKey, SealAad::vaultKey()},
      {kKey, SealAad::vaultKeyRecovery()},
      {kKey, SealAad::exportPayload()},
      {kKey, QString()},
  };
  // A wrong key and a wrong context give the same code, because the tag check fails in the same
  // way for both and cannot tell them apart.
  for (const Case& c : wrong) {
    EXPECT_EQ(sealCode([&] { open(c.key, blob, c.context); }), "wrong_key") << c.context.toStdString();
  }

  const QString record = seal(kKey, "{}", SealAad::item("a"));
  EXPECT_EQ(sealCode([&] { open(kKey, record, SealAad::item("b")); }), "wrong_key");
  // The id is the same but the kind differs, so the prefix of the context has to keep the two
  // apart.
  EXPECT_EQ(sealCode([&] { open(kKey, record, SealAad::deviceKey("a")); }), "wrong_key");
}

TEST(Seal, SameInputSealsToDifferentBlobsThatBothOpen) {
  const QString first = seal(kKey, "same", SealAad::exportPayload());
  const QString second = seal(kKey, "same", SealAad::exportPayload());
  // Equal inputs differ only through a new nonce for each call. Repeating a nonce under one key
  // would reveal how the two plaintexts relate.
  EXPECT_NE(first, second);
  EXPECT_EQ(open(kKey, first, SealAad::exportPayload()), "same");
  EXPECT_EQ(open(kKey, second, SealAad::exportPayload()), "same");
}

TEST(Seal, SmallestBlobAndMalformedInput) {
  const QString empty = seal(kKey, QByteArray(), SealAad::vaultKey());
  const QByteArray raw = QByteArray::fromBase64(empty.toLatin1());
  // The smallest envelope is 1 + 24 + 0 + 16 = 41 bytes. One byte less cannot hold a nonce and a
  // tag, so the 40-byte case below counts as corrupted and not as a wrong key.
  ASSERT_EQ(raw.size(), 41);
  const QByteArray opened = open(kKey, empty, SealAad::vaultKey());
  EXPECT_TRUE(opened.isEmpty());

  struct Case {
    const char* name;
    QString blob;
    const char* code;
  };
  // The version is judged before any decryption: garbage behind a 2 reports unsupported_version,
  // although it would fail authentication as well.
  const Case cases[] = {
      {"40 bytes", blobOf(raw.left(40)), "corrupted"},
      {"nothing", QString(), "corrupted"},
      {"not base64", "not base64 at all!", "corrupted"},
      {"non-latin text", QString::fromUtf8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), "corrupted"},
      {"version 2 over garbage", blobOf(QByteArray(1, '\x02') + QByteArray(60, '\x55')), "unsupported_version"},
      {"version 0, 41 bytes", blobOf(QByteArray(1, '\x00') + raw.mid(1)), "unsupported_version"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sealCode([&] { open(kKey, c.blob, SealAad::vaultKey()); }), c.code) << c.name;
  }
}

TEST(Seal, EveryLengthRoundTripsAndAStrayCharacterIsCorrupted) {
  // Lengths 0 to 47 give every base64 ending: none, "=" and "==".
  for (int length = 0; length < 48; ++length) {
    QByteArray text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) text[i] = char((i * 37 + length) & 0xff);
    const QString blob = seal(kKey, text, SealAad::vaultKey());
    EXPECT_EQ(open(kKey, blob, SealAad::vaultKey()), text) << length;
    // Even the shortest blob has 56 characters, so its middle is never in the padding and an = is
    // out of place there. Decoding has to be strict: a decoder that skips unknown characters, as
    // Qt's does by default, would turn the damage into wrong_key.
    for (const QChar stray : {QChar('*'), QChar('='), QChar(' '), QChar(0xe9)}) {
      QString broken = blob;
      broken[blob.size() / 2] = stray;
      EXPECT_EQ(sealCode([&] { open(kKey, broken, SealAad::vaultKey()); }), "corrupted") << length;
    }
  }
}

TEST(Seal, BlobsWithoutTheirBase64PaddingStillOpen) {
  // 41 bytes of envelope and 2 of text end in "==": peers that strip it are read as before.
  const QString padded = seal(kKey, "ab", SealAad::vaultKey());
  ASSERT_TRUE(padded.endsWith("=="));
  QString unpadded = padded;
  unpadded.chop(2);
  EXPECT_EQ(open(kKey, padded, SealAad::vaultKey()), "ab");
  EXPECT_EQ(open(kKey, unpadded, SealAad::vaultKey()), "ab");
}

TEST(Seal, EveryFlippedBitAfterTheVersionIsWrongKey) {
  const QByteArray raw = QByteArray::fromBase64(seal(kKey, "abc", SealAad::item("x")).toLatin1());
  // Starts at bit 8 because a changed version byte gives a different code. The envelope has 1 + 24
  // + 3 + 16 = 44 bytes, so bits 8 to 351 are flipped, one in each round, on a new copy of raw.
  for (qsizetype bit = 8; bit < raw.size() * 8; ++bit) {
    QByteArray altered = raw;
    altered[bit / 8] = static_cast<char>(altered[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_EQ(sealCode([&] { open(kKey, blobOf(altered), SealAad::item("x")); }), "wrong_key") << "bit " << bit;
  }
}

TEST(Seal, KeyMustBe32BytesForSealAndOpen) {
  const QString blob = seal(kKey, "x", SealAad::vaultKey());
  // A key of the wrong size is a caller's mistake, not a property of the blob, so it is reported
  // as std::invalid_argument instead of a SealException code.
  for (const QByteArray& key : {QByteArray(31, 'k'), QByteArray(33, 'k'), QByteArray()}) {
    for (const auto& action : std::vector<std::function<void()>>{[&] { seal(key, "x", SealAad::vaultKey()); },
                                                                 [&] { open(key, blob, SealAad::vaultKey()); }}) {
      try {
        action();
        ADD_FAILURE() << "a " << key.size() << "-byte key was accepted";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "seal key must be 32 bytes");
      }
    }
  }
}

TEST(SealJson, RoundTripsAnObjectAndRefusesAnythingElse) {
  Json map = {{"type", "host"}, {"label", "caf\xc3\xa9 \xe2\x98\x95"}, {"port", 2222}, {"tags", {"a", "b"}}};
  const QString blob = sealJson(kKey, map, SealAad::item("h1"));
  EXPECT_EQ(open(kKey, blob, SealAad::item("h1")), QByteArray::fromStdString(map.dump())) << "compact JSON text";
  const Json back = openJson(kKey, blob, SealAad::item("h1"));
  EXPECT_EQ(back, map);
  // A map sorted by name would put label first, so this holds only while insertion order is kept.
  EXPECT_EQ(back.begin().key(), "type") << "key order survives";

  // Sound JSON that is not an object is a type error, kept apart from corrupted, which stands for
  // text that does not parse.
  EXPECT_THROW(openJson(kKey, seal(kKey, "[1,2]", SealAad::item("h1")), SealAad::item("h1")), Json::type_error);
  const std::pair<const char*, QByteArray> corrupted[] = {
      {"not JSON", "{\"a\":"},
      {"invalid UTF-8", "{\"a\":\"\xff\xfe\"}"},
      {"empty", QByteArray()},
      {"nested 100,000 deep", "{\"a\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"}};
  // These plaintexts are sealed under the right key and context, so decryption succeeds and the
  // failure comes from the parser. The deeply nested one has to be refused in an orderly way, as
  // recursion to that depth could exhaust the stack.
  for (const auto& [name, plaintext] : corrupted) {
    EXPECT_EQ(sealCode([&] { openJson(kKey, seal(kKey, plaintext, SealAad::item("h1")), SealAad::item("h1")); }),
              "corrupted")
        << name;
  }
  EXPECT_EQ(sealCode([&] { openJson(kOtherKey, blob, SealAad::item("h1")); }), "wrong_key");
}

// A record's row keeps its blob as bytes: it must open exactly as the text it stands for, and a
// text kept as it came (a peer's unpadded form) as before.
TEST(SealToBlob, OpensAsItsTextDoes) {
  // Lengths 0 to 5 make envelopes of 41 to 46 bytes, which meets each base64 ending twice.
  for (int length = 0; length < 6; ++length) {
    const QByteArray text(length, 'r');
    const SealedBlob blob = sealToBlob(kKey, text, SealAad::item("r1"));
    ASSERT_TRUE(blob.bytes().has_value());
    EXPECT_EQ(open(kKey, blob, SealAad::item("r1")), text) << length;
    EXPECT_EQ(open(kKey, blob.toQString(), SealAad::item("r1")), text) << length;
    EXPECT_EQ(sealCode([&] { open(kKey, blob, SealAad::item("r2")); }), "wrong_key") << length;

    QString unpadded = blob.toQString();
    while (unpadded.endsWith('=')) unpadded.chop(1);
    const SealedBlob asItCame = SealedBlob::fromText(unpadded);
    // Text without its padding cannot be given back exactly from the decoded bytes, so it is kept
    // as text and bytes() is empty. At lengths 1 and 4, 42 and 45 bytes, there was no padding to
    // strip and the bytes are kept.
    EXPECT_EQ(!asItCame.bytes().has_value(), unpadded != blob.toQString()) << length;
    EXPECT_EQ(open(kKey, asItCame, SealAad::item("r1")), text) << length;
  }
  const Json map = {{"type", "host"}, {"data", {{"label", "web"}}}};
  EXPECT_EQ(openJson(kKey, sealJsonToBlob(kKey, map, SealAad::item("h1")), SealAad::item("h1")), map);
  // The first text is valid base64 but only three bytes long. It reports corrupted, not
  // unsupported_version, so the length is checked ahead of the version.
  const std::pair<const char*, const char*> broken[] = {
      {"AAAA", "corrupted"}, {"not base64 at all!", "corrupted"}, {"", "corrupted"}};
  for (const auto& [text, code] : broken) {
    EXPECT_EQ(sealCode([&] { open(kKey, SealedBlob::fromText(text), SealAad::item("h1")); }), code) << text;
  }
}
