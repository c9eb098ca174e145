/*
 * Holds the direct text writer to the output of toJson().dump(), byte for byte, so the two ways of
 * writing a vault cannot drift apart. One test uses values that are hard to escape or easy to
 * mistake for structure, the other a vault large enough to be written in pieces.
 */
#include "vault/vault_document_text.h"

#include <gtest/gtest.h>

using namespace quorindal;

TEST(VaultDocumentText, MatchesTheJsonDumpForEveryKindOfValue) {
  VaultDocument document(KdfParams::forMasterPassword(), "c2FsdA==", "d3JhcHBlZA==");
  const VaultDocument empty = document;
  document.recoveryWrappedVaultKey = "cmVjb3Zlcnk=";
  document.syncCursor = 42;
  document.lastSyncedAt = Timestamp::fromMicros(1'700'000'000'123'456);
  document.accountId = "acct";
  document.accountEmail = QStringLiteral("m\u00e9@example.com");
  // The same text as an empty list of rows, inside a string value. A writer that searched for that
  // text to find where the rows go would be misled here.
  document.localDeviceKeys.insert("items", "\"items\":[]");
  document.lastConnectedAt.insert("h1", Timestamp::fromMicros(1'700'000'000'000'000));
  document.lastPath.insert("items", HostPath("", "10.0.0.1", 2222));

  StoredItem plain = StoredItem::local("5f0c3c1e-1111-4222-8333-444455556666", SealedBlob::fromText("AQID+/w="));
  StoredItem pulled = plain;
  pulled.id = "pulled";
  // Beyond 2^53, with a negative base revision below: integers must be written exactly and with
  // their sign.
  pulled.revision = 9'007'199'254'740'993;
  pulled.baseRevision = -1;
  pulled.dirty = false;
  const QString odd[] = {
      "quote\"id",          "back\\slash", QStringLiteral("tab\tand\nline"), QStringLiteral("caf\u00e9 \U0001F511"),
      QString(QChar(0x7f)), "\"items\":[]"};
  document.items.insert(plain.id, plain);
  document.items.insert(pulled.id, pulled);
  // Each odd text is used once as an id and once as a blob, so both fields are checked for
  // escaping.
  for (const QString& id : odd) {
    StoredItem row = StoredItem::tombstone(id);
    document.items.insert(id, row);
    StoredItem withOddBlob = StoredItem::local(id + "-blob", SealedBlob::fromText(id));
    document.items.insert(withOddBlob.id, withOddBlob);
  }

  EXPECT_EQ(vaultDocumentText(empty), empty.toJson().dump());
  EXPECT_EQ(vaultDocumentText(document), document.toJson().dump());
  EXPECT_EQ(VaultDocument::fromJson(Json::parse(vaultDocumentText(document))), document);
}

// A vault of thousands of rows goes out in pieces: together they are the same text, and no piece
// is anywhere near the whole.
TEST(VaultDocumentText, ALargeVaultGoesOutInSmallPiecesThatMakeTheSameText) {
  VaultDocument document(KdfParams::forMasterPassword(), "c2FsdA==", "d3JhcHBlZA==");
  for (int i = 0; i < 2000; ++i) {
    const QString id = QStringLiteral("row-%1").arg(i);
    document.items.insert(id, StoredItem::local(id, SealedBlob::fromText(QString(400, QLatin1Char('A' + i % 26)))));
  }
  std::string joined;
  size_t largest = 0;
  int pieces = 0;
  writeVaultDocumentText(document, [&](std::string_view piece) {
    joined.append(piece);
    largest = std::max(largest, piece.size());
    ++pieces;
  });
  const std::string whole = document.toJson().dump();
  EXPECT_EQ(joined, whole);
  EXPECT_GT(pieces, 1);
  // 2000 rows with 400 characters of blob each make over 800,000 bytes, so a writer that gathered
  // all rows into one piece would fail this bound.
  EXPECT_LT(largest, whole.size() / 4);
}
