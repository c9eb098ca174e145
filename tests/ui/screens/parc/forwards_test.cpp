// The forwards section's rules: the search and grouping by host, the cells, and the editor's
// checks and saves.
#include "l10n/app_localizations.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/screens/parc/forwards/forward_editor_controller.h"
#include "ui/screens/parc/forwards/forwards_model.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks the forwards rules without a window. Grouping, cell texts and port parsing are plain
// functions called with items built in memory, while the editor controller runs against a vault
// through EditorHarness. The editor tests set fields as text, run save() to its end, and compare
// both the editor's current state and the records in the vault. The defaults of forward() make a
// complete local forward, so a test names only what differs, and a dynamic forward passes nullopt
// for both destination values.
PortForwardItemPtr forward(const QString& id, const QString& label, const QString& hostId,
                           PortForwardKind kind = PortForwardKind::local, int bindPort = 5432,
                           std::optional<QString> destAddress = QString("10.0.0.2"),
                           std::optional<int> destPort = 5432) {
  return std::make_shared<const PortForwardItem>(id, Timestamp::epoch(),
                                                 PortForwardItem::Fields{.label = label,
                                                                         .hostId = hostId,
                                                                         .kind = kind,
                                                                         .bindPort = bindPort,
                                                                         .destinationAddress = destAddress,
                                                                         .destinationPort = destPort});
}

HostItemPtr hostItem(const QString& id, const QString& label) {
  // The address is derived from the label: "db" gives "db.example".
  return std::make_shared<const HostItem>(id, Timestamp::epoch(),
                                          HostItem::Fields{.label = label, .address = label + ".example"});
}

// Flattens each group to its title and forward ids, such as "web: f1,f3", so that the order of
// groups and the order inside them are compared together.
QStringList shape(const QList<ForwardGroup>& groups) {
  QStringList out;
  for (const ForwardGroup& g : groups) {
    QStringList ids;
    for (const auto& f : g.forwards) ids << f->id();
    out << g.title + ": " + ids.join(",");
  }
  return out;
}

