#include "vault/keys/ssh_keychain.h"
#include "support/run_task.h"
#include "support/ssh_key_tools.h"
#include "support/test_ssh_server.h"
#include "vault/keys/openssh_key_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// The thread names of this process, as the kernel shows them (at most 15 characters).
QStringList threadNames() {
  QStringList names;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    names << readText("/proc/self/task/" + task + "/comm").trimmed();
  }
  return names;
}

QByteArray bodyOf(const QString& armoured) {
  QStringList lines = armoured.trimmed().split('\n');
  return QByteArray::fromBase64(lines.mid(1, lines.size() - 2).join("").toLatin1());
}

// The armoured text with one byte of its decoded body changed.
QString withByteFlipped(const QString& armoured, qsizetype offset) {
  const QStringList lines = armoured.trimmed().split('\n');
  QByteArray body = bodyOf(armoured);
  body[offset] = char(body[offset] ^ 0x01);
  const QString encoded = QString::fromLatin1(body.toBase64());
  QString text = lines.first() + "\n";
  for (qsizetype at = 0; at < encoded.size(); at += 64) text += encoded.mid(at, 64) + "\n";
  return text + lines.last() + "\n";
}

void expectImportError(const std::function<void()>& call, const QString& code,
                       const std::optional<QString>& detail = std::nullopt) {
  try {
    call();
    ADD_FAILURE() << "expected " << code.toStdString();
  } catch (const SshKeyImportException& e) {
    EXPECT_EQ(e.code(), code) << (e.detail() ? e.detail()->toStdString() : "");
    if (detail) {
      EXPECT_EQ(e.detail(), detail);
    }
    EXPECT_EQ(std::string(e.what()), "SshKeyImportException(" + code.toStdString() + ")");
  }
}

// Writes generated material and checks it the way OpenSSH reads it.
void expectKeygenAgrees(const QTemporaryDir& dir, const SshKeyMaterial& material, const QString& name) {
  const QString path = dir.filePath(name);
  writePrivateFile(path, material.privateKey());
  const ToolRun derived = runTool("ssh-keygen", {"-y", "-f", path});
  ASSERT_EQ(derived.exitCode, 0) << derived.err.toStdString();
  // -y prints the comment stored inside the private key, so this also proves it is kept.
  EXPECT_EQ(derived.out.trimmed(), material.publicKey());
  EXPECT_EQ(keygenFingerprint(path), material.fingerprintSha256());
}

}  // namespace

TEST(SshKeychainGenerate, Ed25519KeyIsReadByOpenSsh) {
  QTemporaryDir dir;
  const SshKeyMaterial material = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "deploy@quorindal"));
  EXPECT_EQ(material.algorithm(), SshKeyAlgorithm::ed25519);
  EXPECT_TRUE(material.publicKey().startsWith("ssh-ed25519 "));
  EXPECT_TRUE(material.publicKey().endsWith(" deploy@quorindal"));
  EXPECT_TRUE(material.privateKey().startsWith("-----BEGIN OPENSSH PRIVATE KEY-----\n"));
  EXPECT_EQ(material.comment(), "deploy@quorindal");
  EXPECT_EQ(material.passphrase(), std::nullopt);
  expectKeygenAgrees(dir, material, "ed25519");

  const SshKeyMaterial other = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "deploy@quorindal"));
  EXPECT_NE(other.fingerprintSha256(), material.fingerprintSha256());
  EXPECT_EQ(material.toString(), "SshKeyMaterial(ed25519, " + material.fingerprintSha256() + ")");
}

