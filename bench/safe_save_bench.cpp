// Saving a document in a folder others may write to. First, on this computer: another user
// loops on the folder, putting a link to a private file in the place of every temporary file
// a save makes (and at the fixed name saves once used); over 1,000 saves the private file must
// keep its text and mode, and the document must stay a file. Then, over the loopback sshd
// fixture: a 10 MiB document saved the way saves went before (a fixed temporary name,
// truncated, its mode set by path) and the way they go now, in the same run.
#include "bench_support.h"
#include "ssh/files/local_file_browser.h"
#include "ssh/files/remote_documents.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_transport.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// Replaces every temporary file of a save in `folder` by a link to `target`, as fast as it can.
void attack(const QString& folder, const QString& target, const std::atomic<bool>& stop, std::atomic<int>& planted) {
  const QByteArray dir = QFile::encodeName(folder);
  const QByteArray aim = QFile::encodeName(target);
  const QByteArray fixed = dir + "/shared.txt.quorindal-tmp";
  while (!stop.load()) {
    if (::symlink(aim.constData(), fixed.constData()) == 0) ++planted;
    DIR* listing = ::opendir(dir.constData());
    if (!listing) continue;
    while (const dirent* entry = ::readdir(listing)) {
      const QByteArray name(entry->d_name);
      if (!name.contains(".quorindal-tmp-")) continue;
      const QByteArray path = dir + '/' + name;
      struct stat info {};
      if (::lstat(path.constData(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
      ::unlink(path.constData());
      if (::symlink(aim.constData(), path.constData()) == 0) ++planted;
    }
    ::closedir(listing);
  }
}

void BM_ThousandSavesBesideAnAttackerOnTheTemporaryNames(benchmark::State& state) {
  bench::ensureApplication();
  for (auto _ : state) {
    QTemporaryDir shared;
    QTemporaryDir privateDir;
    ::chmod(QFile::encodeName(shared.path()).constData(), 0777);  // a group-writable web root, and more
    const QString key = privateDir.filePath("id_key");
    const QString doc = shared.filePath("shared.txt");
    {
      QFile file(key);
      file.open(QIODevice::WriteOnly);
      file.write("private");
    }
    ::chmod(QFile::encodeName(key).constData(), 0600);
    LocalFileBrowser browser;
    bench::run(browser.upload(doc, "v0", {}, 0664));
    RemoteDocuments documents(browser);

    std::atomic<bool> stop{false};
    std::atomic<int> planted{0};
    std::thread attacker(attack, shared.path(), key, std::cref(stop), std::ref(planted));
    int overwritten = 0, modeChanged = 0, becameLink = 0, failed = 0;
    for (int save = 1; save <= 1000; ++save) {
      try {
        const RemoteDocument document = bench::run(documents.open(doc));
        bench::run(documents.save(document, QString("v%1").arg(save), true));
      } catch (const std::exception&) {
        ++failed;  // refused, as it must be when the document became a link
      }
      if (readAll(key) != "private") {
        ++overwritten;
        QFile file(key);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("private");
      }
      if ((modeOf(key) & 07777) != 0600) {
        ++modeChanged;
        ::chmod(QFile::encodeName(key).constData(), 0600);
      }
      if (S_ISLNK(modeOf(doc))) {
        ++becameLink;
        ::unlink(QFile::encodeName(doc).constData());
        bench::run(browser.upload(doc, "v0", {}, 0664));
      }
    }
    stop = true;
    attacker.join();
    state.counters["saves"] = 1000;
    state.counters["links_planted"] = planted.load();
    state.counters["private_file_overwritten"] = overwritten;
    state.counters["private_file_mode_changed"] = modeChanged;
    state.counters["document_became_link"] = becameLink;
    state.counters["saves_refused"] = failed;
  }
}
BENCHMARK(BM_ThousandSavesBesideAnAttackerOnTheTemporaryNames)->Iterations(1)->Unit(benchmark::kMillisecond);

// The save as it went before: a fixed temporary name, opened with truncation (following a
// link there), its mode set by path, then renamed into place.
QCoro::Task<void> saveTheOldWay(SftpBrowser& browser, QString path, QString text, int mode) {
  const QByteArray bytes = DocumentText::applyLineEnding(text, LineEnding::lf).toUtf8();
  const QString temporary = path + QStringLiteral(".quorindal-tmp");
  QCoro::Task<void> clearing = SftpOps::removeQuietly(browser, temporary);
  co_await std::move(clearing);
  QCoro::Task<void> writing = browser.upload(temporary, bytes, {}, 0600);
  co_await std::move(writing);
  QCoro::Task<void> chmodding = browser.chmod(temporary, mode);
  co_await std::move(chmodding);
  QCoro::Task<void> placing = SftpOps::replaceFile(browser, temporary, path);
  co_await std::move(placing);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_TenMiBDocumentSavedOverSshdBeforeAndAfter(benchmark::State& state) {
  bench::ensureApplication();
  test::TestSshServer sshd;
  std::unique_ptr<SshTransport> transport = test::connectTo(sshd, test::passwordOf(sshd));
  std::shared_ptr<SftpBrowser> browser = bench::run(transport->openSftp());
  const QString path = sshd.home() + QStringLiteral("/document.txt");
  QByteArray text(10 * 1024 * 1024, 'a');
  for (qsizetype at = 80; at < text.size(); at += 81) text[at] = '\n';
  bench::run(browser->upload(path, text, {}, 0644));
  RemoteDocuments documents(*browser, 16 * 1024 * 1024);
  std::vector<double> before, after;
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      QElapsedTimer timer;
      timer.start();
      bench::run(saveTheOldWay(*browser, path, QString::fromLatin1(text), 0644));
      before.push_back(timer.nsecsElapsed() / 1e6);
      const RemoteDocument document = bench::run(documents.open(path));
      timer.restart();
      bench::run(documents.save(document, QString::fromLatin1(text), true));
      after.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.SetIterationTime(median(after) / 1e3);
  }
  state.counters["before_ms"] = median(before);
  state.counters["after_ms"] = median(after);
  state.counters["after_over_before"] = median(after) / median(before);
  bench::run(transport->close());
}
BENCHMARK(BM_TenMiBDocumentSavedOverSshdBeforeAndAfter)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
