// The file-operation interface behaves alike on every side it serves.
#include "ssh/files/browser_sides_list.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"

#include <gtest/gtest.h>
#include <QFile>

namespace quorindal::test {
namespace {

// Each test gets a side through its parameter and reaches it only through the shared interface.
// Where sides may differ, the test asks the side or the browser first and checks the answer that
// belongs to it.
class BrowserContract : public testing::TestWithParam<NamedSide> {
 protected:
  // The side is made anew for each test, so files left by one test are not seen through the same
  // side object by the next.
  void SetUp() override { side_ = GetParam().make(); }

  SftpBrowser& b() { return side_->browser(); }
  QString at(const QString& relative) const { return side_->path(relative); }
  std::optional<SftpEntry> stat(const QString& relative, bool follow = true) {
    return side_->run(b().stat(at(relative), follow));
  }
  // Sorted, because the order of a listing is not part of the contract.
  QStringList names(const QString& relative) {
    QStringList result;
    for (const SftpEntry& entry : side_->run(b().list(at(relative)))) result.append(entry.name);
    result.sort();
    return result;
  }
  // Runs a task that must fail and gives back the kind, checking on the way that the failure
  // carries a message. An exception of another type passes through and fails the test. If nothing
  // is thrown, the recorded failure counts even where the caller expects the kind returned at the
  // end.
  template <typename T>
  SftpFailureKind failureOf(QCoro::Task<T> task) {
    try {
      side_->run(std::move(task));
    } catch (const SftpFailure& failure) {
      EXPECT_FALSE(failure.message().isEmpty());
      return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return SftpFailureKind::other;
  }

  std::unique_ptr<BrowserSide> side_;
};

TEST_P(BrowserContract, ListsAFolderAloneWithOrWithoutItsTrailingSlash) {
  side_->make({"srv/", "srv/B/", "srv/a", "srv/B/inner"});
  // Both spellings must give the same entry paths, with no doubled slash, and only direct
  // children: "srv/B/inner" must not show up.
  for (const QString& folder : {at("srv"), at("srv/")}) {
    QStringList paths;
    for (const SftpEntry& entry : side_->run(b().list(folder))) paths.append(entry.path);
    paths.sort();
    EXPECT_EQ(paths, QStringList({at("srv/B"), at("srv/a")}));
  }
  EXPECT_EQ(failureOf(b().list(at("missing"))), SftpFailureKind::notFound);
}

TEST_P(BrowserContract, StatReportsFilesFoldersAndLinksAsAskedAndNoneForNothing) {
  side_->make({"dir/", "file", "dir-link -> dir", "dangling -> nowhere"}, "12345");
  const std::optional<SftpEntry> file = stat("file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->name, "file");
  EXPECT_EQ(file->path, at("file"));
  EXPECT_FALSE(file->isDir || file->isLink);
  // The five bytes are the content "12345" given to make above.
  EXPECT_EQ(file->size, 5);
  EXPECT_TRUE(file->modified && file->mode);
  // An owner is reported exactly on the sides that say they have one.
  EXPECT_EQ(side_->reportsOwners(), file->uid.has_value());

  // The same link is asked about twice: followed, it is a folder and no link; not followed, a link
  // and no folder. The name stays that of the link in both cases.
  const std::optional<SftpEntry> followed = stat("dir-link");
  const std::optional<SftpEntry> itself = stat("dir-link", false);
  ASSERT_TRUE(followed && itself);
  EXPECT_TRUE(followed->isDir && !followed->isLink);
  EXPECT_TRUE(!itself->isDir && itself->isLink);
  EXPECT_EQ(followed->name, "dir-link");

  EXPECT_FALSE(stat("missing"));
  // Followed, a dangling link is nothing, or (on this computer) the link itself.
  const std::optional<SftpEntry> nowhere = stat("dangling");
  EXPECT_TRUE(!nowhere || (nowhere->isLink && !nowhere->isDir));
  const std::optional<SftpEntry> dangling = stat("dangling", false);
  ASSERT_TRUE(dangling);
  EXPECT_TRUE(dangling->isLink);
  EXPECT_EQ(side_->run(b().readLink(at("dangling"))), "nowhere");

  bool sawLink = false;
  for (const SftpEntry& entry : side_->run(b().list(side_->root()))) {
    // A listing does not follow links, so the entry must still say that it is one.
    if (entry.name == "dir-link") sawLink = entry.isLink;
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
  }
  EXPECT_TRUE(sawLink);
}

TEST_P(BrowserContract, CreatesAndRemovesOneStepAtATime) {
  side_->make({"dir/", "dir/.hidden", "link -> dir"});
  // SFTP version 3 has no status for these two: the server says "Failure".
  const SftpFailureKind vague = SftpFailureKind::other;
  EXPECT_EQ(failureOf(b().mkdir(at("dir"))), side_->preciseKinds() ? SftpFailureKind::exists : vague);
  EXPECT_EQ(failureOf(b().mkdir(at("no/such/parent"))), SftpFailureKind::notFound);
  // The only thing in the folder is a hidden file, which still counts as content.
  EXPECT_EQ(failureOf(b().remove(at("dir"))), side_->preciseKinds() ? SftpFailureKind::notEmpty : vague);
  EXPECT_EQ(failureOf(b().remove(at("missing"))), SftpFailureKind::notFound);

  side_->run(b().remove(at("link")));  // the link, not what it points to
  EXPECT_FALSE(stat("link", false));
  // If remove had followed the link, the folder's content would have been touched.
  EXPECT_EQ(names("dir"), QStringList({".hidden"}));
  side_->run(b().remove(at("dir/.hidden")));
  side_->run(b().remove(at("dir")));
  EXPECT_FALSE(stat("dir"));

  side_->run(b().mkdir(at("private"), 0700));
  // The mode must be exactly the one asked for, also right after creation.
  EXPECT_EQ(stat("private")->mode, 0700);
}

TEST_P(BrowserContract, RenamesAndReplacesOnlyWhereItSaysSo) {
  side_->make({"a", "dir/", "dir/inner"}, "old");
  side_->run(b().upload(at("b"), "new"));
  side_->run(b().rename(at("dir"), at("moved")));
  EXPECT_EQ(names("moved"), QStringList({"inner"}));
  EXPECT_FALSE(stat("dir"));

  // Sides may differ on a taken target, but must say so beforehand. One that replaces leaves "new"
  // in a and no b; one that does not must throw and leave "old" in place.
  if (b().renameReplaces()) {
    side_->run(b().rename(at("b"), at("a")));
    EXPECT_EQ(side_->run(b().download(at("a"))), "new");
    EXPECT_FALSE(stat("b"));
  } else {
    EXPECT_ANY_THROW(side_->run(b().rename(at("b"), at("a"))));
    EXPECT_EQ(side_->run(b().download(at("a"))), "old");
  }
  EXPECT_EQ(failureOf(b().rename(at("missing"), at("x"))), SftpFailureKind::notFound);
}

TEST_P(BrowserContract, WholeFilesGoBothWaysWithTheirModes) {
  std::vector<std::pair<qint64, std::optional<qint64>>> reports;
  side_->run(b().upload(at("empty"), QByteArray(),
                        [&](qint64 done, std::optional<qint64> total) { reports.emplace_back(done, total); }));
  // Even a file without bytes must report its progress at least once, ending with 0 of 0, so a
  // caller that waits for the last report gets one.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(qint64(0), std::optional<qint64>(0)));
  EXPECT_EQ(stat("empty")->size, 0);

  QByteArray bytes(300 * 1024, '\0');
  // The pattern repeats every 251 bytes, which divides no power of two, so blocks of such a size
  // that were swapped or repeated would show in the comparison.
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  side_->run(b().upload(at("secret"), bytes, {}, 0600));
  EXPECT_EQ(stat("secret")->mode, 0600);
  EXPECT_EQ(side_->run(b().download(at("secret"))), bytes);
  // One byte more than the limit lets a caller tell a file that is too long from one of exactly
  // 1000 bytes.
  EXPECT_EQ(side_->run(b().download(at("secret"), {}, 1000)).size(), 1001);  // stops once past the limit

  side_->run(b().chmod(at("secret"), 0640));
  // The mode given applies to new files only, so 0640 must survive. The 307200 bytes from before
  // must be gone as well, leaving just the five new ones.
  side_->run(b().upload(at("secret"), "short", {}, 0600));  // an existing file keeps its mode
  EXPECT_EQ(stat("secret")->mode, 0640);
  EXPECT_EQ(side_->run(b().download(at("secret"))), "short");

  side_->make({"dir/"});
  EXPECT_ANY_THROW(side_->run(b().download(at("dir"))));
}

TEST_P(BrowserContract, StreamsFilesThroughLocalFilesAndStopsWhenCancelled) {
  QTemporaryDir local;
  const QString source = local.filePath("source");
  // The 17 bytes past 3 MiB leave a last piece that is not full, which a loop over whole blocks
  // would lose.
  QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7) % 253);
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  // Closing writes out what is still buffered; the upload opens the file by its path and must find
  // all of it.
  file.close();

