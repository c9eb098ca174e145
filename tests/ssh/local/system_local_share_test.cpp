// This computer as the local host publisher shares it: its name, its addresses with the
// Tailscale ones last, short commands with their time limit, and authorized_keys through a
// temporary home.
#include "ssh/local/system_local_share.h"

#include "core/invalid_argument_error.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;

const QString kShareKey =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMxAJT4lKE1VtTDnGdQ2XbGJ0/vNmHqFRIjRnRAtJPnB quorindal-device:d1";

TEST(SystemLocalShareTest, TheHostNameLosesLocalAndIsNeverEmpty) {
  // Only a suffix is cut, so "a.local.lan" stays whole, while ".local" leaves nothing and falls
  // back to the same name as an empty one.
  const std::pair<const char*, const char*> cases[] = {{"deskpc.local", "deskpc"},
                                                       {"deskpc", "deskpc"},
                                                       {"", "this-device"},
                                                       {".local", "this-device"},
                                                       {"a.local.lan", "a.local.lan"}};
  for (const auto& [system, expected] : cases) EXPECT_EQ(SystemLocalShare::hostnameFrom(system), expected) << system;
}

TEST(SystemLocalShareTest, AddressesSkipLoopbackLinkLocalAndIpv6AndPutTailscaleLast) {
  const QList<QList<QHostAddress>> interfaces = {
      {QHostAddress("127.0.0.1"), QHostAddress("10.0.0.5"), QHostAddress("::1")},
      {QHostAddress("100.70.1.2"), QHostAddress("169.254.3.4"), QHostAddress("192.168.1.9"),
       QHostAddress("100.128.0.1"), QHostAddress("fe80::1")},
  };
  EXPECT_EQ(SystemLocalShare::ipv4AddressesOf(interfaces),
            (QStringList{"10.0.0.5", "192.168.1.9", "100.128.0.1", "100.70.1.2"}));
}

TEST(SystemLocalShareTest, ACommandRunsWithoutAShellWithinItsLimit) {
  SystemLocalShare share({}, 500ms);
  // The greeting reaches the script only through the environment argument, and a nonzero exit code
  // comes back as it is.
  const LocalRunResult echoed =
      runTask(share.run("/bin/sh", {"-c", "printf '%s' \"$GREETING\"; exit 3"}, {{"GREETING", "hello there"}}));
  EXPECT_EQ(echoed.exitCode, 3);
  EXPECT_EQ(echoed.standardOutput, "hello there");
  // The sleep outlasts the 500 ms limit. The result is then -1 with empty output: what was printed
  // before the limit is not handed back.
  const LocalRunResult slow = runTask(share.run("/bin/sh", {"-c", "echo early; sleep 5"}, {}));
  EXPECT_EQ(slow.exitCode, -1);
  EXPECT_EQ(slow.standardOutput, "");
  // A program that cannot start gives the same -1 as one that ran out of time, so callers cannot
  // tell them apart by the code.
  EXPECT_EQ(runTask(share.run("/nonexistent/program", {}, {})).exitCode, -1);
  EXPECT_FALSE(runTask(share.installTmux()));
}

TEST(SystemLocalShareTest, AuthorizedKeysAreReadAndChangedInTheHomeItWasGiven) {
  QTemporaryDir home;
  SystemLocalShare share({.home = home.path(), .username = "ana"});
  // A missing file reads as empty text rather than raising an error.
  EXPECT_EQ(runTask(share.readAuthorizedKeys()), "");  // missing
  runTask(share.appendAuthorizedKey(kShareKey));
  EXPECT_EQ(runTask(share.readAuthorizedKeys()), kShareKey + "\n");
  EXPECT_THROW(runTask(share.appendAuthorizedKey(kShareKey + "\nssh-ed25519 AAAA evil")), InvalidArgumentError);
  // The second line of the refused append does not hold this marker, so had it been written it
  // would survive the removal and show in the last read.
  runTask(share.removeAuthorizedLines([](const QString& line) { return line.contains("quorindal-device:d1"); }));
  EXPECT_EQ(runTask(share.readAuthorizedKeys()), "");
}

}  // namespace
}  // namespace quorindal
