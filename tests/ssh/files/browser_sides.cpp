#include "ssh/files/browser_sides.h"
#include "ssh/files/browser_sides_list.h"

#include "ssh/files/local_file_browser.h"
#include "ssh/files/memory_sftp_browser.h"
#include "ssh/files/sftp/sftp_channel_browser.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/files/sftp_server_pipe.h"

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

class SftpServerSide final : public BrowserSide {
 public:
  explicit SftpServerSide(QStringList extra) : browser_(SftpServerPipe::open(QStringList{"-d", dir_.path()} + extra)) {}
  SftpBrowser& browser() override { return browser_; }
  QString root() const override { return dir_.path(); }
  bool reportsOwners() const override { return true; }
  bool canChown() const override { return true; }
  bool preciseKinds() const override { return false; }
  QString otherFileSystem() const override { return shm_.path(); }

 private:
  QTemporaryDir dir_;
  QTemporaryDir shm_{QStringLiteral("/dev/shm/quorindal-test-XXXXXX")};
  SftpChannelBrowser browser_;
};

}  // namespace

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
std::unique_ptr<BrowserSide> sftpServerSide(const QStringList& arguments) {
  return std::make_unique<SftpServerSide>(arguments);
}

}  // namespace quorindal::test

namespace quorindal::test {

std::vector<NamedSide> allSides() {
  return {
      {"memory", memorySide},
      {"local", localSide},
      {"sftp_server", [] { return sftpServerSide({}); }},
      {"sftp_server_without_posix_rename",
       [] {
         return sftpServerSide({"-P", "posix-rename"});
       }},
  };
}

}  // namespace quorindal::test