TEST(SshKeychainGenerate, RsaKeyIsMadeOnANamedWorkerWithoutBlockingTheLoop) {
  QTemporaryDir dir;
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);

  auto task = SshKeychain::generate(SshKeyAlgorithm::rsa, "build server");
  EXPECT_FALSE(task.isReady()) << "RSA generation finished on the caller's thread";
  EXPECT_TRUE(waitUntil([] { return threadNames().contains("quorindal-rsa-k"); }, std::chrono::seconds(2)))
      << threadNames().join(", ").toStdString();
  const SshKeyMaterial material = runTask(std::move(task), std::chrono::seconds(120));
  EXPECT_GT(ticks, 0) << "the event loop did not run while the key was made";

  EXPECT_EQ(material.algorithm(), SshKeyAlgorithm::rsa);
  EXPECT_TRUE(material.publicKey().startsWith("ssh-rsa "));
  expectKeygenAgrees(dir, material, "rsa");
  const ToolRun listing = runTool("ssh-keygen", {"-lf", dir.filePath("rsa")});
  EXPECT_TRUE(listing.out.startsWith("4096 ")) << listing.out.toStdString();
  // The imported form of what we wrote gives the same key back.
  const SshKeyMaterial again = SshKeychain::importKey("ignored", material.privateKey(), std::nullopt);
  EXPECT_EQ(again.publicKey(), material.publicKey());
}

TEST(SshKeychainGenerate, EcdsaIsNotOffered) {
  try {
    runTask(SshKeychain::generate(SshKeyAlgorithm::ecdsa, "x"));
    FAIL() << "ecdsa generation succeeded";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "ecdsa generation is not offered in v1");
  }
}

// ---- import of keys made by ssh-keygen ----

class SshKeychainImport : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
};

TEST_F(SshKeychainImport, ReadsEveryFormatOpenSshWrites) {
  struct Case {
    const char* name;
    QStringList args;
    SshKeyAlgorithm algorithm;
    bool carriesComment;  // PEM formats have no place for a comment
    const char* armour;
  };
  const Case cases[] = {
      {"ed25519", {"-t", "ed25519"}, SshKeyAlgorithm::ed25519, true, "OPENSSH PRIVATE KEY"},
      {"rsa", {"-t", "rsa", "-b", "2048"}, SshKeyAlgorithm::rsa, true, "OPENSSH PRIVATE KEY"},
      {"ecdsa", {"-t", "ecdsa", "-b", "384"}, SshKeyAlgorithm::ecdsa, true, "OPENSSH PRIVATE KEY"},
      {"rsa-pkcs1", {"-t", "rsa", "-b", "2048", "-m", "PEM"}, SshKeyAlgorithm::rsa, false, "RSA PRIVATE KEY"},
      {"ecdsa-sec1", {"-t", "ecdsa", "-m", "PEM"}, SshKeyAlgorithm::ecdsa, false, "EC PRIVATE KEY"},
      {"rsa-pkcs8", {"-t", "rsa", "-b", "2048", "-m", "PKCS8"}, SshKeyAlgorithm::rsa, false, "BEGIN PRIVATE KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeygenKey key = makeKeygenKey(dir_, c.name, c.args, "alice@laptop");
    ASSERT_TRUE(key.privateText.contains(c.armour)) << key.privateText.toStdString();
    // A stray passphrase for a plain key is not kept.
    const SshKeyMaterial material = SshKeychain::importKey("given@quorindal", key.privateText, QString("unused"));
    EXPECT_EQ(material.algorithm(), c.algorithm);
    EXPECT_EQ(material.fingerprintSha256(), key.fingerprint);
    EXPECT_EQ(typeAndKey(material.publicKey()), typeAndKey(key.publicLine));
    const QString comment = c.carriesComment ? "alice@laptop" : "given@quorindal";
    EXPECT_EQ(material.comment(), comment);
    EXPECT_EQ(material.publicKey(), typeAndKey(key.publicLine) + " " + comment);
    EXPECT_EQ(material.privateKey(), key.privateText.trimmed() + "\n");
    EXPECT_EQ(material.passphrase(), std::nullopt);
  }
}

TEST_F(SshKeychainImport, EncryptedKeysNeedTheRightPassphrase) {
  struct Case {
    const char* name;
    QStringList args;
    const char* marker;
    bool carriesComment;
  };
  const Case cases[] = {
      {"ed25519-enc", {"-t", "ed25519"}, "OPENSSH PRIVATE KEY", true},
      {"rsa-enc", {"-t", "rsa", "-b", "2048"}, "OPENSSH PRIVATE KEY", true},
      {"ecdsa-enc-cbc", {"-t", "ecdsa", "-Z", "aes128-cbc"}, "OPENSSH PRIVATE KEY", true},
      {"rsa-pkcs1-enc", {"-t", "rsa", "-b", "2048", "-m", "PEM"}, "Proc-Type: 4,ENCRYPTED", false},
      {"ecdsa-pkcs8-enc", {"-t", "ecdsa", "-m", "PKCS8"}, "ENCRYPTED PRIVATE KEY", false},
  };
  const QString passphrase = QStringLiteral("corr\u00e9ct horse");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeygenKey key = makeKeygenKey(dir_, c.name, c.args, "ops@bastion", passphrase);
    ASSERT_TRUE(key.privateText.contains(c.marker)) << key.privateText.toStdString();

    expectImportError([&] { SshKeychain::importKey("c", key.privateText, std::nullopt); }, "passphrase_required");
    expectImportError([&] { SshKeychain::importKey("c", key.privateText, QString()); }, "passphrase_required");
    expectImportError([&] { SshKeychain::importKey("c", key.privateText, QString("wrong horse")); },
                      "wrong_passphrase");

    const SshKeyMaterial material = SshKeychain::importKey("given", key.privateText, passphrase);
    EXPECT_EQ(material.fingerprintSha256(), key.fingerprint);
    EXPECT_EQ(material.passphrase(), std::optional<QString>(passphrase));
    EXPECT_EQ(material.comment(), c.carriesComment ? "ops@bastion" : "given");
    EXPECT_EQ(material.privateKey(), key.privateText.trimmed() + "\n") << "the stored key must stay encrypted";
  }
}

