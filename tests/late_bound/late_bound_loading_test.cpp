// A program that links the App library alone (as the quorindal program does) starts without
// libssh and libcrypto: the first call of one of their functions loads the library, and an
// Argon2id derivation (an unlock) loads both meanwhile, before anything calls them.

#include "core/crypto/kdf.h"
#include "support/loaded_libraries.h"
#include "support/run_task.h"
#include "vault/keys/ssh_keychain.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::libraryLoaded;
using test::runTask;
using test::waitUntil;

TEST(LateBoundLoading, SshAndCryptoLoadWithTheirFirstCallOrMeanwhileForAnUnlock) {
  ASSERT_FALSE(libraryLoaded("libcrypto.so.3")) << "loaded with the program";
  ASSERT_FALSE(libraryLoaded("libssh.so.4")) << "loaded with the program";

  // RFC 5869's first case, through OpenSSL's HKDF.
  EXPECT_EQ(
      hkdfSha256(QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
                 QByteArray::fromHex("000102030405060708090a0b0c"), QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
          .toHex(),
      "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
  EXPECT_TRUE(libraryLoaded("libcrypto.so.3"));
  EXPECT_FALSE(libraryLoaded("libssh.so.4")) << "loaded without a call";

  // Argon2id is libargon2's: libssh comes meanwhile, with nothing calling it.
  const QByteArray derived = runTask(argon2id({"argon2id", 19456, 2, 1}, "pw", QByteArray(16, 's')));
  EXPECT_EQ(derived.size(), 32);
  EXPECT_TRUE(waitUntil([] { return libraryLoaded("libssh.so.4"); })) << "not loaded while Argon2id ran";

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
