#pragma once

// Sending files into a terminal from a touch device: the user picks photos or files, they go
// over SFTP into the host's home directory, and their remote paths are typed on the command line.

#include "ssh/files/local_files.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QList>

#include <memory>

class QWidget;

namespace quorindal {

class TerminalSession;

enum class TerminalUploadSource { photos, files };

// Where the files come from: the system's picker, or what a test answers.
class TerminalFilePicker {
 public:
  virtual ~TerminalFilePicker() = default;
  // The chosen files, none when the user cancelled; throws when the picker fails.
  virtual QCoro::Task<QList<LocalPickedFile>> pick(QWidget* context, TerminalUploadSource source) = 0;
};

// The system's file dialog: images and videos for photos, anything for files.
class SystemTerminalFilePicker final : public TerminalFilePicker {
 public:
  QCoro::Task<QList<LocalPickedFile>> pick(QWidget* context, TerminalUploadSource source) override;
};

extern const Provider<TerminalFilePicker> terminalFilePickerProvider;

// The name a file gets in the home folder: its own, or the first free one of the files
// engine's rule ("photo (copie).jpg", "photo (copie 2).jpg" …) among `taken`.
QString terminalUploadName(const QString& name, const QSet<QString>& taken, int attempt = 0);

// Asks for the source and the files, sends them and types their paths; every outcome is a
// toast over `context`.
QCoro::Task<void> importFileToTerminal(QWidget* context, std::shared_ptr<TerminalSession> session);

}  // namespace quorindal
