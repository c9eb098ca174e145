/*
 * Builds the sides that tests run on: an in-memory tree, a temporary folder of this computer, and
 * an SFTP session to the sshd fixture. Each side owns its browser together with what that browser
 * needs, so dropping the side releases the whole set-up. make() reaches the side only through
 * browser(), path() and run(), which lets one list of entries fill any of them. allSides() hands
 * out factories instead of sides, so no connection is opened until a test calls one.
 */
#include "ssh/files/browser_sides.h"
#include "ssh/files/browser_sides_list.h"

#include "ssh/files/local_file_browser.h"
#include "ssh/files/memory_sftp_browser.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_transport.h"
#include "support/test_ssh_server.h"

#include <QUuid>

namespace quorindal::test {
namespace {

class MemorySide final : public BrowserSide {
 public:
  MemorySide() : browser_(QStringLiteral("/home/demo"), clock_) { browser_.addDir("/home/demo/work", clock_.now()); }
  SftpBrowser& browser() override { return browser_; }
  QString root() const override { return QStringLiteral("/home/demo/work"); }
  bool reportsOwners() const override { return true; }
  bool canChown() const override { return true; }
  ManualClock* clock() override { return &clock_; }

 private:
  // Declared before browser_, whose constructor takes it; swapping the two would hand over a clock
  // that is not built yet.
  ManualClock clock_;
  MemorySftpBrowser browser_;
};

class LocalSide final : public BrowserSide {
 public:
  SftpBrowser& browser() override { return browser_; }
  QString root() const override { return dir_.path(); }
  bool reportsOwners() const override { return false; }
  bool canChown() const override { return false; }
  QString otherFileSystem() const override { return shm_.path(); }

 private:
  QTemporaryDir dir_;
  QTemporaryDir shm_{QStringLiteral("/dev/shm/quorindal-test-XXXXXX")};
  LocalFileBrowser browser_;
};

// The sshd fixture's account over our SFTP client on an SSH connection; root() lies in its
// home, and /dev/shm is another file system.
class SshdSide final : public BrowserSide {
 public:
  explicit SshdSide(const QString& sftpServer)
      : sshd_(TestSshServer::Options{.sftpServer = sftpServer}), transport_(connectTo(sshd_, passwordOf(sshd_))) {
    browser_ = runTask(transport_->openSftp(), std::chrono::seconds(30));
    // root() is only a path inside the account's home until this call creates it.
    run(browser_->mkdir(root()));
  }
  // The folder in /dev/shm lies outside the fixture's home, so it is deleted here, while browser_
  // is still connected. Failures are swallowed because an exception leaving a destructor ends the
  // program.
  ~SshdSide() override {
    if (!shm_.isEmpty()) {
      try {
        run(SftpOps::deleteRecursive(*browser_, shm_));
      } catch (...) {
      }
    }
  }
  SftpBrowser& browser() override { return *browser_; }
  QString root() const override { return sshd_.home() + QStringLiteral("/work"); }
  bool reportsOwners() const override { return true; }
  bool canChown() const override { return true; }
  bool preciseKinds() const override { return false; }
  // The folder is made on the first call and its name kept, so later calls return the same one and
  // sides that never ask create nothing.
  QString otherFileSystem() const override {
    if (shm_.isEmpty()) {
      shm_ = QStringLiteral("/dev/shm/quorindal-test-") + QUuid::createUuid().toString(QUuid::Id128);
      const_cast<SshdSide*>(this)->run(browser_->mkdir(shm_, 0700));
    }
    return shm_;
  }
  TestSshServer& sshd() { return sshd_; }
  SshTransport& transport() { return *transport_; }

 private:
  // The order counts: the transport connects to a running server, and members are destroyed in
  // reverse.
  TestSshServer sshd_;
  std::unique_ptr<SshTransport> transport_;
  std::shared_ptr<SftpBrowser> browser_;
  mutable QString shm_;
};

}  // namespace

// Entries are made in order, so a folder must come before what it holds. "link -> apple" creates
// root()/link with the target "apple" passed on as written, which keeps relative targets relative.
// Links are tested first, so a target ending in "/" is not taken for a folder.
void BrowserSide::make(const QStringList& entries, const QByteArray& content) {
  for (const QString& entry : entries) {
    if (entry.contains(QLatin1String(" -> "))) {
      const QStringList parts = entry.split(QStringLiteral(" -> "));
      run(browser().symlink(parts[1], path(parts[0])));
    } else if (entry.endsWith('/')) {
      run(browser().mkdir(path(entry.chopped(1))));
    } else {
      run(browser().upload(path(entry), content));
    }
  }
}

std::unique_ptr<BrowserSide> memorySide() { return std::make_unique<MemorySide>(); }
std::unique_ptr<BrowserSide> localSide() { return std::make_unique<LocalSide>(); }
std::unique_ptr<BrowserSide> sshdSide(const QString& sftpServer) { return std::make_unique<SshdSide>(sftpServer); }

}  // namespace quorindal::test

namespace quorindal::test {

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores.
std::vector<NamedSide> allSides() {
  return {
      {"memory", memorySide},
      {"local", localSide},
      {"sshd", [] { return sshdSide(QString()); }},
      {"sshd_without_posix_rename", [] { return sshdSide(QStringLiteral("internal-sftp -P posix-rename")); }},
  };
}

}  // namespace quorindal::test
