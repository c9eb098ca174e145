#include "vault/vault_items.h"

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

const Timestamp kNow = *Timestamp::parseIso("2026-09-20T08:15:30Z");

HostItem host(QList<HostPath> paths, QString address = "10.0.0.7", int port = 22) {
  return HostItem("h1", kNow, {.label = "web", .address = address, .port = port, .paths = std::move(paths)});
}

QStringList describe(const QList<HostPath>& paths) {
  QStringList out;
  for (const auto& path : paths) out.append(path.toString());
  return out;
}

}  // namespace

TEST(HostItem, AccessPathsPutThePrimaryEndpointFirst) {
  const HostPath lan("LAN", "10.0.0.7", 22);
  const HostPath b("", "b.example", 22);
  const HostPath c("wan", "c.example", 2222);
  struct Case {
    const char* name;
    QList<HostPath> stored;
    QStringList expected;
  };
  const Case cases[] = {
      {"no stored paths", {}, {"HostPath(10.0.0.7:22)"}},
      {"primary already first",
       {lan, b, b},
       {"HostPath(LAN, 10.0.0.7:22)", "HostPath(b.example:22)", "HostPath(b.example:22)"}},
      {"labelled primary moved to the front", {b, lan}, {"HostPath(LAN, 10.0.0.7:22)", "HostPath(b.example:22)"}},
      {"primary missing", {b, c}, {"HostPath(10.0.0.7:22)", "HostPath(b.example:22)", "HostPath(wan, c.example:2222)"}},
      {"later primaries dropped",
       {b, lan, HostPath("other", "10.0.0.7", 22), c},
       {"HostPath(LAN, 10.0.0.7:22)", "HostPath(b.example:22)", "HostPath(wan, c.example:2222)"}},
      {"same address on another port is another endpoint",
       {HostPath("", "10.0.0.7", 2200)},
       {"HostPath(10.0.0.7:22)", "HostPath(10.0.0.7:2200)"}},
  };
  for (const auto& c : cases) {
    const auto item = host(c.stored);
    EXPECT_EQ(describe(item.accessPaths()), c.expected) << c.name;
    EXPECT_EQ(item.hasMultiplePaths(), c.expected.size() > 1) << c.name;
  }
}

TEST(HostItem, PathByKeyMatchesAddressAndPort) {
  const auto item = host({HostPath("", "b.example", 2222)});
  ASSERT_TRUE(item.pathByKey("10.0.0.7:22"));
  EXPECT_EQ(*item.pathByKey("10.0.0.7:22"), HostPath("", "10.0.0.7", 22));
  EXPECT_EQ(item.pathByKey("b.example:2222")->address(), "b.example");
  EXPECT_FALSE(item.pathByKey("10.0.0.7:2222"));
  EXPECT_FALSE(item.pathByKey("10.0.0.7"));
}

TEST(HostItem, CopyWithChangesOnlyWhatIsGivenAndClearsOnFlags) {
  const HostItem original("h1", kNow,
                          {.label = "web",
                           .address = "10.0.0.7",
                           .groupId = "g1",
                           .identityId = "i1",
                           .password = "pw",
                           .sshKeyId = "k1",
                           .tags = {"prod"},
                           .terminalPaletteId = "nord",
                           .startupSnippetId = "s1"});

  const auto kept = original.copyWith({.label = "web2", .groupId = "g2"});
  EXPECT_EQ(kept->id(), "h1");
  EXPECT_EQ(kept->updatedAt(), kNow);
  EXPECT_EQ(kept->label(), "web2");
  EXPECT_EQ(kept->groupId(), "g2");
  EXPECT_EQ(kept->sshKeyId(), "k1");
  EXPECT_EQ(kept->identityId(), "i1");
  EXPECT_EQ(kept->password(), "pw");
  EXPECT_EQ(kept->tags(), QStringList{"prod"});
  EXPECT_EQ(kept->terminalPaletteId(), "nord");
  EXPECT_EQ(kept->startupSnippetId(), "s1");

  const auto cleared = original.copyWith({.groupId = "g2", .sshKeyId = "k2", .clearGroup = true, .clearSshKey = true});
  EXPECT_FALSE(cleared->groupId());
  EXPECT_FALSE(cleared->sshKeyId());

  const Timestamp later = kNow.addSecs(5);
  const auto moved = original.copyWith({.id = "h2", .updatedAt = later, .lastConnectedAt = later});
  EXPECT_EQ(moved->id(), "h2");
  EXPECT_EQ(moved->updatedAt(), later);
  EXPECT_EQ(moved->lastConnectedAt(), later);
  EXPECT_EQ(original.id(), "h1");  // the original is untouched
}

