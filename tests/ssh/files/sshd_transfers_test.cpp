// Files of any size over a real SSH connection: whole both ways with their progress, stopped
// at once when cancelled, and cut by a broken network without harm to the file they replace.
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/ssh_client_sftp_browser.h"
#include "ssh/files/test_local_files.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_transport.h"
#include "support/fault_proxy.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kMiB = 1024 * 1024;

QByteArray sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result().toHex();
}

class SshdTransfers : public testing::Test {
 protected:
  void SetUp() override { local_->saveFolder = dir_.path(); }

  // A connection to the fixture, straight or through `port` (a fault proxy).
  void connect(std::optional<quint16> port = std::nullopt) {
    SshClientConnector connector(nullptr);
    RecordingVerifier verifier;
    const SshEndpoint endpoint{sshd_.host(), port.value_or(sshd_.port()), sshd_.user()};
    transport_ = runTask(connector.connect(passwordOf(sshd_), endpoint, 10s, verifier.function()), 30s);
    browser_ = runTask(transport_->openSftp(), 30s);
    EngineSftpBrowser::Options options;
    options.downloadFolder = dir_.filePath("downloads");
    auto browser = browser_;
    service_ = EngineSftpBrowser::create(
        [browser]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
          return
              [](std::shared_ptr<SftpBrowser> b) -> QCoro::Task<std::shared_ptr<SftpBrowser>> { co_return b; }(browser);
        },
        local_, options);
  }
  // A local file of `size` bytes that no two runs share.
  QString localFile(const QString& name, qint64 size) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(kMiB, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
    return path;
  }
  QString remote(const QString& name) const { return sshd_.home() + '/' + name; }
  const SftpTransfer& row(int index) const { return service_->transfers().value().at(index); }
  // Every `done` a row showed, in order.
  std::shared_ptr<QList<qint64>> recordProgress(const QString& id) {
    auto seen = std::make_shared<QList<qint64>>();
    QObject::connect(&service_->transfers(), &NotifierSignals::changed, [this, id, seen] {
      for (const SftpTransfer& transfer : service_->transfers().value()) {
        if (transfer.id == id && (seen->isEmpty() || seen->last() != transfer.done)) seen->append(transfer.done);
      }
    });
    return seen;
  }

  TestSshServer sshd_;
  QTemporaryDir dir_;
  std::shared_ptr<TestLocalFiles> local_ = std::make_shared<TestLocalFiles>();
  std::unique_ptr<SshTransport> transport_;
  std::shared_ptr<SftpBrowser> browser_;
  std::shared_ptr<EngineSftpBrowser> service_;
};

TEST_F(SshdTransfers, TwoHundredMebibytesGoBothWaysWholeWithProgress) {
  connect();
  constexpr qint64 kSize = 200 * kMiB;
  const QString source = localFile("source.bin", kSize);
  const QByteArray hash = sha256Of(source);

  const auto uploadSeen = recordProgress("t0");
  QElapsedTimer clock;
  clock.start();
  runTask(service_->uploadFile(sshd_.home(), {"big.bin", source}), 120s);
  const qint64 uploadMs = clock.restart();
  EXPECT_EQ(row(0), (SftpTransfer{"t0", "big.bin", SftpTransferDirection::upload, kSize, kSize, std::nullopt}));
  EXPECT_EQ(sha256Of(remote("big.bin")), hash);

  const auto downloadSeen = recordProgress("t1");
  runTask(service_->download(remote("big.bin")), 120s);
  const qint64 downloadMs = clock.elapsed();
  EXPECT_EQ(row(1), (SftpTransfer{"t1", "big.bin", SftpTransferDirection::download, kSize, kSize, std::nullopt}));
  EXPECT_EQ(sha256Of(dir_.filePath("big.bin")), hash);
  EXPECT_TRUE(QDir(dir_.filePath("downloads")).entryList(QDir::Files).isEmpty());

  // Progress rises step by step, at most ten times a second (and once more at the end).
  for (const auto& [seen, ms] : {std::pair{uploadSeen, uploadMs}, std::pair{downloadSeen, downloadMs}}) {
    EXPECT_EQ(seen->last(), kSize);
    EXPECT_TRUE(std::is_sorted(seen->begin(), seen->end()));
    EXPECT_LE(seen->size(), ms / 100 + 3) << ms << " ms";
    if (ms > 300) {
      EXPECT_GE(seen->size(), 3) << "no progress shown during " << ms << " ms";
    }
  }
}

