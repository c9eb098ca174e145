/*
 * Checks which access paths a connection spec offers, how a forced path is set and cleared, and
 * which addresses count as local, by comparing returned values without opening a connection.
 */
#include "ssh/manager/session_target.h"
#include "ssh/session/resilient_session.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(SessionSpec, AccessPathsAreThePathsOrElseThePrimaryEndpointAlone) {
  SessionSpec spec;
  spec.endpoint = {"db.example.net", 2222, "ops"};
  EXPECT_EQ(spec.accessPaths(), (QList<HostPath>{HostPath("", "db.example.net", 2222)}));

  spec.paths = {HostPath("office", "203.0.113.7"), HostPath("home", "nas.local", 2200)};
  EXPECT_EQ(spec.accessPaths(), spec.paths);

  // copyWith sets viaPath and leaves the rest, so clearing it below gives back a value equal to
  // spec. An empty argument means keep, not clear, which is why the test clears viaPath by
  // assignment.
  const SessionSpec forced = spec.copyWith(HostPath("home", "nas.local", 2200));
  EXPECT_EQ(forced.viaPath, HostPath("home", "nas.local", 2200));
  EXPECT_EQ(forced.copyWith(std::nullopt).viaPath, forced.viaPath);
  SessionSpec unchanged = forced;
  unchanged.viaPath = std::nullopt;
  EXPECT_EQ(unchanged, spec);
}

TEST(ResilientSessionPaths, LocalNetworkAddressesArePrivateIpv4AndLocalNames) {
  // The 172 rows sit on both sides of the private range: second numbers 16 and 31 are in, 15 and
  // 32 are out.
  const struct {
    const char* address;
    bool local;
  } cases[] = {
      {"192.168.1.4", true},  {"10.0.0.1", true},      {"172.16.0.9", true},
      {"172.31.255.1", true}, {"printer.LOCAL", true}, {"nas.local", true},
      {"172.32.0.1", false},  {"172.15.0.1", false},   {"100.64.0.1", false},
      {"192.169.0.1", false}, {"11.0.0.1", false},     {"nas.localdomain", false},
      {"fe80::1", false},     {"10.0.0", false},       {"10.0.0.1.5", false},
      {"1000.0.0.1", false},  {"example.com", false},  {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResilientSession::isLocalNetworkPath(HostPath("", c.address)), c.local) << c.address;
  }
}

}  // namespace
}  // namespace quorindal
