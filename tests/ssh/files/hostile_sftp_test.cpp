// Our SFTP client against a server that lists names no honest server sends, answers an open
// with an empty handle, or never answers it.
#include "ssh/files/sftp/sftp_wire.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/ssh_client_sftp_browser.h"
#include "support/hostile_sftp_server.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<SshClientSftpBrowser> browserOver(HostileSftpServer::Script script) {
  return std::make_shared<SshClientSftpBrowser>(std::make_shared<HostileSftpServer>(std::move(script)));
}

// Each of these names would lead a walk back into the folder or out of it: "./" made a
// recursive delete grow without end.
TEST(HostileSftpServer, NamesThatAreNoFileNamesEndTheListingAndEveryWalkNamingTheFolder) {
  const QByteArray names[] = {QByteArray(), "./", "x/..", "a/b", QByteArray("a\0b", 3), "/etc"};
  for (const QByteArray& name : names) {
    const auto browser = browserOver({.listing = {"fine", name}});
    const QString expected = "The server listed a name that is no file name in /srv";
    for (int walk = 0; walk < 3; ++walk) {
      try {
        if (walk == 0) runTask(browser->list("/srv"), 10s);
        if (walk == 1) runTask(SftpOps::deleteRecursive(*browser, "/srv"), 10s);
        if (walk == 2) runTask(SftpOps::copy(*browser, "/srv", "/copy"), 10s);
        ADD_FAILURE() << "accepted " << name.toPercentEncoding().toStdString() << " in walk " << walk;
      } catch (const SftpFailure& failure) {
        EXPECT_EQ(failure.message(), expected) << name.toPercentEncoding().toStdString();
      }
    }
  }
  const auto sound = browserOver({.listing = {"a", ".hidden", "..x", "…"}});
  EXPECT_EQ(runTask(sound->list("/srv"), 10s).size(), 4);
}

// A server whose folders hold themselves under a sound name ("loop" listed in every folder)
// is walked no deeper than the bound.
TEST(HostileSftpServer, AFolderThatHoldsItselfIsWalkedToTheDepthBoundOnly) {
  const auto browser = browserOver({.listing = {"loop"}});
  try {
    runTask(SftpOps::deleteRecursive(*browser, "/srv"), 60s);
    ADD_FAILURE();
  } catch (const SftpFailure& failure) {
    EXPECT_TRUE(failure.message().startsWith("Folders nested too deep at /srv/loop/loop/"))
        << failure.message().toStdString();
  }
}

// Reads and writes are as large as the server says it takes (fewer requests for it to
// handle per byte), never larger than we take, and the SFTP minimum when it says nothing.
TEST(HostileSftpServer, TransfersUseTheLargestRequestsTheServerTakes) {
  struct Case {
    std::optional<quint64> limit;
    quint64 expected;
  };
  const Case cases[] = {{std::nullopt, 32 * 1024}, {128 * 1024, 128 * 1024}, {261120, 261120}, {4 << 20, 256 * 1024}};
  constexpr qsizetype kSize = 3 * 1024 * 1024 + 5;
  QByteArray file(kSize, Qt::Uninitialized);
  for (qsizetype i = 0; i < kSize; ++i) file[i] = char(i * 7);
  for (const Case& which : cases) {
    auto server = std::make_shared<HostileSftpServer>(HostileSftpServer::Script{.limit = which.limit, .file = file});
    SshClientSftpBrowser browser(server);
    runTask(browser.upload("/srv/up", file, {}, std::nullopt), 10s);
    EXPECT_EQ(runTask(browser.download("/srv/down", {}, std::nullopt), 10s), file);
    const QString label = which.limit ? QString::number(*which.limit) : QStringLiteral("no limits");
    // Every write but the last is a whole one.
    const QList<quint64>& writes = server->lengths(sftp::WRITE);
    EXPECT_EQ(writes.size(), qsizetype(kSize / which.expected) + 1) << label.toStdString();
    EXPECT_EQ(*std::max_element(writes.begin(), writes.end()), which.expected) << label.toStdString();
    // Reads ask for whole ones, also past the end that they do not know yet.
    const QList<quint64>& reads = server->lengths(sftp::READ);
    EXPECT_GE(std::count(reads.begin(), reads.end(), which.expected), qsizetype(kSize / which.expected) + 1)
        << label.toStdString();
    EXPECT_EQ(*std::max_element(reads.begin(), reads.end()), which.expected) << label.toStdString();
  }
}

TEST(HostileSftpServer, AnEmptyHandleIsAProtocolErrorNotAHang) {
  auto server = std::make_shared<HostileSftpServer>(
      HostileSftpServer::Script{.open = HostileSftpServer::OpenAnswer::emptyHandle});
  SshClientSftpBrowser browser(server);
  EXPECT_THROW(runTask(browser.upload("/srv/f", "bytes", {}, std::nullopt), 10s), SftpProtocolError);
  EXPECT_EQ(server->requests(sftp::WRITE), 0);
  EXPECT_TRUE(browser.isClosed());  // the channel cannot be trusted any more
}

// Cancelling ends a transfer whatever it waits for, an open the server never answers included.
TEST(HostileSftpServer, CancellingEndsATransferWaitingForAnOpenThatNeverComes) {
  QTemporaryFile local;
  ASSERT_TRUE(local.open());
  local.write("data");
  local.close();
  for (const bool upload : {false, true}) {
    auto server =
        std::make_shared<HostileSftpServer>(HostileSftpServer::Script{.open = HostileSftpServer::OpenAnswer::never});
    SshClientSftpBrowser browser(server);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(200ms, [stop] { stop->store(true); });
    const TransferControl control{{}, stop};
    EXPECT_THROW(runTask(upload ? browser.uploadFromFile(local.fileName(), "/srv/f", control, std::nullopt)
                                : browser.downloadToFile("/srv/f", local.fileName(), control),
                         10s),
                 TransferCancelled)
        << "upload: " << upload;
    EXPECT_EQ(server->requests(sftp::OPEN), 1);
  }
}

}  // namespace
}  // namespace quorindal::test
