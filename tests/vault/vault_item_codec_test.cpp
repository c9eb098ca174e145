/*
 * Pins the text a vault record is stored as and the rules for reading it back. Records built by
 * make are encoded and compared as compact JSON, so key order and the form of numbers count as
 * well as values; decodeText goes the other way, from text written by hand, often incomplete or of
 * wrong types. The roundTrips table serves three tests: the exact write and read back, the
 * straight reading, and the seeds for random input. The last tests send the same text through
 * decode and decodePlain and compare the outcomes as strings, the full parse being the measure.
 */
#include "vault/vault_item_codec.h"
#include "core/bounded_json.h"
#include "support/random_input.h"
#include "vault/vault_exception.h"
#include "vault/vault_item_copies.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

// The two times cover both written forms: a whole second is stored with three decimals (30.000Z),
// a time with microseconds with six (00.123456Z).
const Timestamp kT = *Timestamp::parseIso("2026-09-20T08:15:30Z");
const Timestamp kT2 = *Timestamp::parseIso("2026-09-21T10:00:00.123456Z");

// T can't be deduced from T::Fields, so a call names the type and its braces fill that type's
// Fields by name. The default id is the one decodeText uses, and the time is kT for every record
// made here.
template <class T>
VaultItemPtr make(typename T::Fields fields, QString id = "id-1") {
  return std::make_shared<const T>(std::move(id), kT, std::move(fields));
}

// The stored map of `item`, as compact JSON text (key order included).
std::string stored(const VaultItemPtr& item) { return VaultItemCodec::encode(*item).dump(); }
// Only the data map, without type and updated_at: for comparing content where the time may differ.
std::string data(const VaultItemPtr& item) { return VaultItemCodec::encodeData(*item).dump(); }

// The id is not part of the stored map, so it is handed to decode beside it. The text must be
// valid JSON: a parse error is no VaultException and would pass through thrown.
VaultItemPtr decodeText(const char* json, const QString& id = "id-1") {
  return VaultItemCodec::decode(id, Json::parse(json));
}

// Runs `action` and returns the VaultException it throws, failing when none is thrown.
template <class F>
VaultException thrown(F action) {
  // Only a VaultException is caught; another exception leaves this function and fails the test
  // with its own message.
  try {
    action();
  } catch (const VaultException& e) {
    return e;
  }
  // ADD_FAILURE records the failure and goes on, where FAIL would return without a value and not
  // compile here. The exception returned next only gives the caller something to read.
  ADD_FAILURE() << "no VaultException";
  return VaultException("none");
}

// One record and the data map it must be written as. The text holds no type and no time: the test
// puts those around it, so each row has to be made with kT.
struct RoundTrip {
  const char* name;
  VaultItemPtr item;
  const char* data;  // the exact data map written
};

