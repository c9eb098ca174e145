#pragma once

// Before desktop files are uploaded: the files with their sizes, those whose names the folder
// already holds, and one question, overwrite or not.

#include "ui/screens/files/file_choices.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace quorindal {

// The dropped files whose names the folder holds (case counts).
int dropClashCount(const QList<DropFileSummary>& files, const QSet<QString>& existingNames);

QCoro::Task<std::optional<DropChoice>> showDropConfirmDialog(QWidget* context, QString destination,
                                                             QSet<QString> existingNames, QList<DropFileSummary> files);

}  // namespace quorindal
