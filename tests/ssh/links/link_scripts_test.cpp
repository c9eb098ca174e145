// The link scripts: the lines they write, the answers they read, and what they do to a real
// account on a real sshd (run as `sh -s`, the script on standard input, as the manager runs them).
#include "ssh/links/link_scripts.h"

#include "core/invalid_argument_error.h"
#include "ssh/manager/remote_script.h"
#include "support/test_ssh_server.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

namespace quorindal {
namespace {

using test::SshRunResult;
using test::TestSshServer;

const QString kKeyLine = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMxAJT4lKE1VtTDnGdQ2XbGJ0/vNmHqFRIjRnRAtJPnB me@laptop";
const QString kOtherKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBm1pSPCeY0bCkAyqCnw8qDPUYYtxYChGSa8ZXi4BKnd other";

QString messageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const InvalidArgumentError& error) {
    return error.message();
  }
  return "no error";
}

TEST(LinkScriptsTest, WritesExpiringRestrictedKeyLinesAndKnownHostsLines) {
  const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 59), Qt::UTC);
  EXPECT_EQ(LinkScripts::expiryTime(at), "202503051407Z");
  EXPECT_EQ(LinkScripts::authorizedKeysLine(at, "abcdefgh2345", kKeyLine),
            "expiry-time=\"202503051407Z\",restrict,pty ssh-ed25519 "
            "AAAAC3NzaC1lZDI1NTE5AAAAIMxAJT4lKE1VtTDnGdQ2XbGJ0/vNmHqFRIjRnRAtJPnB quorindal-link:abcdefgh2345");
  EXPECT_EQ(messageOf([&] { LinkScripts::authorizedKeysLine(at, "id", "ssh-ed25519"); }), "not a public key line");

  const QStringList listing = {"ssh-ed25519 AAAA1 root@b", "# ssh-rsa AAAA2", "single", "ecdsa-sha2-nistp256 AAAA3"};
  EXPECT_EQ(LinkScripts::knownHostsLines("b.example", listing, 22),
            QStringList({"b.example ssh-ed25519 AAAA1", "b.example ecdsa-sha2-nistp256 AAAA3"}));
  EXPECT_EQ(LinkScripts::knownHostsLines("b.example", listing, 2222).first(), "[b.example]:2222 ssh-ed25519 AAAA1");
}

TEST(LinkScriptsTest, AConfigBlockNamesItsOwnFolderAndRefusesWhatSshConfigCannotTake) {
  const LinkConfigBlock agent{"db", "[fe80::1]", 2222, "ana", LinkMechanism::agent, true};
  const QStringList lines = LinkScripts::configBlockLines(agent);
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], "Host db");
  EXPECT_EQ(lines[4], "  IdentitiesOnly no");
  EXPECT_EQ(lines[6], "  StrictHostKeyChecking yes");
  // Each link folder has its own agent link: two sessions on one account never share one.
  EXPECT_EQ(lines[7], "  IdentityAgent \"$d/agent.sock\"");
  LinkConfigBlock ephemeral = agent;
  ephemeral.mechanism = LinkMechanism::ephemeralKey;
  ephemeral.hostKeyKnown = false;
  EXPECT_EQ(LinkScripts::configBlockLines(ephemeral)[6], "  StrictHostKeyChecking accept-new");
  EXPECT_EQ(LinkScripts::configBlockLines(ephemeral)[7], "  IdentityFile \"$d/id_ed25519\"");

  struct Case {
    LinkConfigBlock block;
    QString error;
  };
  const QList<Case> refused = {
      {{"-db", "b", 22, "ana"}, "invalid alias: -db"},
      {{"db", "b c", 22, "ana"}, "HostName contains characters ssh_config cannot take: b c"},
      {{"db", "$(reboot)", 22, "ana"}, "HostName contains characters ssh_config cannot take: $(reboot)"},
      {{"db", "b", 22, "a\nb"}, "User contains characters ssh_config cannot take: a\nb"},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(messageOf([&] { LinkScripts::configBlockLines(c.block); }), c.error);
  }
  EXPECT_EQ(messageOf([&] { LinkScripts::provisionScript({}, {}, "id", "x QUORINDAL_KEY y"); }),
            "key text collides with the heredoc delimiter");
  EXPECT_EQ(messageOf([&] { LinkScripts::addAuthorizedKeyScript("a\nb", "id"); }), "one line");
}

