#include "core/engine/file_picker_local_files.h"

#include "core/file_name_text.h"
#include "core/signal_or_gone.h"
#include "ssh/files/local_file_io.h"
#include "ssh/files/sftp_ops.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace quorindal {

QCoro::Task<QList<LocalPickedFile>> FilePickerLocalFiles::pick() {
  QPointer<QFileDialog> dialog = new QFileDialog();
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->open();
  QCoro::Task<bool> closing = signalOrGone(dialog.data(), &QDialog::finished);
  const bool answered = co_await std::move(closing);
  QList<LocalPickedFile> picked;
  if (!answered || dialog->result() != QDialog::Accepted) co_return picked;
  for (const QString& path : dialog->selectedFiles()) picked.append({QFileInfo(path).fileName(), path});
  co_return picked;
}

QCoro::Task<bool> FilePickerLocalFiles::save(QString name, QString file) {
  QPointer<QFileDialog> dialog = new QFileDialog();
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // The server chose the name: what it hides or reverses is not proposed here.
  dialog->selectFile(cleanedFileName(name));
  dialog->open();
  QCoro::Task<bool> closing = signalOrGone(dialog.data(), &QDialog::finished);
  const bool answered = co_await std::move(closing);
  if (!answered || dialog->result() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return false;
  const QString destination = dialog->selectedFiles().first();
  QFuture<void> placing = QtConcurrent::run([file, destination] { place(file, destination); });
  co_await placing;
  co_return true;
}

void FilePickerLocalFiles::place(const QString& file, const QString& destination) {
  const QByteArray from = QFile::encodeName(file);
  const QByteArray to = QFile::encodeName(destination);
  if (::rename(from.constData(), to.constData()) == 0) return;
  if (errno != EXDEV) throw localFailure(errno, QStringLiteral("Cannot save the file"), destination);
  // Another file system: a copy beside the destination, renamed over it once whole.
  // A fresh name: a fixed one is a name others who may write the folder can take first.
  const QString beside = SftpOps::temporaryNameBeside(destination);
  if (!QFile::copy(file, beside)) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Cannot save the file: ") + destination, destination);
  }
  if (::rename(QFile::encodeName(beside).constData(), to.constData()) != 0) {
    const int error = errno;
    ::unlink(QFile::encodeName(beside).constData());
    throw localFailure(error, QStringLiteral("Cannot save the file"), destination);
  }
  ::unlink(from.constData());
}

}  // namespace quorindal