TEST(ForwardsModel, GroupsFollowTheFirstOccurrenceOfEachHostAndTheSearchReadsFourFields) {
  const QList<HostItemPtr> hosts = {hostItem("h1", "db"), hostItem("h2", "web")};
  // f1 belongs to h2, so "web" leads although h1 is first in the host list. f4 names a host that
  // is not in the list, and its group takes the raw host id as its title.
  const QList<PortForwardItemPtr> all = {
      forward("f1", "Postgres", "h2"), forward("f2", "Redis", "h1", PortForwardKind::local, 6379),
      forward("f3", "Grafana", "h2", PortForwardKind::remote, 3000, "grafana.lan"),
      forward("f4", "Orphan", "gone-host", PortForwardKind::dynamic, 1080, std::nullopt, std::nullopt)};
  struct Case {
    const char* query;
    QStringList shape;
  };
  // An empty query keeps every forward. "redis" finds "Redis", so case is ignored, and a group
  // whose forwards are all filtered out disappears instead of staying empty.
  const Case cases[] = {
      {"", {"web: f1,f3", "db: f2", "gone-host: f4"}},
      {"redis", {"db: f2"}},
      {"web", {"web: f1,f3"}},  // the host's label
      {"6379", {"db: f2"}},     // the bind port
      {"grafana.lan", {"web: f3"}},
      {"nothing-like-it", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(groupForwards(all, hosts, c.query)), c.shape) << c.query;
}

TEST(ForwardsModel, CellsShowKindBindAndDestination) {
  AppLocalizationsEn en;
  AppLocalizationsFr fr;
  EXPECT_EQ(forwardKindCell(en, PortForwardKind::dynamic), "Dynamic");
  EXPECT_EQ(forwardKindCell(fr, PortForwardKind::remote), "Distante");
  // A dynamic forward has no fixed destination, so both values are absent and the cell has to show
  // a protocol name instead of an address and port.
  const auto dynamic = forward("f", "Socks", "h", PortForwardKind::dynamic, 1080, std::nullopt, std::nullopt);
  EXPECT_EQ(forwardBindCell(*dynamic), "127.0.0.1:1080");
  EXPECT_EQ(forwardDestinationCell(*dynamic), "SOCKS5");
  EXPECT_EQ(forwardDestinationCell(*forward("g", "Pg", "h")), "10.0.0.2:5432");
}

TEST(ForwardEditor, PortsAreWholeNumbersFrom1To65535) {
  struct Case {
    const char* text;
    std::optional<int> port;
  };
  // Both ends of the range are tested with their outer neighbours. Spaces around the number are
  // dropped, but a sign or a trailing letter refuses the text. The last value does not fit in a
  // 32-bit int and must be refused, not wrapped into range.
  const Case cases[] = {{"1", 1},
                        {"65535", 65535},
                        {" 8080 ", 8080},
                        {"0", std::nullopt},
                        {"65536", std::nullopt},
                        {"", std::nullopt},
                        {"-1", std::nullopt},
                        {"+22", std::nullopt},
                        {"22a", std::nullopt},
                        {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseForwardPort(c.text), c.port) << c.text;
}

// Joins the controller to a vault through the two callbacks it needs, one for new ids and one for
// saving. Both capture this, so a harness must stay where it was built.
struct EditorHarness {
  explicit EditorHarness(PortForwardItemPtr item = nullptr)
      : editor(std::move(item),
               {.newId = [this] { return vaults.vault->newId(); },
                .save = [this](PortForwardItemPtr item) { return vaults.vault->upsert(std::move(item)); }},
               vaults.clock) {}
  QList<PortForwardItemPtr> stored() const { return vaults.vault->allOf<PortForwardItem>(); }

  // Must stay above editor: members are built in declaration order, and the editor's constructor
  // takes the clock from here.
  VaultHarness vaults;
  ForwardEditorController editor;
};

TEST(ForwardEditor, ANewForwardSavedAtOnceShowsEveryMessage) {
  EditorHarness h;
  // A reference to the controller's state, read before the first save to check the defaults. Both
  // ports start empty and both addresses start at loopback.
  const ForwardEditorState& s = h.editor.current();
  EXPECT_EQ(s.kind, PortForwardKind::local);
  EXPECT_EQ(s.bindAddress, "127.0.0.1");
  EXPECT_EQ(s.destAddress, "127.0.0.1");
  EXPECT_TRUE(s.bindPort.isEmpty() && s.destPort.isEmpty());
  // A refused save returns false and fills in the messages together. The default addresses pass,
  // so only four fields are reported.
  EXPECT_FALSE(runTask(h.editor.save()));
  const QMap<QString, ForwardFieldError> expected = {{"label", ForwardFieldError::required},
                                                     {"host", ForwardFieldError::required},
                                                     {"bindPort", ForwardFieldError::portRange},
                                                     {"destPort", ForwardFieldError::portRange}};
  EXPECT_EQ(h.editor.current().errors, expected);
  // Messages are worked out by save(), not while typing, so this change neither adds nor removes
  // one.
  h.editor.setDestAddress("  ");
  EXPECT_EQ(h.editor.current().errors, expected) << "typing clears nothing";
  // The next save judges the form by its new kind. The destination port error goes away, and the
  // blank destination address set above is not reported either.
  h.editor.setKind(PortForwardKind::dynamic);
  EXPECT_FALSE(runTask(h.editor.save()));
  EXPECT_EQ(h.editor.current().errors, (QMap<QString, ForwardFieldError>{{"label", ForwardFieldError::required},
                                                                         {"host", ForwardFieldError::required},
                                                                         {"bindPort", ForwardFieldError::portRange}}))
      << "a dynamic forward needs no destination";
  // Two refused saves must have left the vault untouched.
  EXPECT_TRUE(h.stored().isEmpty());
}

TEST(ForwardEditor, ADynamicForwardIsStoredWithoutDestinationAndKeepsTheHiddenText) {
  EditorHarness h;
  h.editor.setLabel(" Socks ");
  h.editor.setHostId("h1");
  // Replaces the default loopback address, so the record shows whether an empty text is kept or
  // filled in again.
  h.editor.setBindAddress("");
  h.editor.setBindPort(" 1080 ");
  // Typed while the kind is still local; the later switch to dynamic hides this text without
  // erasing it.
  h.editor.setDestAddress("db.lan");
  h.editor.setKind(PortForwardKind::dynamic);
  EXPECT_FALSE(h.editor.current().showsDestination());
  ASSERT_TRUE(runTask(h.editor.save()));
  ASSERT_EQ(h.stored().size(), 1);
  const PortForwardItemPtr saved = h.stored().front();
  EXPECT_EQ(saved->label(), "Socks");
  EXPECT_EQ(saved->bindAddress(), "") << "an empty bind address is stored as it is";
  EXPECT_EQ(saved->bindPort(), 1080);
  // The hidden text stays out of the record: both destination values are absent, not empty or
  // zero.
  EXPECT_EQ(saved->destinationAddress(), std::nullopt);
  EXPECT_EQ(saved->destinationPort(), std::nullopt);
  // The save has not reset the editor to the record, which holds no destination, so the typed
  // address is still there.
  h.editor.setKind(PortForwardKind::local);
  EXPECT_EQ(h.editor.current().destAddress, "db.lan") << "switching back shows the text again";
}

TEST(ForwardEditor, ANewForwardSavedTwiceIsOneRecord) {
  EditorHarness h;
  h.editor.setLabel("Postgres");
  h.editor.setHostId("h1");
  h.editor.setBindPort("15432");
  h.editor.setDestPort("5432");
  ASSERT_TRUE(runTask(h.editor.save()));
  // Kept to compare after the second save, which has to reuse this id instead of asking for a new
  // one.
  const QString id = h.stored().front()->id();
  EXPECT_FALSE(h.editor.current().isNew());
  // With nothing changed since the save there is nothing to store; the new bind port below is the
  // next change.
  EXPECT_FALSE(h.editor.current().canSave());
  h.editor.setBindPort("25432");
  ASSERT_TRUE(runTask(h.editor.save()));
  // One record with the first id and the second port shows that the save replaced it and did not
  // add another.
  ASSERT_EQ(h.stored().size(), 1);
  EXPECT_EQ(h.stored().front()->id(), id);
  EXPECT_EQ(h.stored().front()->bindPort(), 25432);
  // This test never set the address, so the editor's default is what was stored.
  EXPECT_EQ(h.stored().front()->destinationAddress(), "127.0.0.1");
}

TEST(ForwardEditor, AForwardWhoseHostWasDeletedKeepsItsHostId) {
  // The item goes to the editor without being in the vault, so the save below inserts it under its
  // own id. No host is stored either.
  EditorHarness h(forward("f1", "Pg", "deleted-host"));
  EXPECT_EQ(h.editor.current().hostId, "deleted-host");
  // The editor holds ports as text, so the number 5432 has to come back as "5432".
  EXPECT_EQ(h.editor.current().bindPort, "5432");
  h.editor.setLabel("Pg main");
  // The host check asks for an id, not for a host that exists, so a forward with a deleted host
  // can still be renamed.
  ASSERT_TRUE(runTask(h.editor.save()));
  EXPECT_EQ(h.stored().front()->id(), "f1");
  EXPECT_EQ(h.stored().front()->hostId(), "deleted-host");
}

}  // namespace
}  // namespace quorindal::test
