#include "ssh/links/link_agent.h"

#include "ssh/transport/ssh_connect_helpers.h"
#include "support/run_task.h"
#include "support/ssh_key_tools.h"
#include "support/test_ssh_server.h"
#include "vault/keys/ssh_wire.h"

#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sodium.h>

#include <memory>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::KeygenKey;
using test::makeKeygenKey;
using test::runTask;

const QByteArray kFailure(1, char(5));

SshKeyItemPtr vaultKey(const KeygenKey& key, const QString& label, std::optional<QString> passphrase = std::nullopt) {
  SshKeyItem::Fields fields;
  fields.label = label;
  fields.privateKey = key.privateText;
  fields.publicKey = key.publicLine;
  fields.fingerprintSha256 = key.fingerprint;
  fields.passphrase = std::move(passphrase);
  return std::make_shared<const SshKeyItem>(label, Timestamp::now(), fields);
}

QByteArray publicBlobOf(const KeygenKey& key) {
  return QByteArray::fromBase64(key.publicLine.section(' ', 1, 1).toLatin1());
}

QByteArray signRequest(const QByteArray& keyBlob, const QByteArray& data, uint32_t flags) {
  SshWireWriter out;
  out.raw(QByteArray(1, char(13))).string(keyBlob).string(data).u32(flags);
  return out.data();
}

struct Identity {
  QByteArray blob;
  QByteArray comment;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// Reads an identities answer; an empty list when the answer is not one.
std::vector<Identity> identitiesOf(const QByteArray& answer) {
  if (answer.isEmpty() || answer[0] != char(12)) return {};
  SshWireReader reader(QByteArrayView(answer).sliced(1));
  std::vector<Identity> out(reader.u32());
  for (Identity& identity : out) {
    identity.blob = reader.string();
    identity.comment = reader.string();
  }
  EXPECT_TRUE(reader.ok() && reader.atEnd());
  return out;
}

// The (algorithm, signature) of a sign response; empty when the answer is not one.
std::pair<QByteArray, QByteArray> signatureOf(const QByteArray& answer) {
  if (answer.isEmpty() || answer[0] != char(14)) return {};
  SshWireReader outer(QByteArrayView(answer).sliced(1));
  // The reader views the bytes it is given: they must outlive it.
  const QByteArray signatureBlob = outer.string();
  SshWireReader blob(signatureBlob);
  const QByteArray algorithm = blob.string();
  const QByteArray signature = blob.string();
  return {algorithm, signature};
}

// Checks a signature against the public key ssh-keygen exports as PKCS#8 PEM.
bool verifiedByOpenSsl(const KeygenKey& key, const QByteArray& algorithm, QByteArray signature,
                       const QByteArray& data) {
  const test::ToolRun exported = test::runTool("ssh-keygen", {"-e", "-m", "PKCS8", "-f", key.path + ".pub"});
  const QByteArray pem = exported.out.toLatin1();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publicKey(
      PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!publicKey) return false;
  const EVP_MD* digest = algorithm == "rsa-sha2-512"          ? EVP_sha512()
                         : algorithm == "rsa-sha2-256"        ? EVP_sha256()
                         : algorithm == "ssh-rsa"             ? EVP_sha1()
                         : algorithm == "ecdsa-sha2-nistp384" ? EVP_sha384()
                                                              : EVP_sha256();
  if (algorithm.startsWith("ecdsa-")) {
    SshWireReader parts(signature);
    const QByteArray r = parts.string();
    const QByteArray s = parts.string();
    ECDSA_SIG* sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(reinterpret_cast<const unsigned char*>(r.constData()), int(r.size()), nullptr),
                   BN_bin2bn(reinterpret_cast<const unsigned char*>(s.constData()), int(s.size()), nullptr));
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(sig, &der);
    signature = QByteArray(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, publicKey.get()) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                          size_t(data.size())) == 1;
}