// How an unset field is written goes by its key, and the bare rows pin it. A host writes null for
// group_id or password but leaves out paths; a group writes a null parent_id but leaves out color
// and sort_order; default settings write a null locale_code but leave out ui_font_family,
// mono_ligatures, close_keeps_session and editor_favorites. A new field needs a row here for both
// its set and its unset form.
std::vector<RoundTrip> roundTrips() {
  return {
      {"full host",
       make<HostItem>({.label = "web",
                       .address = "10.0.0.7",
                       .port = 2222,
                       .paths = {HostPath("wan", "web.example", 22), HostPath("LAN", "10.0.0.7", 2222)},
                       .groupId = "g1",
                       .identityId = "i1",
                       .username = "root",
                       .password = "pw",
                       .sshKeyId = "k1",
                       .tags = {"prod", "eu"},
                       .persistence = SessionPersistence::screen,
                       .terminalPaletteId = "nord",
                       .startupSnippetId = "s1"}),
       R"({"label":"web","address":"10.0.0.7","port":2222,"paths":[{"label":"LAN","address":"10.0.0.7","port":2222},)"
       R"({"label":"wan","address":"web.example","port":22}],"group_id":"g1","identity_id":"i1","username":"root",)"
       R"("password":"pw","ssh_key_id":"k1","tags":["prod","eu"],"persistence":"screen","terminal_palette_id":"nord",)"
       R"("startup_snippet_id":"s1"})"},
      {"bare host", make<HostItem>({.address = "h"}),
       R"({"label":"","address":"h","port":22,"group_id":null,"identity_id":null,"username":null,"password":null,)"
       R"("ssh_key_id":null,"tags":[],"persistence":"auto","terminal_palette_id":null,"startup_snippet_id":null})"},
      {"group", make<GroupItem>({.label = "Prod", .parentId = "g0", .color = GroupColor::graphite, .sortOrder = 4}),
       R"({"label":"Prod","parent_id":"g0","color":"graphite","sort_order":4})"},
      {"bare group", make<GroupItem>({.label = "Misc"}), R"({"label":"Misc","parent_id":null})"},
      {"identity", make<IdentityItem>({.label = "ops", .username = "ops", .password = "pw", .sshKeyId = "k1"}),
       R"({"label":"ops","username":"ops","password":"pw","ssh_key_id":"k1"})"},
      {"ssh key",
       make<SshKeyItem>({.label = "laptop",
                         .algorithm = SshKeyAlgorithm::ecdsa,
                         .privateKey = "PRIV",
                         .publicKey = "ecdsa-sha2-nistp256 AAAA",
                         .fingerprintSha256 = "SHA256:abc",
                         .passphrase = "pp",
                         .comment = "me@laptop",
                         .createdOnDevice = "Laptop"}),
       R"({"label":"laptop","algorithm":"ecdsa","private_key":"PRIV","passphrase":"pp",)"
       R"("public_key":"ecdsa-sha2-nistp256 AAAA","fingerprint_sha256":"SHA256:abc","created_on_device":"Laptop",)"
       R"("comment":"me@laptop"})"},
      {"snippet", make<SnippetItem>({.label = "df", .script = "df -h\n", .tags = {"disk"}}),
       R"({"label":"df","script":"df -h\n","tags":["disk"]})"},
      {"port forward",
       make<PortForwardItem>({.label = "socks", .hostId = "h1", .kind = PortForwardKind::dynamic, .bindPort = 1080}),
       R"({"label":"socks","host_id":"h1","kind":"dynamic","bind_address":"127.0.0.1","bind_port":1080,)"
       R"("destination_address":null,"destination_port":null})"},
      {"remote forward",
       make<PortForwardItem>({.label = "db",
                              .hostId = "h1",
                              .kind = PortForwardKind::remote,
                              .bindAddress = "0.0.0.0",
                              .bindPort = 15432,
                              .destinationAddress = "localhost",
                              .destinationPort = 5432}),
       R"({"label":"db","host_id":"h1","kind":"remote","bind_address":"0.0.0.0","bind_port":15432,)"
       R"("destination_address":"localhost","destination_port":5432})"},
      {"known host",
       make<KnownHostItem>({.address = "10.0.0.7",
                            .port = 2222,
                            .keyType = "ssh-ed25519",
                            .fingerprintSha256 = "SHA256:xyz",
                            .firstSeenAt = kT2}),
       R"({"address":"10.0.0.7","port":2222,"key_type":"ssh-ed25519","fingerprint_sha256":"SHA256:xyz",)"
       R"("first_seen_at":"2026-09-21T10:00:00.123456Z"})"},
      {"default settings", make<SettingsItem>({}),
       R"({"app_theme_id":"system","terminal_palette_id":"quorindal","terminal_font_family":"JetBrains Mono",)"
       R"("terminal_font_size":13.0,"auto_lock_minutes":0,"quick_unlock_enabled":false,"quick_unlock_mode":"off",)"
       R"("locale_code":null,"links_ephemeral_key_allowed":true,"links_agent_confirm":false})"},
      {"changed settings",
       make<SettingsItem>({.appThemeId = "dracula",
                           .terminalPaletteId = "nord",
                           .terminalFontFamily = "Fira Code",
                           .terminalFontSize = 14.5,
                           .uiFontFamily = "Inter",
                           .monoLigatures = false,
                           .autoLockMinutes = 15,
                           .quickUnlockMode = QuickUnlockMode::automatic,
                           .localeCode = "de",
                           .linksEphemeralKeyAllowed = false,
                           .linksAgentConfirm = true,
                           .closeKeepsSession = false,
                           .editorFavorites = {EditorFavorite("h1", "/srv"), EditorFavorite("h2", "/etc")}}),
       R"({"app_theme_id":"dracula","terminal_palette_id":"nord","terminal_font_family":"Fira Code",)"
       R"("terminal_font_size":14.5,"auto_lock_minutes":15,"quick_unlock_enabled":true,"quick_unlock_mode":"automatic",)"
       R"("locale_code":"de","links_ephemeral_key_allowed":false,"links_agent_confirm":true,"close_keeps_session":false,)"
       R"("ui_font_family":"Inter","mono_ligatures":false,)"
       R"("editor_favorites":[{"host_id":"h1","path":"/srv"},{"host_id":"h2","path":"/etc"}]})"},
      {"live session",
       make<LiveSessionItem>({.hostId = "h1",
                              .sessionId = "abcdefgh2345",
                              .persistence = SessionPersistence::screen,
                              .deviceId = "d1",
                              .deviceName = "Mac",
                              .title = "web",
                              .startedAt = kT,
                              .lastSeenAt = kT2,
                              .links = {"alpha"},
                              .address = "10.0.0.7:22",
                              .detachedAt = kT2}),
       R"({"host_id":"h1","session_id":"abcdefgh2345","persistence":"screen","device_id":"d1","device_name":"Mac",)"
       R"("title":"web","started_at":"2026-09-20T08:15:30.000Z","last_seen_at":"2026-09-21T10:00:00.123456Z",)"
       R"("links":["alpha"],"address":"10.0.0.7:22","detached_at":"2026-09-21T10:00:00.123456Z"})"},
      {"bare live session", make<LiveSessionItem>({.sessionId = "zzzzzzzzzzzz", .startedAt = kT, .lastSeenAt = kT}),
       R"({"host_id":"","session_id":"zzzzzzzzzzzz","persistence":"tmux","device_id":"","device_name":"","title":"",)"
       R"("started_at":"2026-09-20T08:15:30.000Z","last_seen_at":"2026-09-20T08:15:30.000Z"})"},
      {"device presence",
       make<DevicePresenceItem>(
           {.hostId = "h1", .deviceId = "d1", .deviceName = "Mac", .online = false, .lastSeenAt = kT2}),
       R"({"host_id":"h1","device_id":"d1","device_name":"Mac","online":false,)"
       R"("last_seen_at":"2026-09-21T10:00:00.123456Z"})"},
      {"github account", make<GithubAccountItem>({.login = "octo", .token = "ghp_x", .avatarUrl = "https://a/b.png"}),
       R"({"login":"octo","token":"ghp_x","name":null,"avatar_url":"https://a/b.png"})"},
      {"device key",
       make<DeviceKeyItem>(
           {.deviceId = "d1", .deviceName = "Mac", .publicKey = "ssh-ed25519 AAAA", .fingerprintSha256 = "SHA256:k"}),
       R"({"device_id":"d1","device_name":"Mac","public_key":"ssh-ed25519 AAAA","fingerprint_sha256":"SHA256:k"})"},
      {"ai credential", make<AiCredentialItem>({.provider = "anthropic", .apiKey = "sk-1"}),
       R"({"provider":"anthropic","api_key":"sk-1","label":""})"},
      {"db connection",
       make<DbConnectionItem>({.label = "pg",
                               .engine = DbEngine::postgres,
                               .host = "db",
                               .port = 6432,
                               .username = "app",
                               .password = "pw",
                               .database = "main",
                               .viaHostId = "h1",
                               .tls = true,
                               .tags = {"prod"}}),
       R"({"label":"pg","engine":"postgres","host":"db","port":6432,"username":"app","password":"pw",)"
       R"("database":"main","via_host_id":"h1","tls":true,"tags":["prod"]})"},
  };
}

}  // namespace

