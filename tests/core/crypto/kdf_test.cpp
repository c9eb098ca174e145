/*
 * Checks the path from a typed password to the two vault keys: normalise the text, stretch it with
 * Argon2id on a worker thread, then split the result with HKDF under two labels. Published vectors
 * and libsodium supply the expected values, so the code is not measured against itself. The
 * derivations are coroutines, and runTask drives the event loop until they finish. Other tests
 * cover how the cost parameters are read and limited, and how the finished keys are moved, wiped
 * and kept out of logs.
 */
#include "core/crypto/kdf.h"
#include "core/crypto/bytes.h"
#include "support/run_task.h"
#include "support/thread_names.h"

#include <QDebug>
#include <QTimer>

#include <sodium.h>

#include <gtest/gtest.h>

using namespace quorindal;
using quorindal::test::runTask;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Argon2id through libsodium, an implementation independent of the one under test
// (it supports one lane only).
QByteArray sodiumArgon2id(const QByteArray& password, const QByteArray& salt, qint64 mKiB, qint64 t) {
  // No salt length is passed on: crypto_pwhash reads exactly 16 bytes, so a shorter salt here
  // would be read past its end. It also takes its memory limit in bytes, hence KiB times 1024.
  QByteArray out(32, '\0');
  const int rc = crypto_pwhash(
      reinterpret_cast<unsigned char*>(out.data()), 32, password.constData(),
      static_cast<unsigned long long>(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
      static_cast<unsigned long long>(t), static_cast<size_t>(mKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(rc, 0);
  return out;
}

// Linux keeps at most 15 characters of a thread name, so workers called quorindal-argon2id are
// looked up by the first 15.
int argon2WorkersRunning() { return quorindal::test::threadsNamed("quorindal-argon"); }

}  // namespace

TEST(Argon2id, MatchesTheRfc9106TestVector) {
  // RFC 9106 section 5.3: four lanes, a secret value and associated data.
  const KdfParams params{"argon2id", 32, 3, 4};
  // The arguments after the salt are the secret, the associated data and the tag length. The other
  // tests leave them out and get 32 bytes.
  const QByteArray tag = runTask(argon2id(params, QByteArray(32, '\x01'), QByteArray(16, '\x02'), QByteArray(8, '\x03'),
                                          QByteArray(12, '\x04'), 32));
  EXPECT_EQ(tag.toHex(), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2id, AgreesWithAnIndependentImplementationAndLeavesTheCallersInputs) {
  const QByteArray salt = hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    QByteArray password;
    qint64 m, t;
  };
  const Case cases[] = {
      {"correct horse", 8, 1}, {"correct horse", 64, 2}, {"", 16, 3}, {"\xc3\xa9t\xc3\xa9", 19456, 2}};
  for (const Case& c : cases) {
    // A plain copy would share memory with c.password. A worker that wiped the caller's array
    // would then change both, and the comparison at the end of the loop would still pass.
    QByteArray password = deepCopy(c.password);
    const QByteArray derived = runTask(argon2id({"argon2id", c.m, c.t, 1}, password, salt));
    EXPECT_EQ(derived, sodiumArgon2id(c.password, salt, c.m, c.t)) << c.m << " KiB, t=" << c.t;
    // The worker wipes its own copy, never the caller's array.
    EXPECT_EQ(password, c.password);
  }
}

TEST(Argon2id, RefusesOtherAlgorithmsAndBadParameters) {
  try {
    runTask(argon2id({"scrypt", 19456, 2, 1}, "pw", QByteArray(16, 's')));
    FAIL() << "expected KdfException";
  } catch (const KdfException& e) {
    EXPECT_EQ(e.message(), "unsupported kdf scrypt");
    EXPECT_EQ(e.toString(), "KdfException(unsupported kdf scrypt)");
  }
  // Each of these calls has a single bad value, so the exception can only come from that one: 8
  // KiB is the least memory Argon2 accepts for one lane, and its shortest salt is 8 bytes.
  EXPECT_THROW(runTask(argon2id({"argon2id", 8, 0, 1}, "pw", QByteArray(16, 's'))), KdfException);   // no pass
  EXPECT_THROW(runTask(argon2id({"argon2id", 8, 1, 1}, "pw", QByteArray(4, 's'))), KdfException);    // short salt
  EXPECT_THROW(runTask(argon2id({"argon2id", -1, 1, 1}, "pw", QByteArray(16, 's'))), KdfException);  // negative
}

TEST(Argon2id, RunsOnNamedWorkersWhileTheCallingLoopKeepsRunning) {
  int ticks = 0;
  int mostWorkers = 0;
  QTimer probe;
  probe.setInterval(2);
  // The timer fires only while the calling thread's event loop turns, so the ticks show that the
  // loop was not blocked. Each tick also samples the number of live workers, and the highest
  // sample is kept.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++ticks;
    mostWorkers = std::max(mostWorkers, argon2WorkersRunning());
  });
  probe.start();

  const KdfParams heavy{"argon2id", 65536, 3, 1};
  // Both derivations are started before either is awaited, since a QCoro task begins running when
  // it is called. Awaiting the first before creating the second would run them one after the
  // other, and two workers would never be seen.
  auto both = [](KdfParams params) -> QCoro::Task<std::pair<QByteArray, QByteArray>> {
    auto first = argon2id(params, "one", QByteArray(16, 'a'));
    auto second = argon2id(params, "two", QByteArray(16, 'a'));
    co_return std::make_pair(co_await std::move(first), co_await std::move(second));
  };
  const auto [one, two] = runTask(both(heavy), std::chrono::seconds(60));
  probe.stop();

  EXPECT_EQ(one.size(), 32);
  EXPECT_NE(one, two);
  EXPECT_GE(ticks, 5) << "the event loop was blocked during the derivation";
  EXPECT_EQ(mostWorkers, 2) << "each derivation runs on its own \"quorindal-argon2id\" worker";
  // A result can arrive shortly before its thread has ended, so the count is polled until it drops
  // to zero.
  EXPECT_TRUE(quorindal::test::waitUntil([] { return argon2WorkersRunning() == 0; }));
}