// Keys made once for the whole suite: RSA generation is slow.
class LinkAgentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir();
    ed25519_ = new KeygenKey(makeKeygenKey(*dir_, "ed", {"-t", "ed25519"}, "ed@laptop"));
    rsa_ = new KeygenKey(makeKeygenKey(*dir_, "rsa", {"-t", "rsa", "-b", "2048"}, "rsa@laptop"));
    ecdsa_ = new KeygenKey(makeKeygenKey(*dir_, "ec", {"-t", "ecdsa", "-b", "384"}, "ec@laptop"));
    locked_ = new KeygenKey(makeKeygenKey(*dir_, "locked", {"-t", "ed25519"}, "locked@laptop", "open sesame"));
    pem_ = new KeygenKey(makeKeygenKey(*dir_, "pem", {"-t", "ecdsa", "-b", "256", "-m", "PEM"}, "", "pem pass"));
  }
  static void TearDownTestSuite() {
    for (KeygenKey* key : {ed25519_, rsa_, ecdsa_, locked_, pem_}) delete key;
    delete dir_;
  }

  QByteArray ask(const QByteArray& message) { return runTask(agent_.handleRequest(message)); }

  static QTemporaryDir* dir_;
  static KeygenKey* ed25519_;
  static KeygenKey* rsa_;
  static KeygenKey* ecdsa_;
  static KeygenKey* locked_;
  static KeygenKey* pem_;  // an encrypted PEM (SEC1) key
  LinkAgent agent_{QStringLiteral("web-1")};
};

QTemporaryDir* LinkAgentTest::dir_ = nullptr;
KeygenKey* LinkAgentTest::ed25519_ = nullptr;
KeygenKey* LinkAgentTest::rsa_ = nullptr;
KeygenKey* LinkAgentTest::ecdsa_ = nullptr;
KeygenKey* LinkAgentTest::locked_ = nullptr;
KeygenKey* LinkAgentTest::pem_ = nullptr;

TEST_F(LinkAgentTest, ListsEachExposedKeyPerTargetUntilItIsRevoked) {
  EXPECT_EQ(ask(QByteArray(1, char(11))), QByteArray::fromHex("0c00000000"));

  const SshKeyItemPtr key = vaultKey(*ed25519_, "deploy");
  runTask(agent_.allow("db-a", {key}, "link1"));
  runTask(agent_.allow("db-b", {key}, "link1"));
  const QByteArray blob = publicBlobOf(*ed25519_);
  EXPECT_EQ(identitiesOf(ask(QByteArray(1, char(11)))),
            (std::vector<Identity>{{blob, "quorindal-link:link1 db-a"}, {blob, "quorindal-link:link1 db-b"}}));

  agent_.revoke("link1", "db-a");
  EXPECT_EQ(identitiesOf(ask(QByteArray(1, char(11)))), (std::vector<Identity>{{blob, "quorindal-link:link1 db-b"}}));
  agent_.revoke("other", "db-b");  // another link's target of the same name
  EXPECT_EQ(agent_.exposedCount(), 1);

  agent_.clear();
  EXPECT_EQ(ask(QByteArray(1, char(11))), QByteArray::fromHex("0c00000000"));
}

TEST_F(LinkAgentTest, LeavesOutKeysItCannotOpen) {
  SshKeyItem::Fields garbage;
  garbage.label = "garbage";
  garbage.privateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n";
  runTask(agent_.allow("t",
                       {std::make_shared<const SshKeyItem>("g", Timestamp::now(), garbage),
                        vaultKey(*locked_, "no passphrase"), vaultKey(*locked_, "wrong", "nope"), nullptr},
                       "link1"));
  EXPECT_EQ(agent_.exposedCount(), 0);

  runTask(agent_.allow("t", {vaultKey(*locked_, "opened", "open sesame")}, "link1"));
  EXPECT_EQ(agent_.exposedCount(), 1);

  // Two keys in one text are both offered.
  SshKeyItem::Fields both;
  both.label = "both";
  both.privateKey = ed25519_->privateText + rsa_->privateText;
  runTask(agent_.allow("t", {std::make_shared<const SshKeyItem>("b", Timestamp::now(), both)}, "link2"));
  const auto listed = identitiesOf(ask(QByteArray(1, char(11))));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].blob, publicBlobOf(*ed25519_));
  EXPECT_EQ(listed[2].blob, publicBlobOf(*rsa_));
}

