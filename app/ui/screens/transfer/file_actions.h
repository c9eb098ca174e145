#pragma once

// How the transfer dialogs reach files: a picker and a saver, bound by the screen to the
// system's dialogs (ui/integration/file_dialogs.h) and answered by tests directly.

#include "ui/integration/picked_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal {

// None when the user cancelled; a failure to read reaches the caller.
using FilePicker = std::function<QCoro::Task<std::optional<PickedTextFile>>(QStringList extensions, qint64 maxBytes)>;
// False when the user cancelled; a failure to write reaches the caller.
using FileSaver = std::function<QCoro::Task<bool>(QByteArray bytes, QString name, QString mimeType)>;

inline const QString kExportMimeType = QStringLiteral("application/vnd.quorindal.vault+json");
// The extensions of files the import dialog offers.
inline const QStringList kImportExtensions = {QStringLiteral("qd"), QStringLiteral("quorindal"),
                                              QStringLiteral("mirabelt"), QStringLiteral("pellacor"),
                                              QStringLiteral("json")};

}  // namespace quorindal