TEST(LinkScriptsTest, ReadsOnlyMarkerLines) {
  EXPECT_TRUE(LinkScripts::ok({"noise\n  quorindal:link:ok  \n", "", 0}));
  EXPECT_FALSE(LinkScripts::ok({"quorindal:link:okay\n", "", 0}));
  EXPECT_EQ(LinkScripts::dirOf("  quorindal:link:dir:/x\nquorindal:link:dir:/run/q/id.1 \n"), "/run/q/id.1");
  EXPECT_EQ(LinkScripts::removedCount({"quorindal:link:removed:3\n", "", 0}), 3);
  EXPECT_EQ(LinkScripts::removedCount({"quorindal:link:removed:x\n", "", 0}), std::nullopt);
  struct Case {
    SshExecResult result;
    std::optional<QString> error;
  };
  const QList<Case> cases = {
      {{"quorindal:link:error: unsafe /b \nquorindal:link:ok\n", "", 2}, "unsafe /b"},
      {{"quorindal:link:ok\n", "warning\n", 0}, std::nullopt},
      {{"", "sh: 1: bad\nmore\n", 2}, "sh: 1: bad"},
      {{"", "", 255}, "exit 255"},
      {{"", "", std::nullopt}, "no answer"},
  };
  for (const Case& c : cases) EXPECT_EQ(LinkScripts::errorOf(c.result), c.error) << c.result.stdout.toStdString();
}

class LinkScriptsSshdTest : public ::testing::Test {
 protected:
  SshRunResult run(const QString& script) {
    return sshd.runAsUser(kRemoteScriptCommand, remoteScriptInput(script).toUtf8());
  }
  QString out(const SshRunResult& result) const { return QString::fromUtf8(result.out); }

  TestSshServer sshd;
};

TEST_F(LinkScriptsSshdTest, ProvisioningTwiceLeavesOneBlockOnTopAndTheUsersConfigByteForByte) {
  // The user's own configuration, without a final line feed.
  const QByteArray own = "Host work\n  User me\n  Port 2200";
  sshd.writeHomeFile(".ssh/config", own, 0644);
  const QList<LinkConfigBlock> blocks = {{"b", "127.0.0.1", 2201, "bob", LinkMechanism::ephemeralKey, true}};
  const QString key = "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n\n";

  const SshRunResult first =
      run(LinkScripts::provisionScript(blocks, {"127.0.0.1 ssh-ed25519 AAAA"}, "linkid234567", key));
  ASSERT_TRUE(LinkScripts::ok({out(first), "", first.exitCode})) << first.out.constData() << first.err.constData();
  const SshRunResult second = run(LinkScripts::provisionScript(blocks, {}, "linkid234567", key));
  ASSERT_TRUE(LinkScripts::ok({out(second), "", second.exitCode})) << second.out.constData();
  const QString folder = *LinkScripts::dirOf(out(second));
  EXPECT_NE(folder, *LinkScripts::dirOf(out(first)));

  const QByteArray config = sshd.readHomeFile(".ssh/config");
  const QByteArray block = "# quorindal-link:linkid234567\nInclude \"" + folder.toUtf8() +
                           "/ssh_config\"\n# end quorindal-link:linkid234567\n";
  EXPECT_EQ(config, block + own);
  EXPECT_EQ(sshd.homeFileMode(".ssh/config"), 0600);

  const SshRunResult files = sshd.runAsUser("stat -c '%a %n' " + folder + " " + folder + "/id_ed25519; cat " + folder +
                                            "/ssh_config " + folder + "/known_hosts " + folder + "/id_ed25519");
  const QString listing = out(files);
  EXPECT_TRUE(listing.contains("700 " + folder + "\n")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("600 " + folder + "/id_ed25519\n")) << listing.toStdString();
  EXPECT_TRUE(listing.contains("  IdentityFile \"" + folder + "/id_ed25519\"")) << listing.toStdString();
  EXPECT_TRUE(listing.endsWith("-----END OPENSSH PRIVATE KEY-----\n")) << listing.toStdString();

  // Revoking takes the folder and the block away and gives the user's file back as it was.
  const SshRunResult revoked = run(LinkScripts::revokeScript(folder, "linkid234567"));
  EXPECT_TRUE(LinkScripts::ok({out(revoked), "", revoked.exitCode})) << revoked.out.constData();
  EXPECT_EQ(sshd.readHomeFile(".ssh/config"), own);
  EXPECT_EQ(sshd.runAsUser("test -e " + folder).exitCode, 1);
}

