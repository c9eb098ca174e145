#pragma once

#include "ssh/files/files_service.h"

#include <memory>

namespace quorindal {

class TerminalSession;

// The files service of one of the engine's own SSH sessions: every operation asks the session
// for its current SFTP browser, so it keeps working across reconnections. Any other session
// (a local terminal, a demo session) fails with InvalidArgumentError "SFTP needs an engine
// session". Local files come from the system's dialogs unless `localFiles` is given.
std::shared_ptr<FilesService> engineSftpFor(TerminalSession& session, std::shared_ptr<LocalFiles> localFiles = {});
// A new files service over this computer's own disk: absolute paths, the same operations as
// over SFTP.
std::shared_ptr<FilesService> localDiskFiles();

}  // namespace quorindal