  qint64 lastDone = -1;
  std::optional<qint64> lastTotal;
  // The callback writes to locals of this test, and the flag is shared so that it can be set from
  // outside the transfer.
  TransferControl control{[&](qint64 done, std::optional<qint64> total) {
                            lastDone = done;
                            lastTotal = total;
                          },
                          std::make_shared<std::atomic<bool>>(false)};
  side_->run(b().uploadFromFile(source, at("big"), control, 0600));
  // The last report must cover the whole file, in bytes done and in the total.
  EXPECT_EQ(lastDone, bytes.size());
  EXPECT_EQ(lastTotal, bytes.size());
  EXPECT_EQ(stat("big")->mode, 0600);

  const QString back = local.filePath("back");
  side_->run(b().downloadToFile(at("big"), back, control));
  QFile received(back);
  ASSERT_TRUE(received.open(QIODevice::ReadOnly));
  EXPECT_EQ(received.readAll(), bytes);
  // The local copy must not be readable by group or others.
  EXPECT_EQ(received.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

  // The flag stays set in the shared control, so this has to come after the transfers that should
  // succeed. Both directions must notice it and throw their own exception type, not an SftpFailure
  // kind.
  control.cancelled->store(true);
  EXPECT_THROW(side_->run(b().downloadToFile(at("big"), local.filePath("never"), control)), TransferCancelled);
  EXPECT_THROW(side_->run(b().uploadFromFile(source, at("never"), control)), TransferCancelled);
}

TEST_P(BrowserContract, ModesOwnersLinksAndRealPaths) {
  side_->make({"dir/", "dir/file", "dir/up -> ..", "abs -> " + at("dir")});
  // The leading 4 is the set-user-ID bit, so the check covers more than the nine permission bits.
  side_->run(b().chmod(at("dir/file"), 04751));
  EXPECT_EQ(stat("dir/file")->mode, 04751);

  EXPECT_EQ(side_->run(b().readLink(at("dir/up"))), "..");
  // The path goes up from dir to the root, through abs back into dir, and so ends at dir/file.
  // Both sides are resolved, since the root may itself lie behind a link.
  EXPECT_EQ(side_->run(b().realPath(at("dir/up/abs/file"))), side_->run(b().realPath(at("dir/file"))));
  EXPECT_EQ(SftpPaths::baseName(side_->run(b().realPath(at("abs")))), "dir");
  EXPECT_EQ(failureOf(b().realPath(at("missing/x"))), SftpFailureKind::notFound);

  if (side_->canChown()) {
    // The file is given the group it already has, a change that needs no special rights, and the
    // absent user id leaves the owner out of the request.
    const qint64 gid = *stat("dir/file")->gid;
    side_->run(b().chown(at("dir/file"), std::nullopt, gid));
    EXPECT_EQ(stat("dir/file")->gid, gid);
  } else {
    EXPECT_EQ(failureOf(b().chown(at("dir/file"), 0, 0)), SftpFailureKind::unsupported);
  }
}

TEST_P(BrowserContract, HomeIsAnAbsoluteFolderAndCloseIsFinal) {
  const QString home = side_->run(b().home());
  EXPECT_TRUE(home.startsWith('/'));
  EXPECT_FALSE(b().isClosed());
  side_->run(b().close());
  EXPECT_TRUE(b().isClosed());
  // Closing a second time must pass without an exception.
  side_->run(b().close());
}

// A new file is made only where nothing stands: what is there, a link to nowhere included,
// keeps its content.
TEST_P(BrowserContract, CreatesANewFileOnlyWhereNothingIs) {
  side_->make({"taken", "dir/", "dangling -> nowhere"}, "kept");
  side_->run(b().createNew(at("new"), 0600));
  const std::optional<SftpEntry> made = stat("new");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->size, 0);
  EXPECT_EQ(made->mode, 0600);
  // The file made just above is in the list too: a second createNew on the same name must be
  // refused, even though the file is empty.
  for (const char* name : {"taken", "dir", "dangling", "new"}) {
    EXPECT_EQ(failureOf(b().createNew(at(name))), SftpFailureKind::exists) << name;
  }
  EXPECT_EQ(side_->run(b().download(at("taken"))), "kept");
  // Creating through the link would have made "nowhere"; the link must still be there as a link.
  EXPECT_TRUE(stat("dangling", false)->isLink);
  EXPECT_EQ(failureOf(b().createNew(at("missing/new"))), SftpFailureKind::notFound);
}

// Runs every test above once for each side in the list, with sideName giving the suffix that tells
// them apart in the results.
INSTANTIATE_TEST_SUITE_P(Sides, BrowserContract, testing::ValuesIn(allSides()), sideName);

}  // namespace
}  // namespace quorindal::test