TEST_F(LinkAgentTest, RefusesEverythingButListingAndSigningExposedKeys) {
  runTask(agent_.allow("t", {vaultKey(*ed25519_, "deploy")}, "link1"));
  const QByteArray blob = publicBlobOf(*ed25519_);
  const QByteArray full = signRequest(blob, "data", 0);
  struct Case {
    const char* name;
    QByteArray message;
  };
  const Case cases[] = {
      {"empty", {}},
      {"add identity", QByteArray(1, char(17)) + "whatever"},
      {"remove identity", QByteArray(1, char(18)) + full.mid(1, 4 + blob.size())},
      {"remove all", QByteArray(1, char(19))},
      {"lock", QByteArray::fromHex("160000000178")},
      {"unknown number", QByteArray(1, char(200))},
      {"key not exposed", signRequest(publicBlobOf(*rsa_), "data", 0)},
      {"cut inside the data", full.left(full.size() - 6)},
      {"no flags", full.left(full.size() - 4)},
      {"cut inside the key", full.left(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ask(c.message), kFailure);
  }
  EXPECT_EQ(agent_.exposedCount(), 1);
  EXPECT_EQ(signatureOf(ask(full)).first, "ssh-ed25519");
}

TEST_F(LinkAgentTest, SignaturesVerifyWithTheAlgorithmTheFlagsAskFor) {
  runTask(agent_.allow(
      "t",
      {vaultKey(*ed25519_, "ed"), vaultKey(*rsa_, "rsa"), vaultKey(*ecdsa_, "ec"), vaultKey(*pem_, "pem", "pem pass")},
      "link1"));
  ASSERT_EQ(agent_.exposedCount(), 4);
  const QByteArray data = "session id and userauth request";
  struct Case {
    const char* name;
    const KeygenKey* key;
    uint32_t flags;
    QByteArray algorithm;
  };
  const Case cases[] = {
      {"rsa, no flag", rsa_, 0, "ssh-rsa"},
      {"rsa, flag 2", rsa_, 2, "rsa-sha2-256"},
      {"rsa, flags 6", rsa_, 6, "rsa-sha2-512"},
      {"rsa, flag 4", rsa_, 4, "rsa-sha2-512"},
      {"ecdsa ignores the flags", ecdsa_, 2, "ecdsa-sha2-nistp384"},
      {"encrypted PEM", pem_, 0, "ecdsa-sha2-nistp256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [algorithm, signature] = signatureOf(ask(signRequest(publicBlobOf(*c.key), data, c.flags)));
    EXPECT_EQ(algorithm, c.algorithm);
    EXPECT_TRUE(verifiedByOpenSsl(*c.key, algorithm, signature, data));
    EXPECT_FALSE(verifiedByOpenSsl(*c.key, algorithm, signature, data + "!"));
  }

  const QByteArray blob = publicBlobOf(*ed25519_);
  const auto [algorithm, signature] = signatureOf(ask(signRequest(blob, data, 0)));
  EXPECT_EQ(algorithm, "ssh-ed25519");
  SshWireReader reader(blob);
  reader.string();
  const QByteArray publicKey = reader.string();
  ASSERT_EQ(signature.size(), int(crypto_sign_BYTES));
  EXPECT_EQ(crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                        reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()),
                                        reinterpret_cast<const unsigned char*>(publicKey.constData())),
            0);
}

