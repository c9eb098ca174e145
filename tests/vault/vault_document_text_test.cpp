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
  document.localDeviceKeys.insert("items", "\"items\":[]");
  document.lastConnectedAt.insert("h1", Timestamp::fromMicros(1'700'000'000'000'000));
  document.lastPath.insert("items", HostPath("", "10.0.0.1", 2222));

  StoredItem plain = StoredItem::local("5f0c3c1e-1111-4222-8333-444455556666", "AQID+/w=");
  StoredItem pulled = plain;
  pulled.id = "pulled";
  pulled.revision = 9'007'199'254'740'993;
  pulled.baseRevision = -1;
  pulled.dirty = false;
  const QString odd[] = {
      "quote\"id",          "back\\slash", QStringLiteral("tab\tand\nline"), QStringLiteral("caf\u00e9 \U0001F511"),
      QString(QChar(0x7f)), "\"items\":[]"};
  document.items.insert(plain.id, plain);
  document.items.insert(pulled.id, pulled);
  for (const QString& id : odd) {
    StoredItem row = StoredItem::tombstone(id);
    document.items.insert(id, row);
    StoredItem withOddBlob = StoredItem::local(id + "-blob", id);
    document.items.insert(withOddBlob.id, withOddBlob);
  }

  EXPECT_EQ(vaultDocumentText(empty), empty.toJson().dump());
  EXPECT_EQ(vaultDocumentText(document), document.toJson().dump());
  EXPECT_EQ(VaultDocument::fromJson(Json::parse(vaultDocumentText(document))), document);
}
