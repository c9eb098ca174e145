#include "engine/stock_file_dialog.h"

#include "core/signal_or_gone.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace quorindal {
namespace {

// The folder of the last accepted answer, for this run only.
QString& lastFolder() {
  static QString folder;
  return folder;
}

// Deletes the dialog when the wait ends, however it ends (the waiting frame may be destroyed).
struct DialogOwner {
  QPointer<QFileDialog> dialog;
  ~DialogOwner() {
    if (dialog) dialog->deleteLater();
  }
};

}  // namespace

QString stockFileDialogStartFolder() {
  const QString& last = lastFolder();
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  return QDir::homePath();
}

QCoro::Task<QStringList> askStockFileDialog(QFileDialog* dialog, QString suggestedName) {
  const DialogOwner owner{dialog};
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setDirectory(stockFileDialogStartFolder());
  if (!suggestedName.isEmpty()) dialog->selectFile(suggestedName);
  dialog->open();
  QCoro::Task<bool> answering = signalOrGone(dialog, &QDialog::finished);
  const bool answered = co_await std::move(answering);
  if (!answered || !owner.dialog || owner.dialog->result() != QDialog::Accepted) co_return QStringList();
  const QStringList chosen = owner.dialog->selectedFiles();
  if (!chosen.isEmpty()) {
    const QFileInfo first(chosen.first());
    lastFolder() = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
  }
  co_return chosen;
}

}  // namespace quorindal