TEST_F(SshKeychainImport, TidiesSurroundingWhiteSpace) {
  const KeygenKey key = makeKeygenKey(dir_, "ed", {"-t", "ed25519"}, "");
  const QString messy = "\n\n   " + key.privateText.trimmed();  // leading blank lines, no final line feed
  const SshKeyMaterial material = SshKeychain::importKey("from-label@quorindal", messy, std::nullopt);
  EXPECT_TRUE(material.privateKey().startsWith("-----BEGIN OPENSSH PRIVATE KEY-----"));
  EXPECT_TRUE(material.privateKey().endsWith("-----\n"));
  EXPECT_FALSE(material.privateKey().endsWith("\n\n"));
  // A key without a comment of its own takes the given one.
  EXPECT_EQ(material.comment(), "from-label@quorindal");
  EXPECT_EQ(material.fingerprintSha256(), key.fingerprint);

  // Keys pasted with Windows line ends.
  const KeygenKey pem = makeKeygenKey(dir_, "pem", {"-t", "ecdsa", "-m", "PEM"}, "");
  for (const KeygenKey* pasted : {&key, &pem}) {
    const QString crlf = QString(pasted->privateText).replace("\n", "\r\n");
    EXPECT_EQ(SshKeychain::importKey("c", crlf, std::nullopt).fingerprintSha256(), pasted->fingerprint);
  }
}

