/*
 * Checks the ssh command line made from a host and an optional identity: which user it names, how
 * its words are quoted and when it is refused. Tables compare the text itself, and one test hands
 * it to a real shell to see which words come out. The remaining tests cover rebuilding a host with
 * changed fields and taking the conflict mark off a label.
 */
#include "ui/shell/ssh_command.h"

#include "shell_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

IdentityItemPtr identity(const QString& username) {
  return std::make_shared<const IdentityItem>("id-1", Timestamp(), IdentityItem::Fields{.username = username});
}

// A non-empty identity username wins over the host's: alice replaces bob, while the empty one
// leaves bob. A word is quoted only when the shell would read something into it, and a quote
// inside is written by closing, escaping and reopening, so it's becomes 'it'\''s'.
TEST(SshCommandTest, WritesTheCommandWithTheUserThatApplies) {
  const IdentityItemPtr alice = identity("alice");
  const IdentityItemPtr nameless = identity("");
  const struct {
    HostItem::Fields host;
    // Not owned: the identities declared above the table must outlive it.
    const IdentityItem* identity;
    QString command;
  } cases[] = {
      {{.address = "10.0.0.5", .port = 2222, .username = QString("bob")}, alice.get(), "ssh -p 2222 alice@10.0.0.5"},
      {{.address = "10.0.0.5", .username = QString("bob")}, nameless.get(), "ssh bob@10.0.0.5"},
      {{.address = "web.example.com"}, nullptr, "ssh web.example.com"},
      {{.address = "fe80::1", .username = QString("root")}, nullptr, "ssh root@fe80::1"},
      {{.address = "h;touch x", .username = QString("root")}, nullptr, "ssh 'root@h;touch x'"},
      {{.address = "it's"}, nullptr, "ssh 'it'\\''s'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sshCommandFor(HostItem("h", Timestamp(), c.host), c.identity), c.command) << c.command.toStdString();
  }
}

// ssh takes a word with a leading dash as an option, and ProxyCommand would run a local program.
// The address is refused even behind alice@, where the joined word no longer starts with a dash.
TEST(SshCommandTest, RefusesAUserOrAddressThatSshWouldReadAsAnOption) {
  const IdentityItemPtr dashed = identity("-oProxyCommand=touch x");
  const struct {
    HostItem::Fields host;
    const IdentityItem* identity;
  } cases[] = {
      {{.address = "-oProxyCommand=touch x"}, nullptr},
      {{.address = "-oProxyCommand=touch x", .username = QString("alice")}, nullptr},
      {{.address = "10.0.0.5"}, dashed.get()},
      {{.address = "10.0.0.5", .username = QString("-l")}, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(sshCommandFor(HostItem("h", Timestamp(), c.host), c.identity), std::nullopt);
}

// What a shell makes of the copied command: the words ssh receives, printed by a stand-in `ssh`.
TEST(SshCommandTest, APastedCommandRunsNothingButSsh) {
  QTemporaryDir dir;
  QFile fake(dir.filePath("ssh"));
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  fake.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n");
  fake.close();
  // Without the execute bit the shell would pass over this script and look further along PATH.
  fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  for (const QString& address : {QString("h;touch x"), QString("$(touch x)"), QString("`touch x`"),
                                 QString("h && touch x"), QString("h'; touch x; '"), QString("h\ntouch x")}) {
    const std::optional<QString> command =
        sshCommandFor(HostItem("h", Timestamp(), {.address = address, .port = 2222, .username = QString("root")}));
    ASSERT_TRUE(command);
    QProcess shell;
    // A stray touch x would leave its file here, where the last check looks.
    shell.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script's directory comes first so that it is the ssh found; /usr/bin and /bin keep touch
    // within reach, so an escaped command would really leave a trace.
    env.insert("PATH", dir.path() + ":/usr/bin:/bin");
    shell.setProcessEnvironment(env);
    shell.start("/bin/sh", {"-c", *command});
    ASSERT_TRUE(shell.waitForFinished(5000));
    // One line per word received. The address with a newline spans two lines but still has to
    // match as it was given.
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), "-p\n2222\nroot@" + address + "\n")
        << command->toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x"))) << command->toStdString();
  }
}

// Leaving the group out keeps g1, whereas passing an empty optional clears it, so the two must
// stay distinct.
TEST(SshCommandTest, HostWithKeepsOrChangesTheGroup) {
  const HostItem original("h", Timestamp(), {.label = "web", .groupId = QString("g1")});
  const Timestamp later = Timestamp::fromMicros(99);
  EXPECT_EQ(hostWith(original, later)->groupId(), QString("g1"));
  EXPECT_EQ(hostWith(original, later)->updatedAt(), later);
  EXPECT_EQ(hostWith(original, later, std::nullopt, std::nullopt, std::optional<QString>())->groupId(), std::nullopt);
  const HostItemPtr moved = hostWith(original, later, QString("h2"), QString("web (copy)"), QString("g2"));
  EXPECT_EQ(moved->id(), "h2");
  EXPECT_EQ(moved->label(), "web (copy)");
  EXPECT_EQ(moved->groupId(), QString("g2"));
}

// The spaces before the mark go with it, but a label that has nothing else is kept whole rather
// than left blank.
TEST(SshCommandTest, KeptConflictCopyDropsTheMark) {
  EXPECT_EQ(keptConflictLabel("web (conflict)"), "web");
  EXPECT_EQ(keptConflictLabel("web   (conflict)"), "web");
  EXPECT_EQ(keptConflictLabel(" (conflict)"), " (conflict)");
}

}  // namespace
}  // namespace quorindal::test
