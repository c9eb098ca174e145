// A program that links the App library alone (as the quorindal program does) starts without
// libssh, libcrypto, libsodium, libargon2, libqrencode and PAM: the first call of one of their
// functions loads the library, and an Argon2id derivation (an unlock) loads libsodium, libcrypto
// and libssh meanwhile, before anything calls them.

#include "core/crypto/kdf.h"
#include "core/pam_password_check.h"
#include "support/loaded_libraries.h"
#include "support/run_task.h"
#include "ui/widgets/qr_matrix.h"
#include "vault/keys/ssh_keychain.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::libraryLoaded;
using test::runTask;
using test::waitUntil;

TEST(LateBoundLoading, EachLibraryLoadsWithItsFirstCallOrMeanwhileForAnUnlock) {
  for (const char* library :
       {"libcrypto.so.3", "libssh.so.4", "libsodium.so.23", "libargon2.so.1", "libqrencode.so.4", "libpam.so.0"}) {
    ASSERT_FALSE(libraryLoaded(library)) << library << " loaded with the program";
  }

  // RFC 5869's first case, through OpenSSL's HKDF.
  EXPECT_EQ(
      hkdfSha256(QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
                 QByteArray::fromHex("000102030405060708090a0b0c"), QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
          .toHex(),
      "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  EXPECT_TRUE(libraryLoaded("libcrypto.so.3"));
  EXPECT_FALSE(libraryLoaded("libssh.so.4")) << "loaded without a call";

  // Argon2id is libargon2's, loaded by its call: libsodium and libssh come meanwhile, with nothing
  // calling them.
  EXPECT_FALSE(libraryLoaded("libsodium.so.23")) << "loaded without a call";
  const QByteArray derived = runTask(argon2id({"argon2id", 19456, 2, 1}, "pw", QByteArray(16, 's')));
  // The same derivation by another implementation (libsodium's crypto_pwhash, Argon2id 1.3).
  EXPECT_EQ(derived.toHex(), "1392a8b2d9046b0b868c2784183f76d6871c2961e6693ca0957e9313f54861c3");
  EXPECT_TRUE(libraryLoaded("libargon2.so.1"));
  EXPECT_TRUE(waitUntil([] { return libraryLoaded("libssh.so.4"); })) << "not loaded while Argon2id ran";
  EXPECT_TRUE(waitUntil([] { return libraryLoaded("libsodium.so.23"); })) << "not loaded while Argon2id ran";

  // A QR code (a device link's) loads libqrencode: version 1 is 21 modules a side.
  EXPECT_FALSE(libraryLoaded("libqrencode.so.4")) << "loaded without a call";
  EXPECT_EQ(QrMatrix::encode(QStringLiteral("quorindal")).size(), 21);
  EXPECT_TRUE(libraryLoaded("libqrencode.so.4"));

  // A password check (the app lock's) loads PAM; a service with no configuration never accepts.
  if (PamPasswordCheck::supported()) {
    EXPECT_FALSE(libraryLoaded("libpam.so.0")) << "loaded without a call";
    const QTemporaryDir noServices;
    const PamPasswordCheck check(QStringLiteral("quorindal-missing"), noServices.path());
    EXPECT_NE(runTask(check.check(PamPasswordCheck::currentUser(), QStringLiteral("x"))).status,
              PasswordCheckAnswer::Status::accepted);
    EXPECT_TRUE(libraryLoaded("libpam.so.0"));
  }

  // Arguments and results pass through the forwarders unchanged: a key libssh reads and writes
  // back is the key made.
  const SshKeyMaterial made = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "late@quorindal"));
  EXPECT_NE(SshKeychain::openPrivateKey(made.privateKey(), std::nullopt), nullptr);
  const SshKeyMaterial read = SshKeychain::importKey("late@quorindal", made.privateKey(), std::nullopt);
  EXPECT_EQ(read.publicKey(), made.publicKey());
  EXPECT_EQ(read.fingerprintSha256(), made.fingerprintSha256());
}

}  // namespace
}  // namespace quorindal
