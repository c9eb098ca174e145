#include "vault/keys/openssh_key_file.h"
#include "support/run_task.h"
#include "support/ssh_key_tools.h"
#include "vault/keys/bcrypt_pbkdf.h"
#include "vault/keys/ssh_key_import_exception.h"
#include "vault/keys/ssh_keychain.h"

#include <libssh/libssh.h>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

TEST(BcryptPbkdf, MatchesPublishedVector) {
  // password "password", salt "salt", 4 rounds, 32 bytes.
  const QByteArray expected = QByteArray::fromHex("5bbf0cc293587f1c3635555c27796598d47e579071bf427e9d8fbe842aba34d9");
  EXPECT_EQ(bcryptPbkdf("password", "salt", 4, 32).toHex(), expected.toHex());
  EXPECT_NE(bcryptPbkdf("password", "salt", 5, 32), expected);
  EXPECT_EQ(bcryptPbkdf("password", "salt", 4, 48).size(), 48);
}

TEST(OpenSshKeyFile, EncryptedKeysWeWriteOpenWithOpenSshAndWithUs) {
  QTemporaryDir dir;
  const SshKeyMaterial material = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "sealed@quorindal"));
  const OpenSshKeyFile::Envelope plain = OpenSshKeyFile::parse(material.privateKey());
  EXPECT_FALSE(plain.encrypted());
  const OpenSshKeyPair pair = OpenSshKeyFile::openFirst(plain, {});
  EXPECT_EQ(pair.comment, "sealed@quorindal");

  const QString sealed = OpenSshKeyFile::encode(pair, QByteArray("s3cret"), 8);
  const OpenSshKeyFile::Envelope envelope = OpenSshKeyFile::parse(sealed);
  EXPECT_TRUE(envelope.encrypted());
  EXPECT_EQ(envelope.cipherName, "aes256-ctr");
  EXPECT_EQ(envelope.kdfName, "bcrypt");
  EXPECT_EQ(envelope.rounds, 8u);
  EXPECT_FALSE(sealed.contains(QString::fromLatin1(plain.privateSection.toBase64().left(24))));

  const QString path = dir.filePath("sealed");
  writePrivateFile(path, sealed);
  const ToolRun opened = runTool("ssh-keygen", {"-y", "-P", "s3cret", "-f", path});
  EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
  EXPECT_EQ(opened.out.trimmed(), material.publicKey());
  EXPECT_NE(runTool("ssh-keygen", {"-y", "-P", "wrong", "-f", path}).exitCode, 0);

  const SshKeyMaterial imported = SshKeychain::importKey("x", sealed, QString("s3cret"));
  EXPECT_EQ(imported.fingerprintSha256(), material.fingerprintSha256());
  EXPECT_EQ(imported.comment(), "sealed@quorindal");
  EXPECT_EQ(imported.passphrase(), std::optional<QString>("s3cret"));
}

TEST(OpenSshKeyFile, RefusesAKeyAskingForAnAbsurdAmountOfDerivationWork) {
  const SshKeyMaterial material = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "heavy"));
  const OpenSshKeyPair pair = OpenSshKeyFile::openFirst(OpenSshKeyFile::parse(material.privateKey()), {});
  const QString written = OpenSshKeyFile::encode(pair, QByteArray("pw"), 4);
  const OpenSshKeyFile::Envelope envelope = OpenSshKeyFile::parse(written);
  ASSERT_EQ(envelope.rounds, 4u);

  // The same file with its round count (the word after the salt) raised to 2^20.
  QByteArray body = QByteArray::fromBase64(written.section("-----", 2, 2).remove('\n').toLatin1());
  const int at = body.indexOf(envelope.salt) + envelope.salt.size();
  ASSERT_EQ(body.mid(at, 4), QByteArray::fromHex("00000004"));
  body.replace(at, 4, QByteArray::fromHex("00100000"));
  const QString hostile = "-----BEGIN OPENSSH PRIVATE KEY-----\n" + QString::fromLatin1(body.toBase64()) +
                          "\n-----END OPENSSH PRIVATE KEY-----\n";
  try {
    OpenSshKeyFile::parse(hostile);
    FAIL() << "a key asking for a million rounds was accepted";
  } catch (const SshKeyImportException& error) {
    EXPECT_EQ(error.code(), "unsupported_format");
  }
}

// libssh pads the private section past one cipher block; OpenSSH reads such keys, so do we.
// A padding byte out of sequence is still refused.
TEST(OpenSshKeyFile, ReadsKeysLibsshWroteAndRefusesBrokenPadding) {
  ssh_key generated = nullptr;
  ASSERT_EQ(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &generated), SSH_OK);
  char* text = nullptr;
  ASSERT_EQ(ssh_pki_export_privkey_base64(generated, nullptr, nullptr, nullptr, &text), SSH_OK);
  const QString written = QString::fromLatin1(text);
  ssh_string_free_char(text);
  ssh_key_free(generated);

  const OpenSshKeyFile::Envelope envelope = OpenSshKeyFile::parse(written);
  EXPECT_EQ(OpenSshKeyFile::openFirst(envelope, {}).keyType, "ssh-ed25519");

  OpenSshKeyFile::Envelope broken = envelope;
  broken.privateSection[broken.privateSection.size() - 1] = char(0x7F);
  try {
    OpenSshKeyFile::openFirst(broken, {});
    ADD_FAILURE() << "a broken padding was accepted";
  } catch (const SshKeyImportException& refused) {
    EXPECT_EQ(refused.code(), "invalid_key");
  }
}
