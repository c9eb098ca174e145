#include "local_vault_fixture.h"

#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"

#include <QFile>

namespace quorindal::test {

LocalVaultTest::LocalVaultTest() { restart(); }

LocalVaultTest::~LocalVaultTest() = default;

void LocalVaultTest::restart() {
  vault.reset();
  store = std::make_unique<FileVaultStore>(dir.path());
  vault = std::make_unique<LocalVault>("test-mac", quickUnlock, "Unlock your Quorindal vault", *store, clock);
  runTask(vault->init());
}

QByteArray LocalVaultTest::vaultKey(const QString& password) {
  const VaultDocument document = readDocument();
  MasterKeys keys =
      runTask(deriveMasterKeys(QByteArray::fromBase64(document.kdfSalt.toLatin1()), password, document.kdf));
  return open(keys.wrapKey(), document.wrappedVaultKey, SealAad::vaultKey());
}

void LocalVaultTest::writeDocument(const VaultDocument& document) { runTask(store->save(document)); }

VaultDocument LocalVaultTest::readDocument() {
  FileVaultStore reader(dir.path());
  return *runTask(reader.load());
}

HostItemPtr LocalVaultTest::host(const QString& label, const QString& address) {
  return std::make_shared<const HostItem>(vault->newId(), Timestamp::epoch(),
                                          HostItem::Fields{.label = label, .address = address});
}

}  // namespace quorindal::test
