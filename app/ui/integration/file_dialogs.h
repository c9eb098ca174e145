#pragma once

// Where the screens ask the user for a file to open or a place to save. The system's dialogs
// stand behind this interface so that tests can answer in their place.

#include "ui/app/provider_container.h"
#include "ui/integration/picked_file.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace quorindal {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // The chosen file's path, or none when the user cancelled. `extensions` without dots limit the
  // files offered; empty offers every file.
  virtual QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* context, QStringList extensions) = 0;
  // Where the user wants the file saved, or none when they cancelled.
  virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* context, QString suggestedName,
                                                               QString mimeType) = 0;
  // A folder of this computer, offered from `suggested` when given; none when they cancelled.
  virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget* context, std::optional<QString> suggested) = 0;
};

// The toolkit's own file dialogs, opened over the window of `context`.
class SystemFileDialogs : public FileDialogs {
 public:
  QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* context, QStringList extensions) override;
  QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* context, QString suggestedName,
                                                       QString mimeType) override;
  QCoro::Task<std::optional<QString>> chooseFolder(QWidget* context, std::optional<QString> suggested) override;
};

// The dialogs screens use; tests override it with dialogs that answer at once.
extern const Provider<FileDialogs> fileDialogsProvider;

// One file chosen by the user and read whole; none when they cancelled. A file larger than
// `maxBytes` is refused before it is read (PickedFileException), as is one that cannot be read.
QCoro::Task<std::optional<PickedTextFile>> pickOneFile(FileDialogs& dialogs, QWidget* context, QStringList extensions,
                                                       qint64 maxBytes);
// Asks where to save, then writes `bytes` there owner-only (replacing the file whole); false when
// the user cancelled. A write that fails throws PickedFileException.
QCoro::Task<bool> saveBytesToFile(FileDialogs& dialogs, QWidget* context, QByteArray bytes, QString name,
                                  QString mimeType);

}  // namespace quorindal
