/*
 * Checks how buildRailModel sorts sessions, hosts, vault groups, previous sessions, kept sessions
 * and editor sessions into the rail's ordered groups, and when listShown() says there is something
 * to show. The tests hand in plain values and compare the returned model, with no window involved.
 * Groups are flattened to one string each, so a single comparison covers the order of the groups
 * and the order inside them.
 */
#include "ui/shell/rail_model.h"

#include "shell_support.h"
#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

GroupItemPtr group(const QString& id, const QString& label) {
  return std::make_shared<const GroupItem>(id, Timestamp(), GroupItem::Fields{.label = label});
}

// A group whose key is nullopt prints as (ungrouped), which keeps it apart from the keyed __direct
// and __local groups.
QStringList layout(const RailModel& model) {
  QStringList lines;
  for (const RailGroup& g : model.groups) {
    QStringList ids;
    for (const TerminalSessionPtr& s : g.sessions) ids << s->id();
    lines << g.key.value_or("(ungrouped)") + ": " + ids.join(",");
  }
  return lines;
}

LiveSessionItemPtr keptRecord(const QString& sessionId) {
  return std::make_shared<const LiveSessionItem>(
      "live-" + sessionId, Timestamp(),
      LiveSessionItem::Fields{.hostId = "web", .sessionId = sessionId, .detachedAt = Timestamp::fromMicros(5)});
}

TEST(RailModelTest, GroupsSessionsLikeTheirHostsInTheRailsOrder) {
  const QList<GroupItemPtr> groups{group("g-ops", "Ops"), group("g-prod", "Prod"), group("g-empty", "Empty")};
  const QList<HostItemPtr> hosts{
      host("web", {.label = "web", .groupId = QString("g-prod")}),
      host("db", {.label = "db", .groupId = QString("g-prod")}),
      host("lone", {.label = "lone"}),
      host("stray", {.label = "stray", .groupId = QString("g-deleted")}),
  };
  const TerminalSessions sessions{
      std::make_shared<FakeLocalTerminal>("l1", true),
      session("s-web", "web"),
      session("s-direct"),
      session("s-lone", "lone"),
      session("s-db", "db"),
      session("s-gone", "removed-host"),
      session("s-stray", "stray"),
  };
  const RailModel model = buildRailModel(sessions, hosts, groups, {}, {});
  // The three sessions without a usable group share one line: lone has no group, removed-host is
  // not among the hosts, and stray names a group that is not in the list. g-ops and g-empty have
  // no session and give no line.
  EXPECT_EQ(layout(model), QStringList({"g-prod: s-web,s-db", "(ungrouped): s-lone,s-gone,s-stray",
                                        "__direct: s-direct", "__local: local-l1"}));
  EXPECT_EQ(model.groups.first().group, groups.at(1));
  EXPECT_TRUE(model.listShown());
}

TEST(RailModelTest, ShowsTheListForSessionsOrSomethingToReopenAndOffersEachSessionOnce) {
  EXPECT_FALSE(buildRailModel({}, {}, {}, {}, {}).listShown());

  // The previous session and the first kept record share the id aaaabbbbcccc, so two kept sessions
  // go in and one comes out.
  RememberedSession previous{.id = "rs-1", .title = "web", .session = QString("aaaabbbbcccc")};
  const QList<KeptSession> kept{{keptRecord("aaaabbbbcccc"), nullptr}, {keptRecord("ddddeeeeffff"), nullptr}};
  const RailModel model = buildRailModel({}, {}, {}, {previous}, kept);
  EXPECT_TRUE(model.listShown());
  ASSERT_EQ(model.kept.size(), 1) << "a kept session that is also a previous one is listed once";
  EXPECT_EQ(model.kept.first().record->sessionId(), "ddddeeeeffff");

  EXPECT_TRUE(buildRailModel({}, {}, {}, {}, {kept.last()}).listShown());
}

TEST(RailModelTest, EditorSessionsJoinTheirTerminalsGroupButAloneDoNotShowTheList) {
  const QList<GroupItemPtr> groups{group("g-prod", "Prod")};
  const QList<HostItemPtr> hosts{host("web", {.label = "web", .groupId = QString("g-prod")})};
  auto files = filesOver(std::make_shared<LocalFileBrowser>());
  // A machine name is given only when there is no terminal, which makes e2 the local editor.
  const auto editor = [&](const QString& id, std::shared_ptr<TerminalSession> terminal) {
    const std::optional<QString> machine = terminal ? std::nullopt : std::optional<QString>("box");
    return std::make_shared<EditorSession>(id, terminal, machine, files, nullptr, "/srv", true);
  };
  const QList<EditorSessionPtr> editors{editor("e1", session("s-web", "web")), editor("e2", nullptr),
                                        editor("e3", session("s-direct"))};
  // The terminal list is empty, so these groups come from the editors alone, and listShown() stays
  // false although three groups exist.
  const RailModel model = buildRailModel({}, hosts, groups, {}, {}, editors);
  QStringList lines;
  for (const RailGroup& g : model.groups) {
    QStringList ids;
    for (const EditorSessionPtr& e : g.editors) ids << e->id();
    lines << g.key.value_or("(ungrouped)") + ": " + ids.join(",");
  }
  EXPECT_EQ(lines, QStringList({"g-prod: e1", "__direct: e3", "__local: e2"}));
  EXPECT_FALSE(model.listShown());
}

}  // namespace
}  // namespace quorindal::test