TEST(VaultItemCodec, EveryRecordWritesItsExactMapAndReadsItBack) {
  for (const auto& c : roundTrips()) {
    const Json map = VaultItemCodec::encode(*c.item);
    // The whole text is put together by hand, so the order type, data, updated_at is checked too;
    // comparing two Json values would not show how the text is spelled.
    const std::string expected = std::string(R"({"type":")") + VaultItemCodec::typeName(c.item->type()).toStdString() +
                                 R"(","data":)" + c.data + R"(,"updated_at":"2026-09-20T08:15:30.000Z"})";
    EXPECT_EQ(map.dump(), expected) << c.name;

    const auto back = VaultItemCodec::decode("id-1", map);
    // Fatal, since the lines below read through the pointer.
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->type(), c.item->type()) << c.name;
    EXPECT_EQ(back->id(), "id-1") << c.name;
    EXPECT_EQ(back->updatedAt(), kT) << c.name;
    // Writing the record again compares every stored field at once: one that decode dropped or
    // changed would show as different text.
    EXPECT_EQ(stored(back), map.dump()) << c.name;
  }
}

TEST(VaultItemCodec, ReadBackRecordsHoldTheirFieldsAndTypeNamesAreFixed) {
  const auto host = itemAs<HostItem>(
      decodeText(R"({"type":"host","data":{"label":"web","address":"a","port":22,"username":"root","tags":["x",3,"y"],)"
                 R"("persistence":"none","last_connected_at":"2026-09-20T08:15:30Z"}})"));
  ASSERT_TRUE(host);
  EXPECT_EQ(host->username(), "root");
  EXPECT_FALSE(host->password());
  // The 3 between the two tags is no text and is left out; the tags around it stay in their order.
  EXPECT_EQ(host->tags(), QStringList({"x", "y"}));
  EXPECT_EQ(host->persistence(), SessionPersistence::none);
  EXPECT_EQ(host->lastConnectedAt(), kT);  // read from older data, never written again
  // The search is over the written text, so the key would be found at any depth.
  EXPECT_EQ(data(host).find("last_connected_at"), std::string::npos);

  const auto settings = itemAs<SettingsItem>(decodeText(R"({"type":"settings","data":{"terminal_font_size":15}})"));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->terminalFontSize(), 15.0);
  // The size is read from a whole number but held as a double, so it is written as 15.0, not as
  // the 15 that was read.
  EXPECT_NE(data(settings).find(R"("terminal_font_size":15.0)"), std::string::npos);

  EXPECT_EQ(VaultItemCodec::typeName(VaultItemType::sshKey), "ssh_key");
  EXPECT_EQ(VaultItemCodec::typeFromName("db_connection"), VaultItemType::dbConnection);
  // Names are matched exactly as stored: neither the enumerator's spelling nor another case is
  // taken.
  EXPECT_FALSE(VaultItemCodec::typeFromName("sshKey"));
  EXPECT_FALSE(VaultItemCodec::typeFromName("Host"));
}

TEST(VaultItemCodec, MissingValuesTakeTheirDefaults) {
  // Neither data nor updated_at is there: the fields take their defaults and the time becomes the
  // epoch, not the present.
  const auto snippet = itemAs<SnippetItem>(decodeText(R"({"type":"snippet"})"));
  ASSERT_TRUE(snippet);
  EXPECT_EQ(snippet->label(), "");
  EXPECT_EQ(snippet->script(), "");
  EXPECT_TRUE(snippet->tags().isEmpty());
  EXPECT_EQ(snippet->updatedAt(), Timestamp::epoch());

  // Every type read from an empty data map writes the same map as a record built with its defaults.
  struct Case {
    const char* type;
    VaultItemPtr defaults;
  };
  // The records are built at the epoch because the maps read below have no updated_at and get that
  // time; with another time the stored texts would differ in updated_at alone.
  const Timestamp epoch = Timestamp::epoch();
  const Case cases[] = {
      {"host", std::make_shared<const HostItem>("id-1", epoch)},
      {"group", std::make_shared<const GroupItem>("id-1", epoch)},
      {"port_forward", std::make_shared<const PortForwardItem>("id-1", epoch)},
      {"known_host", std::make_shared<const KnownHostItem>("id-1", epoch)},
      {"settings", std::make_shared<const SettingsItem>("id-1", epoch)},
      {"device_presence", std::make_shared<const DevicePresenceItem>("id-1", epoch)},
      {"db_connection", std::make_shared<const DbConnectionItem>("id-1", epoch)},
  };
  for (const auto& c : cases) {
    // A null data counts as an empty map. Data of another kind, such as a list, is refused (see
    // UnreadableKindsFail).
    const auto item = VaultItemCodec::decode("id-1", Json{{"type", c.type}, {"data", nullptr}});
    EXPECT_EQ(stored(item), stored(c.defaults)) << c.type;
  }

  // Times that are missing fall back to the record's own time.
  const auto presence =
      itemAs<DevicePresenceItem>(decodeText(R"({"type":"device_presence","updated_at":"2026-09-20T08:15:30Z"})"));
  // The map has no last_seen_at, so the record's updated_at stands in for it.
  EXPECT_EQ(presence->lastSeenAt(), kT);
  EXPECT_TRUE(presence->online());
  const auto known = itemAs<KnownHostItem>(
      decodeText(R"({"type":"known_host","data":{"first_seen_at":"soon"},"updated_at":"2026-09-20T08:15:30Z"})"));
  // "soon" is no time, and an unreadable time is treated like a missing one.
  EXPECT_EQ(known->firstSeenAt(), kT);
}

