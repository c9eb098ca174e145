#pragma once

// Browsing the folders of a files service to pick a destination folder.

#include "l10n/follow_text.h"
#include "ssh/files/files_service.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

// Whether `folder` is one of `sources` or lies below one: nothing may move there.
bool movesIntoItself(const QString& folder, const QSet<QString>& sources);

struct MoveDialogOptions {
  Words title;         // none: "Move N items"
  Words confirmLabel;  // none: "Move here"
};

// The folder reached last, or none when cancelled.
QCoro::Task<std::optional<QString>> showMoveDialog(QWidget* context, std::shared_ptr<FilesService> browser, int count,
                                                   QSet<QString> sources, QString startPath,
                                                   MoveDialogOptions options = {});

}  // namespace quorindal
