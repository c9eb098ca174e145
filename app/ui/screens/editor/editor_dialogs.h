#pragma once

// The editor's own dialogs: the conflict question and go to line.

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace quorindal {

// "overwrite", "reload", "save_as", or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> askEditorConflict(QWidget* context, QString name);
// The digits typed and submitted with Enter, or none.
QCoro::Task<std::optional<QString>> askEditorLine(QWidget* context);

}  // namespace quorindal