// A terminal on the same connection goes on answering while a large file moves either way:
// the transfer takes its turns beside the shell's channel instead of holding it up until the
// file is done.
TEST_F(SshdTransfers, AShellOnTheSameConnectionAnswersWhileAFileMovesEitherWay) {
  connect();
  constexpr qint64 kSize = 256 * kMiB;
  const QString source = localFile("source.bin", kSize);
  const auto shell = runTask(transport_->openShell(80, 24, QStringLiteral("cat")), 30s);
  QByteArray shown;
  QObject::connect(shell.get(), &SshShell::output, [&shown](const QByteArray& block) { shown += block; });

  const auto answersDuring = [&](QCoro::Task<void> moving, int rowIndex, const QByteArray& marker) {
    ASSERT_TRUE(
        waitUntil([&] { return service_->transfers().value().size() > rowIndex && row(rowIndex).done > 0; }, 60s));
    shell->write(marker + "\n");
    ASSERT_TRUE(waitUntil([&] { return shown.count(marker) >= 2; }, 60s))
        << "the shell never answered";  // echo and cat
    EXPECT_LT(row(rowIndex).done, kSize) << "the shell answered only once the file was done";
    runTask(std::move(moving), 120s);
    EXPECT_EQ(row(rowIndex).done, kSize);
    EXPECT_FALSE(row(rowIndex).error);
  };
  answersDuring(service_->uploadFile(sshd_.home(), {"big.bin", source}), 0, "during-upload");
  answersDuring(service_->download(remote("big.bin")), 1, "during-download");
  runTask(shell->close(), 10s);
}

TEST_F(SshdTransfers, ACancelledUploadStopsWithWhatWasInFlight) {
  // A slow path, so that what moves while the cancel travels to the I/O thread stays small.
  FaultProxy proxy(sshd_.host(), sshd_.port());
  proxy.delay(50ms);
  connect(proxy.port());
  constexpr qint64 kSize = 64 * kMiB;
  const QString source = localFile("big.bin", kSize);
  auto stop = std::make_shared<std::atomic<bool>>(false);
  qint64 doneWhenCancelled = -1;
  TransferControl control{[&](qint64 done, std::optional<qint64>) {
                            if (doneWhenCancelled < 0 && done > 0) {
                              doneWhenCancelled = done;
                              stop->store(true);
                            }
                          },
                          stop};
  EXPECT_THROW(runTask(browser_->uploadFromFile(source, remote("partial.bin"), control), 60s), TransferCancelled);
  ASSERT_GT(doneWhenCancelled, 0);
  // What was written past the point of cancelling is the writes already on their way (and
  // what a busy machine lets through before the cancel is seen: 1 MiB at most on this path).
  const qint64 window = SshClientSftpBrowser::kWritesInFlight * qint64(SftpServerInfo::kLargestChunk);
  EXPECT_LE(QFileInfo(remote("partial.bin")).size(), doneWhenCancelled + window + kMiB);
  EXPECT_LT(QFileInfo(remote("partial.bin")).size(), kSize);

  // Through the service: the row stays cancelled and the file it would have replaced is kept.
  sshd_.writeHomeFile("target.bin", "old", 0640);
  QObject::connect(&service_->transfers(), &NotifierSignals::changed, [this] {
    const SftpTransfer& first = row(0);
    if (first.done > 0 && !first.error) service_->cancelTransfer(first.id);
  });
  runTask(service_->uploadFile(sshd_.home(), {"target.bin", source}), 60s);
  EXPECT_EQ(row(0).error, "cancelled");
  EXPECT_LT(row(0).done, kSize);
  EXPECT_EQ(sshd_.readHomeFile("target.bin"), "old");
  EXPECT_TRUE(QDir(sshd_.home()).entryList({"target.bin.quorindal-tmp*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(SshdTransfers, ACutConnectionEndsTheTransferWithItsErrorAndKeepsTheTarget) {
  FaultProxy proxy(sshd_.host(), sshd_.port());
  QObject cutting;  // ends with the proxy, before the fixture's service
  connect(proxy.port());
  sshd_.writeHomeFile("target.bin", "old", 0640);
  const QString source = localFile("big.bin", 200 * kMiB);
  QObject::connect(&service_->transfers(), &NotifierSignals::changed, &cutting, [&] {
    if (row(0).done > 0 && proxy.mode() == FaultProxy::Mode::pass) proxy.reset();
  });
  runTask(service_->uploadFile(sshd_.home(), {"target.bin", source}), 60s);
  ASSERT_TRUE(row(0).error);
  EXPECT_FALSE(row(0).error->isEmpty());
  EXPECT_NE(row(0).error, "cancelled");
  EXPECT_EQ(sshd_.readHomeFile("target.bin"), "old");
  EXPECT_EQ(sshd_.homeFileMode("target.bin"), 0640);

  // A download cut the same way leaves nothing on this side.
  proxy.pass();
  connect(proxy.port());
  sshd_.writeHomeFile("far.bin", QByteArray(64 * kMiB, 'f'));
  QObject::connect(&service_->transfers(), &NotifierSignals::changed, &cutting, [&] {
    if (row(0).done > 0 && proxy.mode() == FaultProxy::Mode::pass) proxy.reset();
  });
  runTask(service_->download(remote("far.bin")), 60s);
  ASSERT_TRUE(row(0).error);
  EXPECT_NE(row(0).error, "cancelled");
  EXPECT_FALSE(QFile::exists(dir_.filePath("far.bin")));
  EXPECT_TRUE(QDir(dir_.filePath("downloads")).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace quorindal::test
