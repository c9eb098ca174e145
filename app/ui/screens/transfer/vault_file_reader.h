#pragma once

#include "ui/app/provider_container.h"
#include "ui/integration/picked_file.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorindal {

// The export file at a "file" address (any letter case), read whole up to the export limit;
// none for any other scheme. Its name is the address's last segment decoded, "export.qd" when
// the path has none. A file that cannot be read, or is too large, throws PickedFileException.
QCoro::Task<std::optional<PickedTextFile>> readVaultFile(QUrl url);

// How the listener of opened files reads them; readVaultFile unless overridden.
using VaultFileReader = std::function<QCoro::Task<std::optional<PickedTextFile>>(QUrl url)>;
extern const Provider<VaultFileReader> vaultFileReaderProvider;

}  // namespace quorindal