TEST_F(SshKeychainImport, DamagedOrForeignInputIsToldApart) {
  const KeygenKey plain = makeKeygenKey(dir_, "plain", {"-t", "ed25519"}, "c");
  const KeygenKey locked = makeKeygenKey(dir_, "locked", {"-t", "ed25519"}, "c", "pw");
  const KeygenKey pem = makeKeygenKey(dir_, "pem", {"-t", "rsa", "-b", "2048", "-m", "PEM"}, "c");
  const KeygenKey gcm = makeKeygenKey(dir_, "gcm", {"-t", "ed25519", "-Z", "aes256-gcm@openssh.com"}, "c", "pw");

  auto cutBody = [](const QString& text) {
    const QStringList lines = text.trimmed().split('\n');
    return (lines.mid(0, 3) + lines.mid(lines.size() - 1)).join('\n');
  };
  // Where the private section of the plain key begins in its decoded body.
  const OpenSshKeyFile::Envelope envelope = OpenSshKeyFile::parse(plain.privateText);
  const qsizetype section = bodyOf(plain.privateText).size() - envelope.privateSection.size();
  const qsizetype seed = section + 8 + (4 + 11) + (4 + 32) + 4;  // check words, type, public key, length

  struct Case {
    const char* name;
    QString text;
    std::optional<QString> passphrase;
    const char* code;
  };
  const Case cases[] = {
      {"empty", "", std::nullopt, "invalid_key"},
      {"prose", "hello, this is not a key", std::nullopt, "invalid_key"},
      {"public line", plain.publicLine, std::nullopt, "invalid_key"},
      {"public PEM", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----", std::nullopt, "invalid_key"},
      {"no end line", plain.privateText.section("-----END", 0, 0), std::nullopt, "invalid_key"},
      {"truncated body", cutBody(plain.privateText), std::nullopt, "invalid_key"},
      {"check words differ", withByteFlipped(plain.privateText, section), std::nullopt, "invalid_key"},
      {"seed changed", withByteFlipped(plain.privateText, seed), std::nullopt, "invalid_key"},
      {"encrypted and truncated", cutBody(locked.privateText), QString("pw"), "invalid_key"},
      {"PEM structure changed", withByteFlipped(pem.privateText, 1), std::nullopt, "invalid_key"},
      {"PEM base64 broken", QString(pem.privateText).replace(100, 1, "*"), std::nullopt, "invalid_key"},
      {"putty", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\n", std::nullopt, "unsupported_format"},
      {"dsa", "-----BEGIN DSA PRIVATE KEY-----\nAAAA\n-----END DSA PRIVATE KEY-----", std::nullopt,
       "unsupported_format"},
      {"gcm cipher", gcm.privateText, QString("pw"), "unsupported_format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectImportError([&] { SshKeychain::importKey("c", c.text, c.passphrase); }, c.code);
  }
}

TEST_F(SshKeychainImport, CommentFromAKeyFileStaysOnOneLine) {
  const KeygenKey key = makeKeygenKey(dir_, "k", {"-t", "ed25519"}, "");
  OpenSshKeyPair pair = OpenSshKeyFile::openFirst(OpenSshKeyFile::parse(key.privateText), {});
  pair.comment = "innocent\nssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIIntruder attacker\r";
  const SshKeyMaterial material = SshKeychain::importKey("c", OpenSshKeyFile::encode(pair), std::nullopt);
  EXPECT_FALSE(material.publicKey().contains('\n'));
  EXPECT_FALSE(material.publicKey().contains('\r'));
  EXPECT_EQ(material.comment(), "innocent ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIIntruder attacker");
  EXPECT_EQ(material.fingerprintSha256(), key.fingerprint);
}

namespace {

// The public line of an Ed25519 key in PKCS#8 as OpenSSL reads it (ssh-keygen cannot).
QString ed25519LineOf(const QString& path, const std::optional<QString>& passphrase) {
  QStringList args{"pkey", "-in", path, "-pubout"};
  if (passphrase)
    args << "-passin"
         << "pass:" + *passphrase;
  const ToolRun exported = runTool("openssl", args);
  EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  const QByteArray der = bodyOf(exported.out);
  const QByteArray publicKey = der.right(32);
  QByteArray wire;
  const auto string = [&wire](const QByteArray& bytes) {
    const quint32 length = quint32(bytes.size());
    wire.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    wire.append(bytes);
  };
  string("ssh-ed25519");
  string(publicKey);
  return "ssh-ed25519 " + QString::fromLatin1(wire.toBase64());
}

}  // namespace

// What `openssl genpkey` writes for Ed25519: PKCS#8, plain or encrypted with PBKDF2.
TEST_F(SshKeychainImport, ReadsEd25519KeysInPkcs8) {
  struct Case {
    const char* name;
    QStringList cipher;
    std::optional<QString> passphrase;
  };
  const Case cases[] = {
      {"plain", {}, std::nullopt},
      {"encrypted", {"-aes-256-cbc", "-pass", "pass:open sesame"}, QString("open sesame")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir_.filePath(c.name);
    const ToolRun made = runTool("openssl", QStringList{"genpkey", "-algorithm", "ed25519", "-out", path} + c.cipher);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString text = readText(path);

    const SshKeyMaterial material = SshKeychain::importKey("given@quorindal", text, c.passphrase);
    EXPECT_EQ(material.algorithm(), SshKeyAlgorithm::ed25519);
    EXPECT_EQ(typeAndKey(material.publicKey()), ed25519LineOf(path, c.passphrase));
    EXPECT_EQ(material.privateKey(), text.trimmed() + "\n") << "kept as it was given";
    EXPECT_NE(SshKeychain::openPrivateKey(text, c.passphrase), nullptr);
    if (c.passphrase) {
      expectImportError([&] { SshKeychain::importKey("c", text, std::nullopt); }, "passphrase_required");
      expectImportError([&] { SshKeychain::importKey("c", text, QString("not it")); }, "wrong_passphrase");
    }
  }
}

namespace {

// An encrypted PKCS#8 body under `algorithm`, with a body that nothing ever decrypts.
QString encryptedPkcs8(X509_ALGOR* algorithm) {
  X509_SIG* sealed = X509_SIG_new();
  X509_ALGOR* into = nullptr;
  ASN1_OCTET_STRING* body = nullptr;
  X509_SIG_getm(sealed, &into, &body);
  X509_ALGOR_copy(into, algorithm);
  const QByteArray garbage(48, char(0x5A));
  ASN1_OCTET_STRING_set(body, reinterpret_cast<const unsigned char*>(garbage.constData()), int(garbage.size()));
  unsigned char* der = nullptr;
  const int length = i2d_X509_SIG(sealed, &der);
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio(bio, "ENCRYPTED PRIVATE KEY", "", der, length);
  char* text = nullptr;
  const long size = BIO_get_mem_data(bio, &text);
  const QString pem = QString::fromLatin1(text, size);
  BIO_free(bio);
  OPENSSL_free(der);
  X509_SIG_free(sealed);
  X509_ALGOR_free(algorithm);
  return pem;
}

}  // namespace

// 2^31-1 iterations would hold the import for good: refused before any of that work.
TEST_F(SshKeychainImport, RefusesAPkcs8KeyAskingForAnAbsurdAmountOfDerivationWork) {
  unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  unsigned char iv[16] = {};
  struct Case {
    const char* name;
    X509_ALGOR* algorithm;
  };
  const Case cases[] = {
      {"PBKDF2", PKCS5_pbe2_set_iv(EVP_aes_256_cbc(), 0x7FFFFFFF, salt, sizeof salt, iv, NID_hmacWithSHA256)},
      {"PKCS#12 PBE", PKCS5_pbe_set(NID_pbe_WithSHA1And3_Key_TripleDES_CBC, 0x7FFFFFFF, salt, sizeof salt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.algorithm, nullptr);
    const QString text = encryptedPkcs8(c.algorithm);
    QElapsedTimer timer;
    timer.start();
    expectImportError([&] { SshKeychain::importKey("c", text, QString("pw")); }, "unsupported_format",
                      QString("too many key derivation rounds"));
    EXPECT_THROW(SshKeychain::openPrivateKey(text, QString("pw")), SshKeyImportException);
    EXPECT_LT(timer.elapsed(), 1000);
  }
}

// ---- public lines and fingerprints ----

TEST(SshKeychainPublicLine, MatchesOpenSshFingerprintsAndForm) {
  QTemporaryDir dir;
  const KeygenKey key = makeKeygenKey(dir, "k", {"-t", "ed25519"}, "with  two spaces");
  EXPECT_EQ(SshKeychain::fingerprintOfPublicLine("  " + key.publicLine + "\n"), key.fingerprint);
  EXPECT_FALSE(key.fingerprint.endsWith("="));

  const QByteArray wire = QByteArray::fromBase64(key.publicLine.section(' ', 1, 1).toLatin1());
  EXPECT_EQ(SshKeychain::fingerprintOfWireKey(wire), key.fingerprint);
  const QString bare = SshKeychain::publicLine("ssh-ed25519", wire, "");
  EXPECT_EQ(bare, typeAndKey(key.publicLine));  // two fields, no trailing space
  EXPECT_EQ(SshKeychain::publicLine("ssh-ed25519", wire, "me@host"), typeAndKey(key.publicLine) + " me@host");

  expectImportError([] { SshKeychain::fingerprintOfPublicLine("ssh-ed25519"); }, "invalid_key",
                    QString("public key line"));
  expectImportError([] { SshKeychain::fingerprintOfPublicLine("ssh-ed25519 !!notbase64!!"); }, "invalid_key",
                    QString("public key line"));
}

TEST(SshKeychainMaterial, BecomesAVaultRecord) {
  const SshKeyMaterial material(SshKeyAlgorithm::ecdsa, "PEM", "ecdsa-sha2-nistp256 AAAA c", "SHA256:x", "c",
                                QString("pw"));
  const SshKeyItemPtr item = material.toItem("id-1", Timestamp::epoch(), "Prod key", QString("laptop"));
  EXPECT_EQ(item->id(), "id-1");
  EXPECT_EQ(item->label(), "Prod key");
  EXPECT_EQ(item->algorithm(), SshKeyAlgorithm::ecdsa);
  EXPECT_EQ(item->privateKey(), "PEM");
  EXPECT_EQ(item->publicKey(), "ecdsa-sha2-nistp256 AAAA c");
  EXPECT_EQ(item->fingerprintSha256(), "SHA256:x");
  EXPECT_EQ(item->passphrase(), std::optional<QString>("pw"));
  EXPECT_EQ(item->comment(), std::optional<QString>("c"));
  EXPECT_EQ(item->createdOnDevice(), std::optional<QString>("laptop"));
  EXPECT_FALSE(material.toString().contains("PEM"));
}

// ---- a generated key logs in to a real server ----

TEST(SshKeychainLogin, GeneratedKeysLogInWithTheSystemClient) {
  std::unique_ptr<TestSshServer> server;
  try {
    server = std::make_unique<TestSshServer>();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no test sshd here: " << e.what();
  }
  QTemporaryDir dir;
  for (SshKeyAlgorithm algorithm : {SshKeyAlgorithm::ed25519, SshKeyAlgorithm::rsa}) {
    SCOPED_TRACE(valueName(algorithm).toStdString());
    const SshKeyMaterial material = runTask(SshKeychain::generate(algorithm, "login-test"), std::chrono::seconds(120));
    const QString path = dir.filePath(valueName(algorithm));
    writePrivateFile(path, material.privateKey());
    QStringList args = server->sshArguments();
    args[args.indexOf("-i") + 1] = path;

    const ToolRun refused = runTool("ssh", args + QStringList{"--", "echo", "in"});
    EXPECT_NE(refused.exitCode, 0) << "logged in before the key was authorized";
    server->authorizeKey(material.publicKey());
    const ToolRun login = runTool("ssh", args + QStringList{"--", "echo", "in"});
    EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_EQ(login.out.trimmed(), "in");
  }
}
