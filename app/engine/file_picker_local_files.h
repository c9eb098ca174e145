#pragma once

#include "ssh/files/local_files.h"

namespace quorindal {

// The local side of transfers through the system's dialogs: the open dialog picks files to
// send, the save dialog places a received one.
class FilePickerLocalFiles final : public LocalFiles {
 public:
  QCoro::Task<QList<LocalPickedFile>> pick() override;
  // Moves the file to the chosen place (copies it across file systems).
  QCoro::Task<bool> save(QString name, QString file) override;

  // Puts `file` at `destination`, replacing what is there; on another file system by a copy
  // beside the destination renamed over it. Blocking: run it off the UI thread.
  static void place(const QString& file, const QString& destination);
};

}  // namespace quorindal