TEST(VaultItemCodec, NumbersEnumerationsAndFlagsAreReadLeniently) {
  struct Case {
    const char* json;
    int port;
  };
  // Fractions are cut towards zero: 2222.9 gives 2222 and -2.5 gives -2, where rounding down would
  // give -3. 1e300 is held at the largest int, as a plain cast of a value out of range is
  // undefined in C++. Text is never read as a number, so "2222" gives the default 22. A database's
  // default port follows its engine: 5432 for postgres, 3306 for mariadb and for an engine that
  // isn't known.
  const Case ports[] = {
      {R"({"type":"host","data":{"port":2222.9}})", 2222},
      {R"({"type":"host","data":{"port":"2222"}})", 22},
      {R"({"type":"host","data":{"port":-2.5}})", -2},
      {R"({"type":"host","data":{"port":1e300}})", std::numeric_limits<int>::max()},
      {R"({"type":"db_connection","data":{"engine":"postgres"}})", 5432},
      {R"({"type":"db_connection","data":{"engine":"mariadb"}})", 3306},
      {R"({"type":"db_connection","data":{"engine":"oracle"}})", 3306},
      {R"({"type":"db_connection","data":{"engine":"postgres","port":"x"}})", 5432},
  };
  for (const auto& c : ports) {
    const auto item = decodeText(c.json);
    const int port =
        item->type() == VaultItemType::host ? itemAs<HostItem>(item)->port() : itemAs<DbConnectionItem>(item)->port();
    EXPECT_EQ(port, c.port) << c.json;
  }

  // Enumeration names are matched with their case, so "TMUX" is unknown and the host falls back to
  // auto_. The same key in a live session falls back to tmux: the default belongs to the record
  // type, not to the enumeration.
  EXPECT_EQ(itemAs<HostItem>(decodeText(R"({"type":"host","data":{"persistence":"TMUX"}})"))->persistence(),
            SessionPersistence::auto_);
  EXPECT_EQ(itemAs<LiveSessionItem>(
                decodeText(R"({"type":"live_session","data":{"session_id":"aaaaaaaaaaaa","persistence":1}})"))
                ->persistence(),
            SessionPersistence::tmux);
  // A colour has no default to fall back on, so an unknown one is read as none; an unknown key
  // algorithm below becomes ed25519.
  EXPECT_FALSE(itemAs<GroupItem>(decodeText(R"({"type":"group","data":{"color":"pink"}})"))->color());
  EXPECT_EQ(itemAs<SshKeyItem>(decodeText(R"({"type":"ssh_key","data":{"algorithm":"dsa"}})"))->algorithm(),
            SshKeyAlgorithm::ed25519);
  const auto forward = itemAs<PortForwardItem>(
      decodeText(R"({"type":"port_forward","data":{"kind":"remote","bind_address":7,"destination_port":80.5}})"));
  EXPECT_EQ(forward->kind(), PortForwardKind::remote);
  // 7 is no text, so the address takes its default, the loopback one, instead of becoming "7".
  EXPECT_EQ(forward->bindAddress(), "127.0.0.1");
  EXPECT_EQ(forward->destinationPort(), 80);

  // Flags: only an exact boolean moves a flag off its default.
  const auto settings = itemAs<SettingsItem>(decodeText(
      R"({"type":"settings","data":{"mono_ligatures":0,"links_agent_confirm":"true","close_keeps_session":false}})"));
  // 0 is not taken for false, nor "true" for true in the next line: both flags keep their
  // defaults. Only close_keeps_session holds a real boolean and moves.
  EXPECT_TRUE(settings->monoLigatures());
  EXPECT_FALSE(settings->linksAgentConfirm());
  EXPECT_FALSE(settings->closeKeepsSession());
  EXPECT_FALSE(itemAs<DbConnectionItem>(decodeText(R"({"type":"db_connection","data":{"tls":1}})"))->tls());
}

TEST(VaultItemCodec, UnreadableKindsFail) {
  // The type is the one value without a default. Missing, null, a number, another spelling, or a
  // record that is no map at all give the same code and message.
  const char* unknown[] = {R"({"data":{}})",   R"({"type":"Host"})", R"({"type":"sshKey"})",
                           R"({"type":null})", R"({"type":3})",      "[]"};
  for (const char* json : unknown) {
    const auto e = thrown([&] { decodeText(json); });
    EXPECT_EQ(e.code(), "corrupted") << json;
    EXPECT_EQ(e.message(), "unknown item type") << json;
  }
  // Here leniency ends: data that is there but no map fails, while missing or null data reads as
  // empty.
  EXPECT_THROW(decodeText(R"({"type":"host","data":[1]})"), VaultException);
  // Text for the font size fails the record, unlike text for a port, which gives the default.
  EXPECT_THROW(decodeText(R"({"type":"settings","data":{"terminal_font_size":"13"}})"), VaultException);

  // Says it is a host but is no HostItem. Encoding must notice the real class and fail, not trust
  // type() and read fields the object doesn't have.
  class StrangeItem : public VaultItem {
   public:
    StrangeItem() : VaultItem("x", Timestamp()) {}
    VaultItemType type() const override { return VaultItemType::host; }
  };
  const auto e = thrown([] { VaultItemCodec::encodeData(StrangeItem()); });
  EXPECT_EQ(e.code(), "corrupted");
  EXPECT_TRUE(e.message().startsWith("unknown item class ")) << e.message().toStdString();
  // Only the start and the end of the message are pinned; what may stand between them, around the
  // class name, is left open.
  EXPECT_TRUE(e.message().endsWith("StrangeItem")) << e.message().toStdString();
}

TEST(VaultItemCodec, LiveSessionIdsMustBeTwelveBase32Characters) {
  struct Case {
    const char* sessionId;
    bool valid;
  };
  // The letters a to z and the digits 2 to 7 are allowed, twelve in all. The refused rows are
  // upper case, 11 and 13 characters, the digits 1 and 8 just outside the range, and the empty
  // text.
  const Case cases[] = {
      {"abcdefghijkl", true},   {"a2b3c4d5e6f7", true},  {"ABCDEFGHIJKL", false}, {"abcdefghijk", false},
      {"abcdefghijklm", false}, {"abcdefghijk1", false}, {"abcdefghijk8", false}, {"", false},
  };
  for (const auto& c : cases) {
    // The double braces around session_id matter: a list of pairs becomes an object, while a
    // single pair of braces would make an array of two strings, and data would be no map.
    const Json map = {{"type", "live_session"}, {"data", {{"session_id", c.sessionId}}}};
    if (c.valid) {
      EXPECT_EQ(itemAs<LiveSessionItem>(VaultItemCodec::decode("l", map))->sessionId(), c.sessionId);
    } else {
      const auto e = thrown([&] { VaultItemCodec::decode("l", map); });
      EXPECT_EQ(e.message(), "invalid session id") << c.sessionId;
    }
  }
  // Twelve digits long, but a number and not text, so it isn't turned into an id.
  EXPECT_THROW(decodeText(R"({"type":"live_session","data":{"session_id":123456789012}})"), VaultException);
}

