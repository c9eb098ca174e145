#pragma once

// The sides a file browser serves, for tests that must hold on each of them: the memory tree
// on a manual clock, a temporary folder of this computer, and (in the SFTP tests) a real
// sshd. Each side gives its browser and an empty folder to work in.

#include "ssh/files/sftp_browser.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace quorindal::test {

class BrowserSide {
 public:
  virtual ~BrowserSide() = default;

  virtual SftpBrowser& browser() = 0;
  std::shared_ptr<SftpBrowser> shared() {
    return std::shared_ptr<SftpBrowser>(std::shared_ptr<SftpBrowser>{}, &browser());
  }
  // An empty folder the test may fill; the home folder lies above it or is it.
  virtual QString root() const = 0;
  // What the side can do.
  virtual bool reportsOwners() const = 0;
  virtual bool canChown() const = 0;
  // Whether failures tell "exists" and "not empty" apart from others (SFTP cannot).
  virtual bool preciseKinds() const { return true; }
  // A folder on another file system than root(), or "" when the side has none.
  virtual QString otherFileSystem() const { return {}; }
  // The manual clock the side's browser waits on, or none for real time.
  virtual ManualClock* clock() { return nullptr; }

  // Runs a task of the side's browser to its end.
  template <typename T>
  T run(QCoro::Task<T> task) {
    if (ManualClock* manual = clock()) {
      return runTaskTicking(
          std::move(task), [manual] { manual->advance(std::chrono::milliseconds(40)); }, 100000);
    }
    return runTask(std::move(task), std::chrono::seconds(60));
  }

  QString path(const QString& relative) const { return root() + '/' + relative; }
  // Fills the side through its own browser: folders end with "/", links are "name -> target".
  void make(const QStringList& entries, const QByteArray& content = "content");
};

// A task whose result does not matter, for helpers that take Task<void>.
template <typename T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

// The memory tree with the home /home/demo; root() is /home/demo/work.
std::unique_ptr<BrowserSide> memorySide();
// A temporary folder of this computer.
std::unique_ptr<BrowserSide> localSide();
// The sshd fixture over SSH, its sftp subsystem run as `sftpServer` ("internal-sftp" when
// empty, or with options such as "internal-sftp -P setstat").
std::unique_ptr<BrowserSide> sshdSide(const QString& sftpServer);

using SideFactory = std::function<std::unique_ptr<BrowserSide>()>;
struct NamedSide {
  const char* name;
  SideFactory make;
};
// For INSTANTIATE_TEST_SUITE_P: the name of a side.
inline std::string sideName(const testing::TestParamInfo<NamedSide>& info) { return info.param.name; }

}  // namespace quorindal::test
