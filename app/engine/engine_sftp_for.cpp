/*
 * Builds files services whose browser is fetched through a function, not stored as a fixed object.
 * For an SSH session that function asks the session each time; for the local disk it hands out one
 * shared browser.
 */
#include "engine/engine_sftp_for.h"

#include "core/invalid_argument_error.h"
#include "engine/file_picker_local_files.h"
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/local_file_browser.h"
#include "ssh/session/resilient_session.h"

#include <QPointer>

#include <stdexcept>

namespace quorindal {
namespace {

// The pointer is copied into the frame and turns null when the session is destroyed, so a late
// request throws instead of reaching a dead object.
QCoro::Task<std::shared_ptr<SftpBrowser>> browserOf(QPointer<ResilientSession> session) {
  if (!session) throw std::logic_error("session is not connected");
  QCoro::Task<std::shared_ptr<SftpBrowser>> asking = session->sftp();
  co_return co_await std::move(asking);
}

// A copy in the frame: co_return moves from what it names.
QCoro::Task<std::shared_ptr<SftpBrowser>> ready(std::shared_ptr<SftpBrowser> browser) { co_return browser; }

}  // namespace

std::shared_ptr<FilesService> engineSftpFor(TerminalSession& session, std::shared_ptr<LocalFiles> localFiles) {
  auto* engineSession = qobject_cast<ResilientSession*>(&session);
  if (!engineSession) {
    throw InvalidArgumentError(QStringLiteral("session"), QStringLiteral("SFTP needs an engine session"));
  }
  if (!localFiles) localFiles = std::make_shared<FilePickerLocalFiles>();
  QPointer<ResilientSession> weak(engineSession);
  return EngineSftpBrowser::create([weak] { return browserOf(weak); }, std::move(localFiles));
}

std::shared_ptr<FilesService> localDiskFiles() {
  // The function given to the service owns the browser, so each request gets this same one.
  auto disk = std::make_shared<LocalFileBrowser>();
  return EngineSftpBrowser::create([disk] { return ready(disk); }, std::make_shared<FilePickerLocalFiles>());
}

}  // namespace quorindal
