// Random agent requests, as a host the user linked to may send anything through the forwarded
// agent: every request gets an answer the protocol knows, and nothing crashes.
#include "ssh/links/link_agent.h"
#include "support/random_input.h"
#include "support/run_task.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/keys/ssh_wire.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::runTask;

TEST(AgentRequestFuzz, EveryRequestGetsAFailureAListOrASignature) {
  const SshKeyMaterial material = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, QStringLiteral("fuzz")));
  SshKeyItem::Fields fields;
  fields.label = "fuzz";
  fields.privateKey = material.privateKey();
  fields.publicKey = material.publicKey();
  LinkAgent agent("web-1");
  runTask(agent.allow("db", {std::make_shared<const SshKeyItem>("k1", Timestamp::now(), fields)}, "link1"));
  ASSERT_EQ(agent.exposedCount(), 1);

  const QByteArray blob = QByteArray::fromBase64(material.publicKey().section(' ', 1, 1).toLatin1());
  SshWireWriter sign;
  sign.raw(QByteArray(1, char(13))).string(blob).string("session id and request").u32(0);
  SshWireWriter add;
  add.raw(QByteArray(1, char(17))).string("ssh-ed25519").string(QByteArray(32, 'k')).string("comment");
  const QList<QByteArray> seeds{QByteArray(1, char(11)), sign.data(), add.data(), QByteArray(1, char(27))};
  test::forEachRandomInput(seeds, 3000, [&agent](const QByteArray& bytes) {
    const QByteArray answer = runTask(agent.handleRequest(bytes));
    ASSERT_FALSE(answer.isEmpty());
    EXPECT_TRUE(answer[0] == char(5) || answer[0] == char(12) || answer[0] == char(14))
        << int(answer[0]) << " for " << bytes.toHex().constData();
  });
}

}  // namespace
}  // namespace quorindal
