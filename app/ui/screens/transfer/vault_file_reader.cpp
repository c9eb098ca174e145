/*
 * Turns a file address into picked text with a readable name, and offers this through a provider
 * as the default reader.
 */
#include "ui/screens/transfer/vault_file_reader.h"

namespace quorindal {

QCoro::Task<std::optional<PickedTextFile>> readVaultFile(QUrl url) {
  // Other schemes end here, because toLocalFile gives an empty path for them.
  if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) co_return std::nullopt;
  PickedTextFile file = readPickedFile(url.toLocalFile(), kMaxExportFileBytes);
  // Decoded in full, so "my%20vault.qd" becomes "my vault.qd".
  const QString name = url.fileName(QUrl::FullyDecoded);
  file.name = name.isEmpty() ? QStringLiteral("export.qd") : name;
  co_return file;
}

}  // namespace quorindal

namespace quorindal {

const Provider<VaultFileReader> vaultFileReaderProvider("vaultFileReaderProvider", [](ProviderRef&) {
  return std::make_shared<VaultFileReader>([](QUrl url) { return readVaultFile(std::move(url)); });
});

}  // namespace quorindal