// The fields most hosts leave unset live apart from the rest: each one set alone must still be
// kept, given back by fields() and carried by a copy.
TEST(HostItem, EachRarelySetFieldIsKeptWhenItIsTheOnlyOne) {
  const Timestamp at = kNow.addSecs(60);
  struct Case {
    const char* name;
    void (*set)(HostItem::Fields&);
    bool (*kept)(const HostItem&);
  };
  const Case cases[] = {
      {"paths", [](HostItem::Fields& f) { f.paths = {HostPath("wan", "w.example", 2200)}; },
       [](const HostItem& h) { return h.paths().size() == 1 && h.paths().first().port() == 2200; }},
      {"group", [](HostItem::Fields& f) { f.groupId = "g1"; }, [](const HostItem& h) { return h.groupId() == "g1"; }},
      {"identity", [](HostItem::Fields& f) { f.identityId = "i1"; },
       [](const HostItem& h) { return h.identityId() == "i1"; }},
      {"password", [](HostItem::Fields& f) { f.password = ""; }, [](const HostItem& h) { return h.password() == ""; }},
      {"key", [](HostItem::Fields& f) { f.sshKeyId = "k1"; }, [](const HostItem& h) { return h.sshKeyId() == "k1"; }},
      {"tags", [](HostItem::Fields& f) { f.tags = {"prod"}; },
       [](const HostItem& h) { return h.tags() == QStringList{"prod"}; }},
      {"palette", [](HostItem::Fields& f) { f.terminalPaletteId = "nord"; },
       [](const HostItem& h) { return h.terminalPaletteId() == "nord"; }},
      {"snippet", [](HostItem::Fields& f) { f.startupSnippetId = "s1"; },
       [](const HostItem& h) { return h.startupSnippetId() == "s1"; }},
      {"last connection", [](HostItem::Fields& f) { f.lastConnectedAt = *Timestamp::parseIso("2026-09-20T08:16:30Z"); },
       [](const HostItem& h) { return h.lastConnectedAt() == Timestamp::parseIso("2026-09-20T08:16:30Z"); }},
  };
  const HostItem bare("h1", kNow, {.label = "web", .address = "10.0.0.7", .username = "root"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.kept(bare));
    HostItem::Fields fields{.label = "web", .address = "10.0.0.7", .username = "root"};
    c.set(fields);
    const HostItem built("h1", kNow, fields);
    EXPECT_TRUE(c.kept(built));
    EXPECT_TRUE(c.kept(HostItem("h1", kNow, built.fields())));
    EXPECT_TRUE(c.kept(*built.copyWith({.label = "web2"})));
    EXPECT_TRUE(c.kept(HostItem(built)));
    EXPECT_EQ(built.username(), "root");
  }
  EXPECT_EQ(bare.copyWith({.lastConnectedAt = at})->lastConnectedAt(), at);
}

TEST(GroupAndSettingsItem, CopyWithKeepsIdAndUnchangedFields) {
  const GroupItem group("g1", kNow, {.label = "Prod", .parentId = "g0", .color = GroupColor::teal, .sortOrder = 3});
  const auto later = kNow.addSecs(1);
  const auto renamed = group.copyWith(later, {.label = "Production"});
  EXPECT_EQ(renamed->id(), "g1");
  EXPECT_EQ(renamed->updatedAt(), later);
  EXPECT_EQ(renamed->label(), "Production");
  EXPECT_EQ(renamed->parentId(), "g0");
  EXPECT_EQ(renamed->color(), GroupColor::teal);
  EXPECT_EQ(renamed->sortOrder(), 3);
  EXPECT_FALSE(group.copyWith(later, {.color = GroupColor::rose, .clearColor = true})->color());
  EXPECT_EQ(group.copyWith(later, {.color = GroupColor::rose})->color(), GroupColor::rose);

  const SettingsItem settings("s", kNow, {.terminalFontSize = 15, .localeCode = "de"});
  const auto quick = settings.copyWith(QuickUnlockMode::automatic);
  EXPECT_EQ(quick->quickUnlockMode(), QuickUnlockMode::automatic);
  EXPECT_EQ(quick->updatedAt(), kNow);
  EXPECT_EQ(quick->terminalFontSize(), 15);
  EXPECT_EQ(quick->localeCode(), "de");
  EXPECT_EQ(settings.copyWith(QuickUnlockMode::off, later)->updatedAt(), later);
}

