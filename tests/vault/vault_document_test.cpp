/*
 * Pins down the JSON form of the local vault document in both directions. Writing is compared as
 * text, so key order, nulls and left-out keys count as much as values. Reading starts from the
 * smallest valid document with a few parts changed, and has three outcomes: a format error for a
 * wrong tag or version, a JSON type error for a wrong type in a value that must be right, and a
 * quiet default or a dropped entry for the rest. The last tests cover a stored row's text form and
 * the check whether a document belongs to another account.
 */
#include "vault/vault_document.h"
#include "support/vault_document_printer.h"

#include <gtest/gtest.h>

using namespace quorindal;

namespace {

// A document with every optional part set. Its two rows differ in their flags and in having a
// blob, and h2 has local state but no row, so local state must not depend on the items.
VaultDocument fullDocument() {
  VaultDocument document(KdfParams::forMasterPassword(), "c2JsnDOngXMyZKg1d5YikY==", "AWJsb2I=");
  document.recoveryWrappedVaultKey = "AXJlY292ZXJ5";
  document.recoveryAuthKey = "YXV0aA==";
  // This is 2^53 + 1. Passing through a double would turn it into 9007199254740992, so the round
  // trip shows that the cursor stays an integer.
  document.syncCursor = 9007199254740993;  // beyond double precision
  document.lastSyncedAt = Timestamp::fromMicros(1740821400000123);
  document.accountId = "acc-1";
  document.accountEmail = "ann@example.org";
  document.localDeviceKeys.insert("dk-1", "AWRldmljZQ==");
  StoredItem host = StoredItem::local("h1", SealedBlob::fromText("AWhvc3Q="));
  host.revision = 7;
  host.baseRevision = 6;
  // StoredItem::local makes a dirty row with both revisions 0. These lines turn it into a clean
  // one, so that both values of the flag appear in the output.
  host.dirty = false;
  document.items.insert("h1", host);
  document.items.insert("gone", StoredItem::tombstone("gone"));
  document.lastConnectedAt.insert("h1", Timestamp::fromMicros(1740821400000000));
  document.lastPath.insert("h2", HostPath(QString(), "10.0.0.7", 2222));
  document.lastPath.insert("h1", HostPath(QString(), "relay:dev-1", 22));
  return document;
}

// Gives the message of a format error, or "read" when the document was accepted. Other exceptions,
// such as a JSON type error, are not caught and fail the calling test.
QString formatError(const Json& json) {
  try {
    VaultDocument::fromJson(json);
  } catch (const VaultFormatException& e) {
    return e.message();
  }
  return "read";
}

// The required parts alone. The kdf leaves out "algo" and "p", which reading fills in. Each call
// returns a new value, so callers can change it freely.
Json minimal() {
  return Json::parse(R"({"format":"quorindal-local-vault","version":1,"kdf":{"m":19456,"t":2},
                         "kdf_salt":"c2FsdA==","wrapped_vault_key":"AWs="})");
}

}  // namespace

TEST(VaultDocument, WritesTheFileLayoutAndReadsItBack) {
  const VaultDocument document = fullDocument();
  const std::string text = document.toJson().dump();
  // A time is written with six decimals only if it has microseconds: ...400000123 ends in
  // .000123Z, while ...400000000 ends in .000Z. A last path is written as address and port,
  // without a label.
  EXPECT_EQ(
      text,
      R"({"format":"quorindal-local-vault","version":1,"kdf":{"algo":"argon2id","m":19456,"t":2,"p":1},)"
      R"("kdf_salt":"c2FsdHNhbHRzYWx0c2FsdA==","wrapped_vault_key":"AWJsb2I=",)"
      R"("recovery_wrapped_vault_key":"AXJlY292ZXJ5","recovery_auth_key":"YXV0aA==",)"
      R"("sync_cursor":9007199254740993,"last_synced_at":"2025-03-01T09:30:00.000123Z",)"
      R"("account_id":"acc-1","account_email":"ann@example.org","local_device_keys":{"dk-1":"AWRldmljZQ=="},)"
      R"("items":[{"id":"h1","revision":7,"base_revision":6,"deleted":false,"dirty":false,"blob":"AWhvc3Q="},)"
      R"({"id":"gone","revision":0,"base_revision":0,"deleted":true,"dirty":true,"blob":null}],)"
      R"("local_state":{"h1":{"last_connected_at":"2025-03-01T09:30:00.000Z",)"
      R"("last_path":{"address":"relay:dev-1","port":22}},"h2":{"last_path":{"address":"10.0.0.7","port":2222}}}})");
  // Equality after parsing shows that the text loses nothing of this document, the large cursor
  // included.
  EXPECT_EQ(VaultDocument::fromJson(Json::parse(text)), document);

  // An unbound document without optional parts writes nulls and leaves keys out.
  const VaultDocument bare(KdfParams::forMasterPassword(), "c2FsdA==", "AWs=");
  // The two ways of being absent differ by key: the recovery values and last_synced_at are written
  // as null, while the account fields and local_device_keys are left out.
  EXPECT_EQ(bare.toJson().dump(),
            R"({"format":"quorindal-local-vault","version":1,"kdf":{"algo":"argon2id","m":19456,"t":2,"p":1},)"
            R"("kdf_salt":"c2FsdA==","wrapped_vault_key":"AWs=","recovery_wrapped_vault_key":null,)"
            R"("recovery_auth_key":null,"sync_cursor":0,"last_synced_at":null,"items":[],"local_state":{}})");
}

