#pragma once

#include <QCoroTask>

namespace quorindal {

// The one file-operation interface of the engine, over SFTP, the local disk or memory.
// Every browser can be closed; the file operations come with the files engine.
class SftpBrowser {
 public:
  virtual ~SftpBrowser() = default;

  // Releases what the browser holds (for SFTP, its channel). isClosed() is true from the
  // first call on; later calls do nothing.
  virtual QCoro::Task<void> close() = 0;
  virtual bool isClosed() const = 0;
};

}  // namespace quorindal