// The primary path is the one with the host's own address and port. Two paths are duplicates when
// address and port agree, whatever their labels, and the first one stays.
TEST(VaultItemCodec, HostPathsAreReadDeduplicatedWithThePrimaryFirst) {
  struct Case {
    const char* name;
    const char* data;
    QStringList expected;
  };
  // In the first case b:22 comes first, then a:22 labelled x, then b:22 again, an entry with no
  // address and a bare text. The last three are dropped and a:22, the primary, moves to the front
  // with its label. In the second case a:22 is in no entry and is added unlabelled, and b without
  // a port gets 22. With no host address there is no primary to add, and paths that are no list
  // give no paths, not even the primary.
  const Case cases[] = {
      {"primary moved first, later duplicate dropped, entry without address dropped",
       R"({"address":"a","port":22,"paths":[{"address":"b","port":22},{"address":"a","port":22,"label":"x"},)"
       R"({"address":"b","port":22,"label":"dup"},{"port":22},"junk"]})",
       {"HostPath(x, a:22)", "HostPath(b:22)"}},
      {"primary missing is added",
       R"({"address":"a","port":22,"paths":[{"address":"b"},{"address":"c","port":2200}]})",
       {"HostPath(a:22)", "HostPath(b:22)", "HostPath(c:2200)"}},
      {"empty address keeps the list",
       R"({"paths":[{"address":"b"},{"address":"c"}]})",
       {"HostPath(b:22)", "HostPath(c:22)"}},
      {"not a list", R"({"address":"a","paths":{"address":"b"}})", {}},
  };
  for (const auto& c : cases) {
    const auto host = itemAs<HostItem>(VaultItemCodec::decodeData(VaultItemType::host, "h", kT, Json::parse(c.data)));
    QStringList paths;
    // The text form leaves out an empty label: a path x at a:22 reads HostPath(x, a:22), one
    // without a label HostPath(a:22).
    for (const auto& path : host->paths()) paths.append(path.toString());
    EXPECT_EQ(paths, c.expected) << c.name;
  }
}

// The key is left out when the list tells nothing beyond the host's address and port: when it is
// empty or holds just the primary without a label. A label or a second endpoint makes it worth
// writing, and then the primary stands first even if the record's list lacks it.
TEST(VaultItemCodec, HostPathsAreWrittenOnlyWhenTheySayMore) {
  struct Case {
    const char* name;
    QList<HostPath> paths;
    const char* written;  // nullptr: no "paths" key
  };
  const Case cases[] = {
      {"none", {}, nullptr},
      {"only the primary", {HostPath("", "a", 22)}, nullptr},
      {"labelled primary", {HostPath("LAN", "a", 22)}, R"([{"label":"LAN","address":"a","port":22}])"},
      {"one other endpoint",
       {HostPath("", "b", 22)},
       R"([{"label":"","address":"a","port":22},{"label":"","address":"b","port":22}])"},
      {"two, primary written first",
       {HostPath("", "b", 22), HostPath("", "a", 22)},
       R"([{"label":"","address":"a","port":22},{"label":"","address":"b","port":22}])"},
  };
  for (const auto& c : cases) {
    // Port 22 isn't set here but comes from the host's default, which is why HostPath("", "a", 22)
    // is the primary.
    const Json d = VaultItemCodec::encodeData(*make<HostItem>({.address = "a", .paths = c.paths}));
    if (c.written) {
      ASSERT_TRUE(d.contains("paths")) << c.name;
      EXPECT_EQ(d["paths"].dump(), c.written) << c.name;
    } else {
      EXPECT_FALSE(d.contains("paths")) << c.name;
    }
  }
}

TEST(VaultItemCodec, SettingsReadFavouritesAndQuickUnlockLeniently) {
  // Of six entries two stay: the empty path, the repeated h1 and /srv, the entry without a host
  // and the bare text are dropped, and the order of the rest is kept.
  const auto favorites = itemAs<SettingsItem>(decodeText(
      R"({"type":"settings","data":{"editor_favorites":[{"host_id":"h1","path":"/srv"},{"host_id":"h1","path":""},)"
      R"({"host_id":"h1","path":"/srv"},{"path":"/etc"},"h2:/etc",{"host_id":"h2","path":"/etc"}]}})"));
  EXPECT_EQ(favorites->editorFavorites(),
            QList<EditorFavorite>({EditorFavorite("h1", "/srv"), EditorFavorite("h2", "/etc")}));

  struct Case {
    const char* data;
    QuickUnlockMode mode;
  };
  // A mode that is known decides alone, even against the flag: automatic with false stays
  // automatic, off with true stays off. The flag counts only when the mode is missing or unknown,
  // as "face" is, and then true means authenticator. "yes" is no boolean and leaves quick unlock
  // off.
  const Case cases[] = {
      {R"({"quick_unlock_enabled":true})", QuickUnlockMode::authenticator},
      {R"({"quick_unlock_mode":"face"})", QuickUnlockMode::off},
      {R"({"quick_unlock_mode":"face","quick_unlock_enabled":true})", QuickUnlockMode::authenticator},
      {R"({"quick_unlock_mode":"automatic","quick_unlock_enabled":false})", QuickUnlockMode::automatic},
      {R"({"quick_unlock_mode":"off","quick_unlock_enabled":true})", QuickUnlockMode::off},
      {R"({"quick_unlock_enabled":"yes"})", QuickUnlockMode::off},
  };
  for (const auto& c : cases) {
    const auto settings =
        itemAs<SettingsItem>(VaultItemCodec::decodeData(VaultItemType::settings, "s", kT, Json::parse(c.data)));
    EXPECT_EQ(settings->quickUnlockMode(), c.mode) << c.data;
  }
}

TEST(VaultItemCodec, UpdatedAtOfReadsTheStoredTime) {
  EXPECT_EQ(VaultItemCodec::updatedAtOf(Json::parse(R"({"updated_at":"2026-09-21T10:00:00.123456Z"})")), kT2);
  // Noon at two hours ahead of UTC is 10:00 UTC, the same instant as above; times are compared as
  // instants, not as text.
  EXPECT_EQ(VaultItemCodec::updatedAtOf(Json::parse(R"({"updated_at":"2026-09-21T12:00:00.123456+02:00"})")), kT2);
  // Text that is no time, a number and a missing key give the epoch and no exception, so such a
  // record counts as older than one with a time after 1970.
  EXPECT_EQ(VaultItemCodec::updatedAtOf(Json::parse(R"({"updated_at":"later"})")), Timestamp::epoch());
  EXPECT_EQ(VaultItemCodec::updatedAtOf(Json::parse(R"({"updated_at":12})")), Timestamp::epoch());
  EXPECT_EQ(VaultItemCodec::updatedAtOf(Json::parse("{}")), Timestamp::epoch());
}