TEST(VaultDocument, AcceptsOnlyKnownFormatTagsAndVersionOne) {
  // A null format or version stands for a missing key: the loop erases the key and does not write
  // a JSON null.
  struct Case {
    const char* name;
    Json format, version;
    const char* outcome;
  };
  // The version is compared as a number, so 1.0 passes as 1, but the text "1" does not. Both
  // earlier format tags are still read.
  const Case cases[] = {
      {"current", "quorindal-local-vault", 1, "read"},
      {"earlier tag", "pellacor-local-vault", 1, "read"},
      {"first tag", "mirabelt-local-vault", 1, "read"},
      {"integer part", "quorindal-local-vault", 1.0, "read"},
      {"other app", "keepass", 1, "not a quorindal vault"},
      {"format absent", nullptr, 1, "not a quorindal vault"},
      {"version 2", "quorindal-local-vault", 2, "unsupported vault version"},
      {"version absent", "quorindal-local-vault", nullptr, "unsupported vault version"},
      {"version as text", "quorindal-local-vault", "1", "unsupported vault version"},
  };
  for (const Case& c : cases) {
    Json json = minimal();
    if (c.format.is_null())
      json.erase("format");
    else
      json["format"] = c.format;
    if (c.version.is_null())
      json.erase("version");
    else
      json["version"] = c.version;
    EXPECT_EQ(formatError(json), c.outcome) << c.name;
  }
  // A top level that is not an object gets the same error as a wrong tag, not a type error.
  EXPECT_EQ(formatError(Json::array()), "not a quorindal vault");
}

// Some wrong values are tolerated: the number 42 becomes the text "42", an unreadable date becomes
// no date, and 12.9 is cut to 12.
TEST(VaultDocument, MissingOptionalPartsTakeTheirDefaults) {
  Json json = minimal();
  json["account_id"] = 42;
  json["last_synced_at"] = "not a date";
  json["sync_cursor"] = 12.9;
  const VaultDocument document = VaultDocument::fromJson(json);
  // Equal although the JSON names only m and t, so the missing kdf fields take the master password
  // defaults.
  EXPECT_EQ(document.kdf, KdfParams::forMasterPassword());
  EXPECT_TRUE(document.items.isEmpty());
  EXPECT_TRUE(document.localDeviceKeys.isEmpty());
  EXPECT_TRUE(document.lastConnectedAt.isEmpty());
  EXPECT_TRUE(document.lastPath.isEmpty());
  EXPECT_EQ(document.syncCursor, 12);
  EXPECT_FALSE(document.lastSyncedAt);
  EXPECT_EQ(document.accountId, "42");
  EXPECT_FALSE(document.accountEmail);
  EXPECT_FALSE(document.recoveryWrappedVaultKey);

  // An object has no plain text form, so the account id is dropped. The account email is stricter:
  // a wrong type there makes the whole read fail.
  json["account_id"] = Json::object();
  json.erase("sync_cursor");
  EXPECT_FALSE(VaultDocument::fromJson(json).accountId);
  EXPECT_EQ(VaultDocument::fromJson(json).syncCursor, 0);
}

TEST(VaultDocument, LocalStateAndDeviceKeysKeepOnlyTheirValidParts) {
  Json json = minimal();
  // The time and the path of an entry are judged separately. "a" loses its bad time but keeps its
  // path, "b" keeps its time but has no address and so no path, "c" is skipped, and the empty
  // address in "d" counts as none.
  json["local_state"] = Json::parse(R"({
      "a": {"last_connected_at": "yesterday", "last_path": {"label": "LAN", "address": "nas.local", "port": 2200}},
      "b": {"last_connected_at": "2025-03-01T10:30:00+01:00", "last_path": {"port": 22}},
      "c": "not an object",
      "d": {"last_path": {"address": "", "port": 22}}})");
  json["local_device_keys"] = Json::parse(R"({"dk-1": "AWs=", "dk-2": 5})");
  const VaultDocument document = VaultDocument::fromJson(json);

  ASSERT_EQ(document.lastPath.size(), 1);
  EXPECT_EQ(*document.lastPath.find("a"), HostPath(QString(), "nas.local", 2200)) << "address and port only";
  ASSERT_EQ(document.lastConnectedAt.size(), 1);
  // 10:30 at +01:00 is 09:30 UTC, the same instant as the microsecond value here.
  EXPECT_EQ(*document.lastConnectedAt.find("b"), Timestamp::fromMicros(1740821400000000)) << "converted to UTC";
  ASSERT_EQ(document.localDeviceKeys.size(), 1);
  EXPECT_EQ(*document.localDeviceKeys.find("dk-1"), "AWs=");

  // A container of the wrong type is read as empty and does not fail the document, unlike "items",
  // which must be an array.
  json["local_state"] = Json::array();
  json["local_device_keys"] = "x";
  EXPECT_TRUE(VaultDocument::fromJson(json).lastPath.isEmpty());
}

