#include "ui/integration/file_dialogs.h"

#include "core/signal_or_gone.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quorindal {

namespace {

// Opens the dialog without a nested event loop and waits for its answer.
QCoro::Task<std::optional<QString>> run(QFileDialog* dialog) {
  QPointer<QFileDialog> guard(dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  QCoro::Task<bool> answering = signalOrGone(dialog, &QDialog::finished);
  const bool answered = co_await std::move(answering);
  std::optional<QString> chosen;
  if (answered && guard->result() == QDialog::Accepted && !guard->selectedFiles().isEmpty()) {
    chosen = guard->selectedFiles().first();
  }
  if (guard) guard->deleteLater();
  co_return chosen;
}

QWidget* windowOf(QWidget* context) { return context ? context->window() : nullptr; }

}  // namespace

QCoro::Task<std::optional<QString>> SystemFileDialogs::chooseFileToOpen(QWidget* context, QStringList extensions) {
  auto* dialog = new QFileDialog(windowOf(context));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
  if (!extensions.isEmpty()) {
    QStringList patterns;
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
  dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog->selectFile(suggestedName);
  // Our export type is known only where the desktop files are installed; elsewhere the
  // suggested name's extension stands for it.
  if (QMimeDatabase().mimeTypeForName(mimeType).isValid()) {
    dialog->setMimeTypeFilters({mimeType, QStringLiteral("application/octet-stream")});
  } else if (const QString suffix = QFileInfo(suggestedName).suffix(); !suffix.isEmpty()) {
    dialog->setNameFilter(QStringLiteral("*.") + suffix);
  }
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
  const bool opened = file.open(QIODevice::WriteOnly) && ::fchmod(file.handle(), 0600) == 0;
  if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
    throw PickedFileException("cannot write " + path->toStdString() + ": " + file.errorString().toStdString());
  }
  co_return true;
}

}  // namespace quorindal