TEST_F(LinkScriptsSshdTest, AConfigThatIsASymbolicLinkStaysOne) {
  sshd.writeHomeFile("dotfiles/ssh_config", "Host x\n", 0600);
  ASSERT_EQ(sshd.runAsUser("mkdir -p -m 700 ~/.ssh && ln -s ../dotfiles/ssh_config ~/.ssh/config").exitCode, 0);
  const QList<LinkConfigBlock> blocks = {{"b", "127.0.0.1", 22, "bob", LinkMechanism::agent, true}};
  const SshRunResult provisioned = run(LinkScripts::provisionScript(blocks, {}, "symlinkid234", std::nullopt));
  ASSERT_TRUE(LinkScripts::ok({out(provisioned), "", provisioned.exitCode})) << provisioned.out.constData();
  EXPECT_TRUE(sshd.readHomeFile("dotfiles/ssh_config").startsWith("# quorindal-link:symlinkid234\n"));
  run(LinkScripts::revokeScript(*LinkScripts::dirOf(out(provisioned)), "symlinkid234"));
  EXPECT_EQ(sshd.runAsUser("test -L ~/.ssh/config").exitCode, 0);
  EXPECT_EQ(sshd.readHomeFile("dotfiles/ssh_config"), "Host x\n");
}

TEST_F(LinkScriptsSshdTest, KeyLinesGoOnTheirOwnLineAndLeaveTheOthersByteForByte) {
  // The user's last key has no final line feed: the link's line must not glue onto it.
  sshd.writeHomeFile(".ssh/authorized_keys", kOtherKey.toUtf8(), 0600);
  const QString line =
      LinkScripts::authorizedKeysLine(QDateTime::currentDateTimeUtc().addSecs(3600), "keyid2345678", kKeyLine);
  const SshRunResult installed = run(LinkScripts::addAuthorizedKeyScript(line, "keyid2345678"));
  EXPECT_TRUE(LinkScripts::hasMarker(out(installed), "installed")) << installed.out.constData();
  EXPECT_EQ(sshd.readHomeFile(".ssh/authorized_keys"), kOtherKey.toUtf8() + "\n" + line.toUtf8() + "\n");
  const SshRunResult again = run(LinkScripts::addAuthorizedKeyScript(line, "keyid2345678"));
  EXPECT_TRUE(LinkScripts::hasMarker(out(again), "present"));

  const SshRunResult removed = run(LinkScripts::removeAuthorizedKeyScript("keyid2345678"));
  EXPECT_EQ(LinkScripts::removedCount({out(removed), "", removed.exitCode}), 1) << removed.out.constData();
  EXPECT_EQ(sshd.readHomeFile(".ssh/authorized_keys"), kOtherKey.toUtf8() + "\n");
  EXPECT_EQ(sshd.homeFileMode(".ssh/authorized_keys"), 0600);

  // Three lines of the link among others, the last without its line feed.
  const QByteArray mixed =
      "a quorindal-link:keyid2345678\nkeep one\nb quorindal-link:keyid2345678\nkeep two\n"
      "c quorindal-link:keyid2345678\nkeep three";
  sshd.writeHomeFile(".ssh/authorized_keys", mixed, 0600);
  const SshRunResult three = run(LinkScripts::removeAuthorizedKeyScript("keyid2345678"));
  EXPECT_EQ(LinkScripts::removedCount({out(three), "", three.exitCode}), 3);
  EXPECT_EQ(sshd.readHomeFile(".ssh/authorized_keys"), "keep one\nkeep two\nkeep three");
  EXPECT_EQ(out(sshd.runAsUser("ls -a ~/.ssh")).count("authorized_keys"), 1);  // no temporary left

  ASSERT_EQ(sshd.runAsUser("rm ~/.ssh/authorized_keys").exitCode, 0);
  const SshRunResult none = run(LinkScripts::removeAuthorizedKeyScript("keyid2345678"));
  EXPECT_EQ(LinkScripts::removedCount({out(none), "", none.exitCode}), 0);
  EXPECT_EQ(sshd.runAsUser("test -e ~/.ssh/authorized_keys").exitCode, 1);
}

TEST_F(LinkScriptsSshdTest, TheAgentLinkIsRepointedOnlyInsideAFolderOfTheUsersOwn) {
  ASSERT_EQ(sshd.runAsUser("mkdir -p -m 700 ~/links/id.1 && ln -s /tmp ~/links/elsewhere").exitCode, 0);
  const auto repoint = [&](const QString& folder) {
    return out(sshd.runAsUser("SSH_AUTH_SOCK=/run/agent.42 " + kRemoteScriptCommand,
                              remoteScriptInput(LinkScripts::agentRepointScript(folder)).toUtf8()));
  };
  EXPECT_TRUE(LinkScripts::agentSeen(repoint(sshd.home() + "/links/id.1")));
  EXPECT_EQ(out(sshd.runAsUser("readlink ~/links/id.1/agent.sock")), "/run/agent.42\n");
  EXPECT_TRUE(LinkScripts::hasMarker(repoint(sshd.home() + "/links/elsewhere"), "agent:no"));
  EXPECT_EQ(sshd.runAsUser("test -e /tmp/agent.sock").exitCode, 1);
}

}  // namespace
}  // namespace quorindal