// The second "a" takes over the first one's place, so the order stays a, b while the content is
// the later row's: revision 3, deleted, no blob. In "b", revision 2.7 is cut to 2 and a null base
// revision becomes 0.
TEST(VaultDocument, RowsKeepFileOrderAndALaterDuplicateReplacesTheContent) {
  Json json = minimal();
  json["items"] = Json::parse(R"([
      {"id": "a", "revision": 1, "blob": "AWE="},
      {"id": "b", "revision": 2.7, "base_revision": null, "deleted": "true", "dirty": true, "blob": "AWI="},
      {"id": "a", "revision": 3, "deleted": true, "blob": null}])");
  const VaultDocument document = VaultDocument::fromJson(json);
  ASSERT_EQ(document.items.size(), 2);
  EXPECT_EQ(document.items.begin()->first, "a");
  const StoredItem& a = *document.items.find("a");
  EXPECT_EQ(a.revision, 3);
  EXPECT_TRUE(a.deleted);
  EXPECT_FALSE(a.blob);
  const StoredItem& b = *document.items.find("b");
  EXPECT_EQ(b.revision, 2);
  EXPECT_EQ(b.baseRevision, 0);
  EXPECT_FALSE(b.deleted) << "only the literal true counts";
  EXPECT_TRUE(b.dirty);
  EXPECT_EQ(b.blob, "AWI=");
}

// One wrong value refuses the whole document. That holds inside the rows as well: a single entry
// that is not an object, or has no id, is not skipped, since a skipped row would be lost at the
// next save.
TEST(VaultDocument, WrongTypesInRequiredValuesAreTypeFailures) {
  const std::pair<const char*, Json> changes[] = {
      {"kdf", "argon2id"},
      {"kdf", Json::parse(R"({"t": 2})")},
      {"kdf_salt", 5},
      {"wrapped_vault_key", nullptr},
      {"recovery_wrapped_vault_key", 1},
      {"account_email", false},
      {"sync_cursor", "3"},
      {"items", Json::object()},
      {"items", Json::parse(R"([{"id": "a"}, "b"])")},
      {"items", Json::parse(R"([{"revision": 1}])")},
  };
  for (const auto& [key, value] : changes) {
    // A new document for each change, so every failure comes from that one key.
    Json json = minimal();
    json[key] = value;
    EXPECT_THROW(VaultDocument::fromJson(json), Json::type_error) << key << " = " << value.dump();
  }
}

// The text form gives id, revisions and flags, so a row can be logged without its sealed content.
// A tombstone has no blob and starts out dirty, like a new local row.
TEST(StoredItem, TextFormHidesTheBlob) {
  StoredItem item = StoredItem::local("h1", SealedBlob::fromText("AXNlY3JldA=="));
  EXPECT_EQ(item.toString(), "StoredItem(h1, rev=0, base=0, deleted=false, dirty=true)");
  const StoredItem tombstone = StoredItem::tombstone("h2");
  EXPECT_FALSE(tombstone.blob);
  EXPECT_TRUE(tombstone.deleted && tombstone.dirty);
}

// A document without an account is never bound to another. When an id is given it alone decides,
// even against a different email; otherwise the emails are compared, ignoring case and outer
// spaces. If either side has no email to compare, the answer is false.
TEST(VaultDocument, BoundToOther) {
  VaultDocument unbound(KdfParams::forMasterPassword(), "s", "w");
  VaultDocument bound = unbound;
  bound.accountId = "b";
  bound.accountEmail = "Ann@Example.org";
  VaultDocument boundWithoutEmail = unbound;
  boundWithoutEmail.accountId = "b";

  struct Case {
    const VaultDocument* document;
    std::optional<QString> accountId, email;
    bool other;
  };
  // The third row has the right id and a foreign email and still matches. In the last row the
  // document has an id but no email, so the given email proves nothing.
  const Case cases[] = {
      {&unbound, "a", std::nullopt, false},
      {&bound, "a", std::nullopt, true},
      {&bound, "b", "someone@else.org", false},  // the id decides when given
      {&bound, std::nullopt, "  ann@EXAMPLE.org ", false},
      {&bound, std::nullopt, "bob@example.org", true},
      {&bound, std::nullopt, std::nullopt, false},
      {&boundWithoutEmail, std::nullopt, "bob@example.org", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.document->boundToOther(c.accountId, c.email), c.other)
        << c.accountId.value_or("-").toStdString() << " " << c.email.value_or("-").toStdString();
  }
}
