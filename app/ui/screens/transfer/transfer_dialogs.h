#pragma once

// The dialogs of the transfer section: the encrypted export, the encrypted import (also opened
// with a file the system handed us) and the OpenSSH configuration import.

#include "ui/integration/picked_file.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace quorindal {

// Each dialog reaches files through the file dialogs of `context`'s providers.
QCoro::Task<void> showExportDialog(QWidget* context);
// `initial`: a file already chosen.
QCoro::Task<void> showImportEncryptedDialog(QWidget* context, std::optional<PickedTextFile> initial = std::nullopt);
QCoro::Task<void> showSshConfigImportDialog(QWidget* context);

}  // namespace quorindal