TEST(VaultItemCodec, StructuralEqualityComparesContentOnly) {
  // The map each case is compared with. It has no paths and no username, so the cases can add them
  // as null or as an unlabelled primary and still be equal.
  const char* base = R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x"]},)"
                     R"("updated_at":"2026-09-20T08:15:30.000Z"})";
  struct Case {
    const char* name;
    const char* other;
    bool equal;
  };
  // What doesn't count: updated_at, last_connected_at, key order, null against a missing key, 22.0
  // against 22, and a paths list that holds just the unlabelled primary. What counts: the type, a
  // label on the primary path, a password that differs or is missing, one more tag, and "22" as
  // text against 22 as a number.
  const Case cases[] = {
      {"other time and device-local field",
       R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x"],)"
       R"("last_connected_at":"2026-01-01T00:00:00Z"},"updated_at":"2027-01-01T00:00:00.000Z"})",
       true},
      {"other key order and null for absent",
       R"({"updated_at":"x","data":{"tags":["x"],"port":22.0,"address":"a","label":"web","password":"pw",)"
       R"("username":null},"type":"host"})",
       true},
      {"only the primary path, unlabelled",
       R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x"],)"
       R"("paths":[{"label":"","address":"a","port":22}]}})",
       true},
      {"a labelled primary path",
       R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x"],)"
       R"("paths":[{"label":"LAN","address":"a","port":22}]}})",
       false},
      {"other password",
       R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw2","tags":["x"]}})", false},
      {"password missing", R"({"type":"host","data":{"label":"web","address":"a","port":22,"tags":["x"]}})", false},
      {"other tag order",
       R"({"type":"host","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x","y"]}})", false},
      {"other type",
       R"({"type":"snippet","data":{"label":"web","address":"a","port":22,"password":"pw","tags":["x"]}})", false},
      {"text for number",
       R"({"type":"host","data":{"label":"web","address":"a","port":"22","password":"pw","tags":["x"]}})", false},
  };
  const Json a = Json::parse(base);
  for (const auto& c : cases) {
    const Json b = Json::parse(c.other);
    // Both directions are checked because a key may be in one map only. A comparison that walked
    // just the first map's keys would miss a password the second one has in addition.
    EXPECT_EQ(VaultItemCodec::structurallyEqual(a, b), c.equal) << c.name;
    EXPECT_EQ(VaultItemCodec::structurallyEqual(b, a), c.equal) << c.name;
  }

  const auto twoPaths = [](QList<HostPath> paths) {
    return HostItem("h", kT, {.address = "a", .paths = std::move(paths)});
  };
  const Json ab =
      VaultItemCodec::encode(twoPaths({HostPath("", "a", 22), HostPath("", "b", 22), HostPath("", "c", 22)}));
  const Json ac =
      VaultItemCodec::encode(twoPaths({HostPath("", "a", 22), HostPath("", "c", 22), HostPath("", "b", 22)}));
  // Both lists hold the same three endpoints with a first; only b and c are swapped. The order
  // after the primary is content too, so the maps differ.
  EXPECT_FALSE(VaultItemCodec::structurallyEqual(ab, ac));
  // A missing data map and one that holds only nulls are the same content.
  EXPECT_TRUE(VaultItemCodec::structurallyEqual(Json::parse(R"({"type":"group"})"),
                                                Json::parse(R"({"type":"group","data":{"color":null}})")));
}

