#pragma once

// The demo's file server: each demo session gets one in-memory tree (a web shop's deployment),
// seeded the first time its files are opened and kept while the session object lives, so that
// uploads, renames, the trash and permission changes last for the rest of that session.

#include "core/clock.h"
#include "ssh/files/local_files.h"
#include "ssh/files/memory_sftp_browser.h"

#include <memory>

namespace quorindal {
class FilesService;
class TerminalSession;
}  // namespace quorindal

namespace quorindal::demo {

// The session's files: a new service each call, the same tree behind every one of them.
std::shared_ptr<FilesService> fakeSftpFor(TerminalSession& session, Clock& clock = Clock::system());
// The tree of this session object, made and seeded on first use.
std::shared_ptr<MemorySftpBrowser> fakeSftpServer(TerminalSession& session, Clock& clock = Clock::system());

// The local side of demo transfers: no dialog; the one file offered is "dump-local.sql.gz" of
// 2,048 bytes (byte i is i mod 253), and a received file is taken as saved without being kept.
class FakeLocalFiles final : public LocalFiles {
 public:
  QCoro::Task<QList<LocalPickedFile>> pick() override;
  QCoro::Task<bool> save(QString name, QString file) override;
};

}  // namespace quorindal::demo
