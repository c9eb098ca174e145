// Random key files, as a user may pick any file to import: nothing crashes or hangs, and a
// file that is not a key is refused with an import code.
#include "support/random_input.h"
#include "support/run_task.h"
#include "support/ssh_key_tools.h"
#include "vault/keys/ssh_keychain.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::forEachRandomInput;

QByteArray opensslKey(const QTemporaryDir& dir, const QString& name, const QStringList& args) {
  const QString path = dir.filePath(name);
  const test::ToolRun made = test::runTool("openssl", QStringList{"genpkey", "-out", path} + args);
  EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
  return test::readText(path).toLatin1();
}

TEST(KeyFileFuzz, ImportRefusesDamagedKeysWithACode) {
  QTemporaryDir dir;
  const SshKeyMaterial generated =
      test::runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, QStringLiteral("fuzz")));
  const QList<QByteArray> seeds{
      generated.privateKey().toLatin1(),
      opensslKey(dir, "ed25519.pem", {"-algorithm", "ed25519"}),
      opensslKey(dir, "rsa.pem", {"-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024"}),
      opensslKey(dir, "ec.pem", {"-algorithm", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}),
  };
  // No passphrase: an encrypted variant stops before its key derivation, so every case is quick.
  forEachRandomInput(seeds, 1500, [](const QByteArray& bytes) {
    try {
      const SshKeyMaterial material = SshKeychain::importKey("c", QString::fromLatin1(bytes), std::nullopt);
      EXPECT_FALSE(material.publicKey().isEmpty());
    } catch (const SshKeyImportException&) {
    }
  });
}

}  // namespace
}  // namespace quorindal
