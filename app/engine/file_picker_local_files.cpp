#include "engine/file_picker_local_files.h"

#include "core/file_name_text.h"
#include "engine/stock_file_dialog.h"
#include "ssh/files/local_file_io.h"
#include "ssh/files/sftp_ops.h"

#include <QApplication>

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace quorindal {

QCoro::Task<QList<LocalPickedFile>> FilePickerLocalFiles::pick() {
  auto* dialog = new QFileDialog(QApplication::activeWindow());
  dialog->setFileMode(QFileDialog::ExistingFiles);
  QCoro::Task<QStringList> asking = askStockFileDialog(dialog);
  const QStringList paths = co_await std::move(asking);
  QList<LocalPickedFile> picked;
  for (const QString& path : paths) picked.append({QFileInfo(path).fileName(), path});
  co_return picked;
}

QCoro::Task<bool> FilePickerLocalFiles::save(QString name, QString file) {
  auto* dialog = new QFileDialog(QApplication::activeWindow());
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // The server chose the name: what it hides or reverses is not proposed here.
  QCoro::Task<QStringList> asking = askStockFileDialog(dialog, cleanedFileName(name));
  const QStringList chosen = co_await std::move(asking);
  if (chosen.isEmpty()) co_return false;
  const QString destination = chosen.first();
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
