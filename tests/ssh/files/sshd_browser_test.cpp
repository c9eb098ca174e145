// What only a real host shows: its refusals, the 32-bit owner ids of SFTP, and saving
// documents on a server that refuses to change modes.
#include "ssh/files/browser_sides.h"
#include "ssh/files/remote_documents.h"
#include "ssh/files/scripted_browser.h"
#include "ssh/files/sftp_failure.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorindal::test {
namespace {

template <typename T>
std::optional<SftpFailure> failureOf(BrowserSide& side, QCoro::Task<T> task) {
  try {
    side.run(std::move(task));
  } catch (const SftpFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

TEST(SshdBrowser, RefusedStatsAndOwnerIdsBeyondThirtyTwoBits) {
  const std::unique_ptr<BrowserSide> side = sshdSide(QString());
  SftpBrowser& b = side->browser();
  side->make({"closed/", "closed/inside", "mine"});
  side->run(b.chmod(side->path("closed"), 0));
  const std::optional<SftpFailure> refused = failureOf(*side, b.stat(side->path("closed/inside")));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind(), SftpFailureKind::permissionDenied);
  side->run(b.chmod(side->path("closed"), 0700));

  const SftpEntry before = *side->run(b.stat(side->path("mine")));
  // 4294967296 would reach the server as 0: root.
  for (const qint64 id : {qint64(4294967296LL), qint64(-1)}) {
    const std::optional<SftpFailure> tooLarge = failureOf(*side, b.chown(side->path("mine"), id, std::nullopt));
    ASSERT_TRUE(tooLarge) << id;
    EXPECT_EQ(tooLarge->message(), "Owner or group id out of range: " + QString::number(id));
    EXPECT_TRUE(failureOf(*side, b.chown(side->path("mine"), std::nullopt, id))) << id;
  }
  // Only the group given: the owner stays as it was.
  side->run(b.chown(side->path("mine"), std::nullopt, before.gid));
  const SftpEntry after = *side->run(b.stat(side->path("mine")));
  EXPECT_EQ(after.uid, before.uid);
  EXPECT_EQ(after.gid, before.gid);
}

// internal-sftp -P setstat,fsetstat: no mode or owner can be set after a file was created.
TEST(SshdBrowser, DocumentsSaveWhereModesCannotBeChangedAndStayPrivate) {
  const std::unique_ptr<BrowserSide> side = sshdSide(QStringLiteral("internal-sftp -P setstat,fsetstat"));
  SftpBrowser& b = side->browser();
  ScriptedBrowser scripted(b);
  RemoteDocuments documents(scripted);
  side->make({"secret.conf"}, "token=1");
  EXPECT_TRUE(failureOf(*side, b.chmod(side->path("secret.conf"), 0600)));  // refused indeed
  // Made owner-only through the temporary file of a first save, which the server allows.
  side->run(b.upload(side->path("secret.tmp"), "token=1", {}, 0600));
  side->run(b.rename(side->path("secret.tmp"), side->path("secret.conf")));

  // Every temporary file there is, at every step, owner-only.
  QList<int> temporaryModes;
  scripted.before = [&](const QString& call) {
    if (call.startsWith("list ")) return;
    for (const SftpEntry& entry : side->run(b.list(side->root()))) {
      if (entry.name.contains(".quorindal-tmp")) temporaryModes.append(*entry.mode);
    }
  };
  const RemoteDocument secret = side->run(documents.open(side->path("secret.conf")));
  ASSERT_EQ(side->run(documents.save(secret, "token=2")).status, SaveStatus::saved);
  EXPECT_FALSE(temporaryModes.isEmpty());
  EXPECT_EQ(temporaryModes.count(0600), temporaryModes.size());
  EXPECT_EQ(side->run(b.stat(side->path("secret.conf")))->mode, 0600);
  EXPECT_EQ(side->run(b.download(side->path("secret.conf"))), "token=2");

  // A file others may read cannot give its mode to the new one: the text goes into it in place.
  scripted.before = nullptr;
  side->make({"shared.txt"}, "v1");
  const int sharedMode = *side->run(b.stat(side->path("shared.txt")))->mode;
  const RemoteDocument shared = side->run(documents.open(side->path("shared.txt")));
  ASSERT_EQ(side->run(documents.save(shared, "v2")).status, SaveStatus::saved);
  EXPECT_EQ(side->run(b.download(side->path("shared.txt"))), "v2");
  EXPECT_EQ(side->run(b.stat(side->path("shared.txt")))->mode, sharedMode);
  EXPECT_EQ(side->run(b.list(side->root())).size(), 2);
}

}  // namespace
}  // namespace quorindal::test
