/*
 * Checks the small value types that describe a link: which reaction a reason code leads to, how
 * enumeration values print, what copyWith carries over, and how a typed session name is cleaned.
 * The calls are plain functions and copies, so the tests need no event loop, vault or connection.
 * Each case compares a finished value, and none depends on another test having run.
 */
#include "ssh/session/link_status.h"
#include "ssh/session/connect_progress.h"
#include "ssh/session/terminal_session.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(ReasonEffect, EveryCodeLeadsToItsState) {
  const struct {
    const char* code;
    ReasonEffect effect;
  } cases[] = {
      {"auth_failed", ReasonEffect::fail},          {"device_key_refused", ReasonEffect::fail},
      {"host_key_changed", ReasonEffect::fail},     {"host_key_rejected", ReasonEffect::fail},
      {"relay_totp_required", ReasonEffect::fail},  {"relay_not_confirmed", ReasonEffect::fail},
      {"relay_presence_error", ReasonEffect::fail}, {"relay_session_expired", ReasonEffect::fail},
      {"local_shell_failed", ReasonEffect::fail},   {"host_removed", ReasonEffect::fail},
      {"shell_exited", ReasonEffect::close},        {"path_switch", ReasonEffect::attemptNow},
      {"suspended", ReasonEffect::attemptNow},      {"vault_locked", ReasonEffect::waitForVault},
      {"unreachable", ReasonEffect::retry},         {"timeout", ReasonEffect::retry},
      {"closed_by_host", ReasonEffect::retry},      {"relay_no_answer", ReasonEffect::retry},
      {"relay_network", ReasonEffect::retry},       {"something_new", ReasonEffect::retry},
  };
  // A code nothing else claims ends in retry, as something_new shows, so a reason added later is
  // retried until it gets an effect of its own. Streaming the code names the failing row.
  for (const auto& c : cases) EXPECT_EQ(reasonEffect(QString::fromLatin1(c.code)), c.effect) << c.code;
}

TEST(LinkValues, PrintAsEnumerationAndValueName) {
  EXPECT_EQ(toString(LinkState::reconnecting), "LinkState.reconnecting");
  EXPECT_EQ(linkStateName(LinkState::connected), "connected");
  EXPECT_EQ(toString(ConnectStage::openingRelay), "ConnectStage.openingRelay");
  EXPECT_EQ(toString(PathProbeState::skipped), "PathProbeState.skipped");
  EXPECT_EQ(activePersistenceName(ActivePersistence::tmux), "tmux");
}

TEST(LinkValues, CopyWithKeepsWhatIsNotGiven) {
  const HostPath office("office", "10.0.0.5", 22);
  const HostPath home("home", "192.168.1.5", 2222);
  LinkStatus status;
  status.forcedPath = office;
  // An absent argument means keep, so nullopt leaves the office path in place and cannot be used
  // to clear it.
  EXPECT_EQ(status.copyWith(std::nullopt).forcedPath, office);
  EXPECT_EQ(status.copyWith(home).forcedPath, home);

  const PathProbe probe{office, PathProbeState::trying, QStringLiteral("timeout"), std::chrono::milliseconds(40), {}};
  // The reason is passed as nullopt and so stays timeout, while state, elapsed and detail are
  // replaced.
  const PathProbe failed = probe.copyWith(PathProbeState::failed, std::nullopt, std::chrono::milliseconds(90),
                                          QStringLiteral("tcp connect"));
  EXPECT_EQ(failed.path, office);
  EXPECT_EQ(failed.state, PathProbeState::failed);
  EXPECT_EQ(failed.reason, "timeout");
  EXPECT_EQ(failed.elapsed, std::chrono::milliseconds(90));
  EXPECT_EQ(failed.detail, "tcp connect");

  const ConnectProgress progress{ConnectStage::probing, {probe}, home};
  const ConnectProgress next = progress.copyWith(ConnectStage::handshake);
  EXPECT_EQ(next.stage, ConnectStage::handshake);
  EXPECT_EQ(next.probes.size(), 1);
  EXPECT_EQ(next.path, home);
}

TEST(TerminalSessionNames, RenameTrimsAndBlankClears) {
  EXPECT_EQ(customSessionName(QStringLiteral(" db ")), "db");
  EXPECT_EQ(customSessionName(QStringLiteral("   ")), std::nullopt);
  EXPECT_EQ(customSessionName(std::nullopt), std::nullopt);
  // The line feed and the escape character each become one space, but the printable rest of an
  // escape sequence stays: [31m remains as text.
  EXPECT_EQ(customSessionName(QString("a\nb") + QChar(0x1b) + "[31m"), "a b [31m");
  // U+0085 and U+2029 become two spaces that are not merged; the tab at the end is trimmed.
  EXPECT_EQ(customSessionName(QString("x") + QChar(0x85) + QChar(0x2029) + "y\t"), "x  y");
  EXPECT_EQ(customSessionName(QString("\r\n") + QChar(0x9b)), std::nullopt) << "controls alone are blanks";
}

}  // namespace
}  // namespace quorindal
