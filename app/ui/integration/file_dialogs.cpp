/*
 * Asks the user for a path through Qt file dialogs, and reads or writes the chosen file for the
 * screens. The three choose methods each set up a QFileDialog over the context's window and hand
 * it to one shared helper, which turns the list of answers into a single path or none. The two
 * free functions take the dialogs through their interface, await a path, and touch the disk only
 * once there is one. A cancelled dialog is an ordinary result here, while failed file work travels
 * to the awaiting caller as an exception.
 */
#include "ui/integration/file_dialogs.h"

#include "engine/stock_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

#include <sys/stat.h>

namespace quorindal {

namespace {

// The first path the dialog gives, or none.
QCoro::Task<std::optional<QString>> run(QFileDialog* dialog, QString suggestedName = {}) {
  QCoro::Task<QStringList> asking = askStockFileDialog(dialog, std::move(suggestedName));
  const QStringList chosen = co_await std::move(asking);
  if (chosen.isEmpty()) co_return std::nullopt;
  co_return chosen.first();
}

QWidget* windowOf(QWidget* context) { return context ? context->window() : nullptr; }

}  // namespace

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFileToOpen(QWidget* context, QStringList extensions) {
  auto* dialog = new QFileDialog(windowOf(context));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!extensions.isEmpty()) {
    QStringList patterns;
    // Extensions json and txt become the single filter "*.json *.txt", so both kinds are listed
    // together instead of as two choices.
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
  }
  QCoro::Task<std::optional<QString>> answering = run(dialog);
  const std::optional<QString> chosen = co_await std::move(answering);
  co_return chosen;
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFileToSave(QWidget* context, QString suggestedName,
                                                                        QString mimeType) {
  auto* dialog = new QFileDialog(windowOf(context));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Our export type is known only where the desktop files are installed; elsewhere the
  // suggested name's extension stands for it.
  if (QMimeDatabase().mimeTypeForName(mimeType).isValid()) {
    // Octet-stream is what Qt offers as all files, so the user can still see files of other types.
    dialog->setMimeTypeFilters({mimeType, QStringLiteral("application/octet-stream")});
  } else if (const QString suffix = QFileInfo(suggestedName).suffix(); !suffix.isEmpty()) {
    // Only the part after the last dot counts: "backup.tar.gz" gives "*.gz". A name without an
    // extension leaves the dialog unfiltered.
    dialog->setNameFilter(QStringLiteral("*.") + suffix);
  }
  QCoro::Task<std::optional<QString>> answering = run(dialog, suggestedName);
  const std::optional<QString> chosen = co_await std::move(answering);
  co_return chosen;
}

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFolder(QWidget* context,
                                                                    std::optional<QString> suggested) {
  auto* dialog = new QFileDialog(windowOf(context));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  if (suggested) dialog->setDirectory(*suggested);
  QCoro::Task<std::optional<QString>> answering = run(dialog);
  const std::optional<QString> chosen = co_await std::move(answering);
  co_return chosen;
}

const Provider<FileDialogs> fileDialogsProvider("fileDialogsProvider", [](ProviderRef&) {
  return std::static_pointer_cast<FileDialogs>(std::make_shared<SystemFileDialogs>());
});

QCoro::Task<std::optional<PickedTextFile>> pickOneFile(FileDialogs& dialogs, QWidget* context, QStringList extensions,
                                                       qint64 maxBytes) {
  QCoro::Task<std::optional<QString>> choosing = dialogs.chooseFileToOpen(context, std::move(extensions));
  const std::optional<QString> path = co_await std::move(choosing);
  if (!path) co_return std::nullopt;
  co_return readPickedFile(*path, maxBytes);
}

QCoro::Task<bool> saveBytesToFile(FileDialogs& dialogs, QWidget* context, QByteArray bytes, QString name,
                                  QString mimeType) {
  QCoro::Task<std::optional<QString>> choosing =
      dialogs.chooseFileToSave(context, std::move(name), std::move(mimeType));
  const std::optional<QString> path = co_await std::move(choosing);
  if (!path) co_return false;
  // Through a temporary beside the target, so a failed write never leaves half a file in its
  // place; owner-only, as what we save (exports, host lists) is nobody else's business.
  QSaveFile file(*path);
  // The mode is set on the open temporary before any byte goes in, so the content never sits in a
  // file others may read. The handle is used only if opening succeeded.
  const bool opened = file.open(QIODevice::WriteOnly) && ::fchmod(file.handle(), 0600) == 0;
  // The order matters: commit, which puts the temporary in the target's place, is reached only
  // after every byte was accepted. Leaving earlier by the throw lets QSaveFile discard the
  // temporary and keep the old target.
  if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
    throw PickedFileException("cannot write " + path->toStdString() + ": " + file.errorString().toStdString());
  }
  co_return true;
}

}  // namespace quorindal