TEST(Hkdf, MatchesRfc5869TestVectors) {
  struct Case {
    const char* name;
    QByteArray ikm, salt, info;
    int length;
    QByteArray okm;
  };
  const Case cases[] = {
      {"basic", hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), hex("000102030405060708090a0b0c"),
       hex("f0f1f2f3f4f5f6f7f8f9"), 42,
       hex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865")},
      {"long inputs",
       hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f"
           "303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f"),
       hex("606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d8e8f"
           "909192939495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf"),
       hex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
           "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"),
       82,
       hex("b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09"
           "da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87")},
      {"empty salt and info", hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), QByteArray(), QByteArray(), 42,
       hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8")},
  };
  // Compared as hex so that a mismatch prints readably. HKDF output of a shorter length is a
  // prefix of the longer one, so the 32-byte check after the loop expects the first 64 hex digits
  // of the 42-byte vector with empty salt and info.
  for (const Case& c : cases) {
    EXPECT_EQ(hkdfSha256(c.ikm, c.salt, c.info, c.length).toHex(), c.okm.toHex()) << c.name;
  }
  // The vault's form: empty salt, text label, 32 bytes.
  EXPECT_EQ(hkdfSha256(hex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), QString()).toHex(),
            hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d").toHex());
}

TEST(NormalizePassword, FoldsCompatibilityFormsButKeepsSpacesAndCase) {
  struct Case {
    QString typed;
    QByteArray bytes;
  };
  // In the first row six bytes go in, an e followed by a separate accent, and five come out. That
  // is the result of the second row too, so the same password typed on different keyboards gives
  // the same key.
  const Case cases[] = {
      {QString::fromUtf8("e\xcc\x81t\xc3\xa9"), "\xc3\xa9t\xc3\xa9"},                   // combining accent
      {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9"},                    // precomposed
      {QString::fromUtf8("\xef\xbc\xb0\xef\xbd\x81\xef\xbd\x93\xef\xbd\x93"), "Pass"},  // full-width
      {QString::fromUtf8("\xef\xac\x81le"), "file"},                                    // fi ligature
      {" Secret ", " Secret "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizePassword(c.typed), c.bytes) << c.typed.toStdString();
}

TEST(KdfParams, ReadsWritesAndChecksTheMasterMinimum) {
  // Only m and t are given: a missing algo reads as argon2id and a missing p as 1.
  const KdfParams read = KdfParams::fromJson(Json::parse(R"({"m": 19456, "t": 2})"));
  EXPECT_EQ(read, KdfParams::forMasterPassword());
  EXPECT_EQ(read.toJson().dump(), R"({"algo":"argon2id","m":19456,"t":2,"p":1})");
  EXPECT_EQ(read.toString(), "KdfParams(argon2id, m=19456, t=2, p=1)");

  // Null counts as missing for algo and p, and fractions are cut off rather than rounded: 65536.9
  // becomes 65536 and 3.2 becomes 3.
  const KdfParams truncated = KdfParams::fromJson(Json::parse(R"({"algo": null, "m": 65536.9, "t": 3.2, "p": null})"));
  EXPECT_EQ(truncated, KdfParams::forExportFile());
  EXPECT_EQ(KdfParams::fromJson(Json::parse(R"({"algo": "scrypt", "m": 1, "t": 1, "p": 4})")),
            (KdfParams{"scrypt", 1, 1, 4}));

  // m and t have no default. A missing, null or quoted number is refused, as is a document that is
  // not an object.
  for (const char* bad : {R"({"t": 2})", R"({"m": "19456", "t": 2})", R"({"m": 19456, "t": null})", "[1]"}) {
    EXPECT_THROW(KdfParams::fromJson(Json::parse(bad)), Json::type_error) << bad;
  }

  struct Case {
    KdfParams params;
    bool meets;
  };
  // The floor is 19456 KiB, 2 passes and 1 lane of argon2id. Each failing row misses it in one
  // field only, such as 19455 KiB with the rest unchanged.
  const Case cases[] = {
      {{"argon2id", 19456, 2, 1}, true},  {{"argon2id", 65536, 3, 4}, true},  {{"argon2id", 19455, 2, 1}, false},
      {{"argon2id", 19456, 1, 1}, false}, {{"argon2id", 19456, 2, 0}, false}, {{"argon2i", 19456, 2, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.params.meetsMasterMinimum(), c.meets) << c.params.toString().toStdString();
}

TEST(MasterKeys, DerivesTwoLabelledKeysFromTheNormalisedPassword) {
  const KdfParams params{"argon2id", 64, 1, 1};
  const QByteArray salt = hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  MasterKeys keys = runTask(deriveMasterKeys(salt, QString::fromUtf8("e\xcc\x81t\xc3\xa9"), params));

  // The keys came from the decomposed spelling and the expected master from the composed one, so
  // they match only if the password is normalised before it is stretched.
  const QByteArray master = sodiumArgon2id("\xc3\xa9t\xc3\xa9", salt, 64, 1);
  EXPECT_EQ(keys.authKey(), hkdfSha256(master, "pellacor/auth/v1"));
  EXPECT_EQ(keys.wrapKey(), hkdfSha256(master, "pellacor/wrap/v1"));
  EXPECT_EQ(keys.authKey().size(), 32);

  MasterKeys trailingSpace = runTask(deriveMasterKeys(salt, QString::fromUtf8("\xc3\xa9t\xc3\xa9 "), params));
  EXPECT_NE(trailingSpace.wrapKey(), keys.wrapKey());

  EXPECT_THROW(runTask(deriveMasterKeys(salt, "pw", {"bcrypt", 64, 1, 1})), KdfException);
}

TEST(MasterKeys, DisposeWipesAndTextFormsHideTheKeys) {
  MasterKeys keys(QByteArray(32, '\x11'), QByteArray(32, '\x22'));
  const QByteArray wrapView = keys.wrapKey();

  QString logged;
  // The temporary QDebug writes into the string when it is destroyed at the end of the statement,
  // and it adds a space after the value, hence trimmed() below.
  QDebug(&logged) << keys;
  EXPECT_EQ(logged.trimmed(), "MasterKeys(redacted)");
  EXPECT_EQ(keys.toString(), "MasterKeys(redacted)");

  // The move has to hand over the same buffers and leave the source empty. If it copied them,
  // dispose() on the new owner would not reach the memory that wrapView still shares.
  MasterKeys moved = std::move(keys);
  EXPECT_TRUE(keys.wrapKey().isEmpty());
  EXPECT_EQ(moved.wrapKey(), QByteArray(32, '\x22'));
  moved.dispose();
  EXPECT_EQ(moved.authKey(), QByteArray(32, '\0'));
  EXPECT_EQ(moved.wrapKey(), QByteArray(32, '\0'));
  EXPECT_EQ(wrapView, QByteArray(32, '\0')) << "a shared view of a disposed key must not keep the secret";
}
