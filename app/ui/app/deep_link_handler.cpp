/*
 * Passes vault export file addresses on to the queue of files to open and drops the rest.
 */
#include "ui/app/deep_link_handler.h"

#include "vault/vault_export_file.h"

namespace quorindal {

DeepLinkHandler::DeepLinkHandler(VaultFileOpens& opens, QObject* parent) : QObject(parent), opens_(opens) {}

void DeepLinkHandler::handle(const QUrl& url) {
  if (VaultExportFile::isVaultFileUri(url)) opens_.add(url);
}

}  // namespace quorindal
