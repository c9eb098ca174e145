/*
 * Checks which detached sessions are offered as kept, and which open terminals count as open on
 * this device. Records are built by hand around one fixed instant, so ages near the limit are
 * exact and no clock is involved.
 */
#include "ui/shell/kept_session_list.h"

#include "shell_support.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const Timestamp kNow = Timestamp::fromMicros(1'000'000'000'000'000);

// The id doubles as the title. Without a detach age the record stands for a client still attached,
// last heard of seenSecondsAgo before kNow.
LiveSessionItemPtr record(const QString& id, const QString& hostId, const QString& sessionId,
                          std::optional<qint64> detachedSecondsAgo, qint64 seenSecondsAgo = 3600) {
  LiveSessionItem::Fields fields{
      .hostId = hostId, .sessionId = sessionId, .title = id, .lastSeenAt = kNow.addSecs(-seenSecondsAgo)};
  if (detachedSecondsAgo) fields.detachedAt = kNow.addSecs(-*detachedSecondsAgo);
  return std::make_shared<const LiveSessionItem>(id, Timestamp(), fields);
}

QStringList ids(const QList<KeptSession>& kept) {
  QStringList result;
  for (const KeptSession& k : kept) result << k.record->id();
  return result;
}

TEST(KeptSessionListTest, ListsDetachedSessionsNobodyUsesNewestDetachFirst) {
  const QList<LiveSessionItemPtr> records{
      record("old", "web", "s1", 500),
      record("newer-copy", "web", "s1", 100),  // the latest detach of a session wins
      record("other", "db", "s2", 300),
      record("attached-elsewhere", "web", "s3", 50),
      record("attachment", "web", "s3", std::nullopt, 179),  // heard of 179 s ago
      record("stale-attachment", "db", "s4", 60),
      record("old-heartbeat", "db", "s4", std::nullopt, 181),
      record("open-here", "db", "s5", 10),
      record("live", "db", "s6", std::nullopt, 10),
  };
  const auto hostOf = [](const QString& id) { return id == "web" ? host("web", {.label = "web"}) : nullptr; };
  const QList<KeptSession> kept = keptSessionsOf(records, {"s5"}, kNow, hostOf);
  // The detach ages are 60, 100 and 300 s. s1 appears once, by its detach at 100 s instead of 500.
  // s3 is out because an attachment was heard of 179 s ago, while at 181 s the one of s4 no longer
  // counts. s5 is open here, and s6 was never detached.
  EXPECT_EQ(ids(kept), QStringList({"stale-attachment", "newer-copy", "other"}));
  EXPECT_EQ(kept.at(1).host->id(), "web");
  EXPECT_EQ(kept.at(2).host, nullptr) << "its host left the vault";

  // The filter goes by the host id in the record, so it works even though "db" has no host to look
  // up.
  EXPECT_EQ(ids(keptSessionsOf(records, {"s5"}, kNow, hostOf, QString("db"))),
            QStringList({"stale-attachment", "other"}));
}

TEST(KeptSessionListTest, OnlyPersistentSessionsThatAreNotClosedCountAsOpenHere) {
  auto ssh = session("aaaabbbbcccc", "web");
  auto closed = session("closedclosed", "web");
  closed->setState(LinkState::closed);
  const TerminalSessions open{ssh, closed, std::make_shared<FakeLocalTerminal>("kept", true),
                              std::make_shared<FakeLocalTerminal>("plain", false)};
  // The closed session drops out in spite of its id, and a local terminal counts only when its
  // flag is true.
  EXPECT_EQ(persistentSessionsOpenHere(open), QSet<QString>({"aaaabbbbcccc", "kept"}));
}

}  // namespace
}  // namespace quorindal::test