TEST(HostPath, EqualityHashAndTextForms) {
  const HostPath lan("LAN", "192.168.0.4", 22);
  const HostPath bare("", "192.168.0.4", 22);
  EXPECT_NE(lan, bare);
  EXPECT_TRUE(lan.sameEndpoint(bare));
  EXPECT_FALSE(lan.sameEndpoint(HostPath("LAN", "192.168.0.4", 2222)));
  EXPECT_EQ(lan, HostPath("LAN", "192.168.0.4"));
  EXPECT_EQ(qHash(lan), qHash(HostPath("LAN", "192.168.0.4", 22)));
  EXPECT_EQ(QSet<HostPath>({lan, bare, HostPath("LAN", "192.168.0.4", 22)}).size(), 2);
  EXPECT_EQ(lan.toString(), "HostPath(LAN, 192.168.0.4:22)");
  EXPECT_EQ(HostPath("", "10.0.0.7", 2222).toString(), "HostPath(10.0.0.7:2222)");

  const EditorFavorite favorite("h1", "/srv/app");
  EXPECT_EQ(favorite.key(), "h1:/srv/app");
  EXPECT_EQ(favorite.toString(), "EditorFavorite(h1:/srv/app)");
  EXPECT_EQ(favorite, EditorFavorite("h1", "/srv/app"));
  EXPECT_NE(favorite, EditorFavorite("h2", "/srv/app"));
  EXPECT_EQ(QSet<EditorFavorite>({favorite, EditorFavorite("h1", "/srv/app")}).size(), 1);
}

TEST(HostPath, JsonFormAndLenientReading) {
  EXPECT_EQ(HostPath("LAN", "10.0.0.7", 2222).toJson().dump(), R"({"label":"LAN","address":"10.0.0.7","port":2222})");
  struct Case {
    const char* json;
    const char* expected;  // nullptr: not a path
  };
  const Case cases[] = {
      {R"({"label":"x","address":"a","port":2200})", "HostPath(x, a:2200)"},
      {R"({"address":"a","port":2222.9})", "HostPath(a:2222)"},
      {R"({"address":"a","port":"2222","label":7})", "HostPath(a:22)"},
      {R"({"address":""})", nullptr},
      {R"({"port":22})", nullptr},
      {R"({"address":5})", nullptr},
      {R"(["a",22])", nullptr},
      {"null", nullptr},
  };
  for (const auto& c : cases) {
    const auto path = HostPath::fromJson(Json::parse(c.json));
    if (c.expected) {
      ASSERT_TRUE(path) << c.json;
      EXPECT_EQ(path->toString(), c.expected) << c.json;
    } else {
      EXPECT_FALSE(path) << c.json;
    }
  }
}

TEST(DevicePresenceItem, StaleAfterMoreThan150Seconds) {
  struct Case {
    qint64 secondsAgo;
    bool online;
    bool stale;
    bool reachable;
  };
  const Case cases[] = {
      {150, true, false, true},
      {151, true, true, false},
      {-60, true, false, true},
      {0, false, false, false},
  };
  for (const auto& c : cases) {
    const DevicePresenceItem item("p", kNow, {.online = c.online, .lastSeenAt = kNow.addSecs(-c.secondsAgo)});
    EXPECT_EQ(item.isStale(kNow), c.stale) << c.secondsAgo;
    EXPECT_EQ(item.reachableAt(kNow), c.reachable) << c.secondsAgo;
  }
  const DevicePresenceItem justOver("p", kNow, {.lastSeenAt = kNow.addSecs(-150).addMicros(-1)});
  EXPECT_TRUE(justOver.isStale(kNow));
}

TEST(LiveSessionItem, VisibleKeepsRecentOrDetachedAndOnePerSession) {
  auto live = [](QString id, QString device, QString session, qint64 minutesAgo, bool detached = false) {
    return std::make_shared<const LiveSessionItem>(
        id, kNow,
        LiveSessionItem::Fields{.sessionId = session,
                                .deviceId = device,
                                .lastSeenAt = kNow.addSecs(-minutesAgo * 60),
                                .detachedAt = detached ? std::optional(kNow.addSecs(-2 * 86400)) : std::nullopt});
  };
  const QList<LiveSessionItemPtr> items = {
      live("old-copy", "d1", "aaaaaaaaaaaa", 10),    live("new-copy", "d1", "aaaaaaaaaaaa", 5),
      live("other-device", "d2", "aaaaaaaaaaaa", 7), live("detached", "d1", "bbbbbbbbbbbb", 2 * 24 * 60, true),
      live("gone", "d1", "cccccccccccc", 31),        live("edge", "d3", "dddddddddddd", 30),
      live("future", "d3", "eeeeeeeeeeee", -3),      live("tie-first", "d4", "ffffffffffff", 20),
      live("tie-second", "d4", "ffffffffffff", 20),
  };
  QStringList ids;
  for (const auto& item : LiveSessionItem::visible(items, kNow)) ids.append(item->id());
  EXPECT_EQ(ids, QStringList({"future", "new-copy", "other-device", "tie-first", "edge", "detached"}));
}