TEST(VaultItemCodec, LabelsAndConflictCopies) {
  struct Case {
    VaultItemPtr item;
    std::optional<QString> label;
  };
  // A credential gives its own label if it has one and its provider if that is empty. Types with
  // nothing to name them by give no label at all, which is not the same as an empty one.
  const Case cases[] = {
      {make<HostItem>({.label = "web"}), "web"},
      {make<DbConnectionItem>({.label = "pg"}), "pg"},
      {make<AiCredentialItem>({.provider = "openai", .label = "work"}), "work"},
      {make<AiCredentialItem>({.provider = "openai"}), "openai"},
      {make<GithubAccountItem>({.login = "octo"}), "octo"},
      {make<LiveSessionItem>({.title = "shell"}), "shell"},
      {make<SettingsItem>({}), std::nullopt},
      {make<KnownHostItem>({}), std::nullopt},
      {make<DevicePresenceItem>({}), std::nullopt},
      {make<DeviceKeyItem>({}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VaultItemCodec::labelOf(*c.item), c.label) << VaultItemCodec::typeName(c.item->type()).toStdString();
  }

  struct Conflict {
    const char* label;
    bool copy;
  };
  // The mark is the ending " (conflict)" with its space and in lower case. The bare " (conflict)"
  // of a record with an empty label counts; "(conflict)" without the space does not, nor does a
  // mark followed by more text.
  const Conflict conflicts[] = {
      {"web (conflict)", true}, {" (conflict)", true},     {"web (conflict) 2", false},
      {"(conflict)", false},    {"web (Conflict)", false},
  };
  for (const auto& c : conflicts) {
    EXPECT_EQ(VaultItemCodec::isConflictCopy(HostItem("h", kT, {.label = c.label})), c.copy) << c.label;
  }
}

TEST(VaultItemCopies, CopiesCarryWhatTheCodecCarries) {
  const auto account = make<GithubAccountItem>({.login = "octo", .token = "t"});
  const auto accountCopy = VaultItemCopies::withIdAndLabel(*account, "id-2", QString("octo (conflict)"));
  EXPECT_EQ(accountCopy->id(), "id-2");
  EXPECT_EQ(accountCopy->updatedAt(), kT);
  // The login stays "octo" although a label was passed: the account has no label field, so the
  // copy differs from the original in its id alone.
  EXPECT_EQ(data(accountCopy), data(account));

  // The paths are out of the codec's order and hold a duplicate, and lastConnectedAt is set, so
  // the copies below show whether they went through the codec or took the fields as they were.
  const auto host = std::make_shared<const HostItem>(
      "h1", kT,
      HostItem::Fields{.label = "web",
                       .address = "a",
                       .paths = {HostPath("", "b", 22), HostPath("", "b", 22), HostPath("x", "a", 22)},
                       .lastConnectedAt = kT2});
  const auto hostCopy = itemAs<HostItem>(VaultItemCopies::withIdAndLabel(*host, "h2", QString("web (conflict)")));
  EXPECT_EQ(hostCopy->id(), "h2");
  EXPECT_EQ(hostCopy->label(), "web (conflict)");
  EXPECT_EQ(hostCopy->updatedAt(), kT);
  // Without a label argument the copy keeps the label it had.
  EXPECT_EQ(itemAs<HostItem>(VaultItemCopies::withIdAndLabel(*host, "h3"))->label(), "web");

  const auto stamped = itemAs<HostItem>(VaultItemCopies::withUpdatedAt(*host, kT2));
  EXPECT_EQ(stamped->id(), "h1");
  EXPECT_EQ(stamped->updatedAt(), kT2);
  // lastConnectedAt is read but not written by the codec, so a copy made through it loses that
  // time even though only updatedAt was to change.
  EXPECT_FALSE(stamped->lastConnectedAt());
  // The list b, b, a labelled x comes out as a labelled x, then b: the primary a:22 first and the
  // second b dropped, as in reading.
  EXPECT_EQ(stamped->paths(), QList<HostPath>({HostPath("x", "a", 22), HostPath("", "b", 22)}));

  // Building the record checks nothing; copying it does. The id has twelve characters, but they
  // are upper case and include a 1.
  const auto badSession = make<LiveSessionItem>({.sessionId = "SHOUTING1234"});
  const auto e = thrown([&] { VaultItemCopies::withUpdatedAt(*badSession, kT2); });
  EXPECT_EQ(e.code(), "corrupted");
  EXPECT_EQ(e.message(), "invalid session id");
}

namespace {

// What one reading of a record gives: its id, stored map and device-local time, or its failure.
template <class Read>
std::string outcome(Read read) {
  // Folds each way a reading can end into one string, so that two readers can be compared with a
  // single EXPECT_EQ, failures included. An exception of another kind is not folded and fails the
  // test.
  try {
    const VaultItemPtr item = read();
    // A null record, which is how decodePlain says it leaves the text to the full parser. It is a
    // refusal to judge, not a failure of the record.
    if (!item) return "nothing";
    std::string text = item->id().toStdString() + " " + stored(item);
    // This time is not in the stored map, so without this line two readings that differ only in it
    // would look the same.
    if (const auto host = itemAs<HostItem>(item); host && host->lastConnectedAt()) {
      text += " connected " + host->lastConnectedAt()->toIso().toStdString();
    }
    return text;
  } catch (const VaultException& e) {
    // The code alone goes in, so the two readers are held to the same kind of failure but not to
    // the same message.
    return "VaultException " + e.code().toStdString();
  } catch (const Json::exception&) {
    return "not JSON";
  }
}

// The measure for the straight reading. The parse runs inside the lambda, so that its exceptions
// are caught by outcome too.
std::string readFully(const QByteArray& text) {
  return outcome([&] { return VaultItemCodec::decode("id-1", parseBoundedJson(text)); });
}

// Takes the text as a begin and an end pointer, so its length is known without a closing NUL and a
// NUL inside is seen. The id must be the one readFully uses, as it is part of the outcome.
std::string readPlainly(const QByteArray& text) {
  return outcome([&] { return VaultItemCodec::decodePlain("id-1", text.constData(), text.constData() + text.size()); });
}

// The argument is put between the braces as it is, neither escaped nor checked, so a case can pass
// repeated keys, raw bytes or numbers JSON does not allow.
QByteArray hostText(const QByteArray& data) {
  return R"({"type":"host","data":{)" + data + R"(},"updated_at":"2026-09-20T08:15:30.000Z"})";
}

}  // namespace

// Every record as this program writes it is read straight from its text (the settings' font size
// is a fraction, which the full parser reads), to the record the full parse gives.
TEST(VaultItemCodec, WrittenRecordsAreReadStraightFromTheirText) {
  for (const auto& c : roundTrips()) {
    SCOPED_TRACE(c.name);
    const std::string text = VaultItemCodec::encode(*c.item).dump();
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    // The snippet in the table has a script that ends in a newline, which is written as an escape,
    // and escapes are left to the full parser. A new row whose text holds an escape or a fraction
    // must be excluded here too.
    const bool plain = c.item->type() != VaultItemType::settings && c.item->type() != VaultItemType::snippet;
    if (plain) {
      EXPECT_EQ(readPlainly(bytes), readFully(bytes));
      // Compared with the written text as well, so an error that both readers share would still
      // show.
      EXPECT_EQ(readPlainly(bytes), "id-1 " + text);
    } else {
      EXPECT_EQ(readPlainly(bytes), "nothing");
    }
  }
}

// The straight reading takes only plain text and gives what the full parse gives; anything else
// (escapes, other bytes, repeated keys, fractions, long numbers, deep nesting) is left to it.
TEST(VaultItemCodec, StraightReadingTakesOnlyPlainTextAndAgreesWithTheFullParse) {
  // Bad values are still taken: a live session with a refused id or a font size given as text ends
  // in the same failure both ways. Repeated keys are left to the full parser in the record, in its
  // data and in a path, but are taken inside a value nobody reads, where they can't change the
  // record. The value of "future" already sits inside two maps, so kMaxJsonDepth - 2 brackets just
  // reach the bound, while kMaxJsonDepth brackets go two past it.
  const struct {
    const char* name;
    // A byte array and not a C string, because one row holds a NUL: its 13 bytes are counted out,
    // as the text would otherwise end at that NUL.
    QByteArray text;
    // Whether decodePlain gives a verdict of its own, be it a record or a failure, or returns
    // null.
    bool taken;
  } cases[] = {
      {"bare host", hostText(R"("address":"x")"), true},
      {"escaped quote", hostText(R"("label":"a\"b","address":"x")"), false},
      {"escape in a key nobody reads", hostText(R"("address":"x","n\u00f6te":1)"), false},
      {"UTF-8 label", hostText("\"label\":\"caf\xc3\xa9\""), false},
      {"NUL in a label", hostText(QByteArray("\"label\":\"a\0b\"", 13)), false},
      {"unknown keys at both levels",
       R"({"type":"host","v":2,"data":{"address":"x","future":{"a":[1,{"b":null}]},"port":2200},"extra":[]})", true},
      {"other order and spaces",
       R"( { "updated_at" : "2026-09-20T08:15:30Z" , "data" : { "port" : 23 ,)"
       "\n\t\"address\" : \"x\" } , \"type\" : \"host\" } ",
       true},
      {"no data", R"({"type":"snippet"})", true},
      {"null data", R"({"type":"group","data":null})", true},
      {"no type", R"({"data":{}})", false},
      {"unknown type", R"({"type":"printer","data":{}})", false},
      {"type not text", R"({"type":1,"data":{}})", false},
      {"data not a map", R"({"type":"host","data":[1]})", false},
      {"repeated data key", hostText(R"("address":"x","address":"y")"), false},
      {"repeated record key", R"({"type":"host","type":"group","data":{}})", false},
      {"repeated key in a path", hostText(R"("address":"x","paths":[{"address":"a","address":"b"}])"), false},
      {"repeated key in a value nobody reads", hostText(R"("address":"x","future":{"k":1,"k":2})"), true},
      {"wrong types",
       hostText(R"("label":7,"address":["x"],"port":"22","tags":{"a":"b"},"username":true,)"
                R"("persistence":3,"paths":"p","group_id":{})"),
       true},
      {"tags of every kind", hostText(R"("address":"x","tags":["a",1,null,["b"],{"c":"d"},true,"e"])"), true},
      {"paths",
       hostText(R"("address":"x","port":22,"paths":[{"label":"vpn","address":"10.8.0.3","port":2}])"
                R"(,"tags":[])"),
       true},
      {"port past int", hostText(R"("address":"x","port":99999999999)"), true},
      {"port below int", hostText(R"("address":"x","port":-99999999999)"), true},
      {"port -0", hostText(R"("address":"x","port":-0)"), true},
      {"port of 19 digits", hostText(R"("address":"x","port":1234567890123456789)"), false},
      {"port as fraction", hostText(R"("address":"x","port":22.0)"), false},
      {"port with exponent", hostText(R"("address":"x","port":2e1)"), false},
      {"port with a leading zero", hostText(R"("address":"x","port":022)"), false},
      {"unknown enumeration", hostText(R"("address":"x","persistence":"forever")"), true},
      {"dates in other forms",
       R"({"type":"host","data":{"last_connected_at":"2026-09-20T08:15:30+02:00"},"updated_at":"yesterday"})", true},
      {"flags",
       R"({"type":"settings","data":{"mono_ligatures":false,"links_agent_confirm":true,)"
       R"("close_keeps_session":"false","quick_unlock_enabled":true,"terminal_font_size":14,)"
       R"("editor_favorites":[{"host_id":"h","path":"/p"},{"host_id":"h","path":"/p"},7]}})",
       true},
      {"font size not a number", R"({"type":"settings","data":{"terminal_font_size":"big"}})", true},
      {"live session with a bad id", R"({"type":"live_session","data":{"session_id":"SHOUTING1234"}})", true},
      {"port forward numbers", R"({"type":"port_forward","data":{"bind_port":8080,"destination_port":null}})", true},
      {"huge label", hostText("\"label\":\"" + QByteArray(1 << 20, 'w') + "\""), true},
      {"nested past the bound in a value nobody reads",
       hostText("\"future\":" + QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']')), false},
      {"nested to the bound in a value nobody reads",
       hostText("\"future\":" + QByteArray(kMaxJsonDepth - 2, '[') + QByteArray(kMaxJsonDepth - 2, ']')), true},
      {"cut short", R"({"type":"host","data":{"address":"x")", false},
      {"text after the record", R"({"type":"group"} x)", false},
      {"not a map", "[1]", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plainly = readPlainly(c.text);
    if (c.taken) {
      // Checked apart from the comparison, so that a text which should be taken can't pass by
      // being left to the full parser. For the others only the refusal matters; what the full
      // parse makes of them isn't looked at.
      EXPECT_NE(plainly, "nothing");
      EXPECT_EQ(plainly, readFully(c.text));
    } else {
      EXPECT_EQ(plainly, "nothing");
    }
  }

  QByteArray wide = R"("address":"x")";
  // Adds "k0":0 to "k299":299 beside the address. All keys are different and plain, so it is their
  // number alone that the straight reading declines.
  for (int i = 0; i < 300; ++i) wide += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
  EXPECT_EQ(readPlainly(hostText(wide)), "nothing");  // past the member bound
  // The full parser has no trouble with so many members: the bound belongs to the straight reading
  // and costs such a record nothing but the shortcut.
  EXPECT_NE(readFully(hostText(wide)), "not JSON");
}

// Records cut, spliced and mutated at random read the same either way whenever the straight
// reading takes them.
TEST(VaultItemCodec, RandomRecordsReadTheSameStraightAndFully) {
  QList<QByteArray> seeds;
  for (const auto& c : roundTrips()) seeds.append(QByteArray::fromStdString(VaultItemCodec::encode(*c.item).dump()));
  // Adds what the table lacks: a tag that is no text, a path that isn't the primary and has no
  // label, and a key nobody reads that holds a map.
  seeds.append(hostText(R"("label":"web","address":"x","tags":["a",2],"paths":[{"address":"y","port":23}],"k":{})"));
  // Counts the inputs that were really compared. Without it a reader that declined everything
  // would pass, since declined inputs are skipped.
  int taken = 0;
  test::forEachRandomInput(seeds, 20000, [&](const QByteArray& text) {
    const std::string plainly = readPlainly(text);
    // Declining is allowed for any input, as the full parser then reads it; only a verdict that
    // differs from the full one is wrong.
    if (plainly == "nothing") return;
    ++taken;
    EXPECT_EQ(plainly, readFully(text)) << text.constData();
  });
  EXPECT_GT(taken, 500);  // enough mutations leave the record plain
}
