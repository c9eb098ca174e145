#pragma once

// The toolkit's file dialog, asked without a nested event loop.
//
// The dialog is opened window-modal and kept alive until its answer was read (a dialog deleted
// on close is gone before a waiting coroutine resumes, and every answer would read as a cancel).
// It starts in the folder the last accepted stock dialog of this run ended in, else in the
// user's home folder, never in the folder the program was started from.

#include <QCoroTask>
#include <QString>
#include <QStringList>

class QFileDialog;

namespace quorindal {

// Takes `dialog` over: opens it, waits for the user, deletes it. `suggestedName` fills the name
// field of a save dialog. Gives the chosen paths, or none when the user cancelled or the dialog
// went with its parent. The dialog goes too when the waiting task is destroyed first.
QCoro::Task<QStringList> askStockFileDialog(QFileDialog* dialog, QString suggestedName = {});

// Where the next stock dialog starts.
QString stockFileDialogStartFolder();

}  // namespace quorindal