TEST_F(LinkAgentTest, AsksTheDeciderWhenConsentIsRequired) {
  const SshKeyItemPtr key = vaultKey(*ed25519_, "deploy key");
  runTask(agent_.allow("db-a", {key}, "link1"));
  runTask(agent_.allow("db-b", {key}, "link1"));
  const QByteArray request = signRequest(publicBlobOf(*ed25519_), "data", 0);

  // Not required: no dialog at all.
  std::vector<AgentSignPrompt> prompts;
  bool answer = false;
  bool throws = false;
  bool revokeWhileAsked = false;
  agent_.setDecider([&]() -> AgentSignDecider {
    return [&](AgentSignPrompt prompt) -> QCoro::Task<bool> {
      prompts.push_back(prompt);
      if (throws) throw std::runtime_error("dialog gone");
      if (revokeWhileAsked) agent_.revoke("link1", "db-a");
      co_return answer;
    };
  });
  EXPECT_EQ(signatureOf(ask(request)).first, "ssh-ed25519");
  EXPECT_TRUE(prompts.empty());

  bool required = true;
  agent_.setConfirmRequired([&] { return required; });
  EXPECT_EQ(ask(request), kFailure);  // the user said no
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], (AgentSignPrompt{"web-1", "db-a", "deploy key", key->fingerprintSha256()}));

  answer = true;
  EXPECT_EQ(signatureOf(ask(request)).first, "ssh-ed25519");
  throws = true;
  EXPECT_EQ(ask(request), kFailure);
  throws = false;
  revokeWhileAsked = true;  // the link the user consented for went meanwhile
  EXPECT_EQ(ask(request), kFailure);
  EXPECT_EQ(prompts.size(), 4u);

  agent_.setDecider([] { return AgentSignDecider{}; });
  EXPECT_EQ(ask(request), kFailure);
  required = false;
  EXPECT_EQ(signatureOf(ask(request)).first, "ssh-ed25519");
}

TEST_F(LinkAgentTest, TheHostListsAndSignsWithTheAllowedKeysThroughAgentForwarding) {
  test::TestSshServer sshd;
  auto agent = std::make_shared<LinkAgent>("web-1");
  runTask(agent->allow("db", {vaultKey(*ed25519_, "ed"), vaultKey(*rsa_, "rsa")}, "link1"));
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  SshConnectOptions options;
  options.agent = agent;
  const auto transport = runTask(connector.connect(test::passwordOf(sshd), test::endpointOf(sshd),
                                                   std::chrono::seconds(10), verifier.function(), std::move(options)),
                                 std::chrono::seconds(30));
  const auto run = [&](const QString& command) {
    return runTask(transport->exec(command, std::nullopt, std::chrono::seconds(20)), std::chrono::seconds(30));
  };

  const SshExecResult listed = run("ssh-add -l");
  EXPECT_EQ(listed.exitCode, 0) << listed.stderr.toStdString();
  EXPECT_TRUE(listed.stdout.contains(ed25519_->fingerprint + " quorindal-link:link1 db (ED25519)"))
      << listed.stdout.toStdString();
  EXPECT_TRUE(listed.stdout.contains(rsa_->fingerprint + " quorindal-link:link1 db (RSA)"));

  // ssh-keygen signs through the agent when given only the public key; RSA asks for SHA-512.
  struct Case {
    const char* name;
    const KeygenKey* key;
    bool allowed;
  };
  const Case cases[] = {{"ed25519", ed25519_, true}, {"rsa", rsa_, true}, {"not allowed", ecdsa_, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString script = QStringLiteral(
                               "cd \"$(mktemp -d)\" && echo '%1' > k.pub && echo payload > msg && "
                               "ssh-keygen -Y sign -f k.pub -n file msg 2>&1 && "
                               "ssh-keygen -Y check-novalidate -n file -s msg.sig < msg 2>&1")
                               .arg(c.key->publicLine);
    const SshExecResult signed_ = run(script);
    EXPECT_EQ(signed_.stdout.contains("Good \"file\" signature"), c.allowed) << signed_.stdout.toStdString();
  }
}

}  // namespace
}  // namespace quorindal
