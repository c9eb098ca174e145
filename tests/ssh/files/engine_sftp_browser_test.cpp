// The screens' files service over every side.
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/browser_sides_list.h"
#include "ssh/files/scripted_browser.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/test_local_files.h"
#include "support/temp_support_dir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace quorindal::test {
namespace {

// Runs the service against one side, with a ScriptedBrowser between the service and the side's
// browser. The script records the service's calls and can break into them, while the helpers below
// read results straight from the side's browser, so checks neither show up in the record nor trip
// a hook.
class FilesServiceOnSides : public testing::TestWithParam<NamedSide> {
 protected:
  void SetUp() override {
    // The order is fixed: the script wraps the side's browser, and makeService() uses both the
    // script and the local files.
    side_ = GetParam().make();
    scripted_ = std::make_shared<ScriptedBrowser>(side_->browser());
    local_ = std::make_shared<TestLocalFiles>();
    local_->saveFolder = localDir_.path();
    service_ = makeService();
  }
  std::shared_ptr<EngineSftpBrowser> makeService() {
    EngineSftpBrowser::Options options;
    // run() advances only the side's own clock, so the service has to wait on that same one or its
    // waits would not end. For sides in real time ownClock_ stands still, as nothing here advances
    // it.
    options.clock = side_->clock() ? side_->clock() : &ownClock_;
    options.downloadFolder = localDir_.filePath("downloads");
    auto browser = scripted_;
    return EngineSftpBrowser::create(
        [browser]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
          // The browser is passed as a parameter because a coroutine keeps its parameters in its
          // frame, whereas captures live in the lambda object, which may be gone when the
          // coroutine resumes.
          return
              [](std::shared_ptr<SftpBrowser> b) -> QCoro::Task<std::shared_ptr<SftpBrowser>> { co_return b; }(browser);
        },
        local_, options);
  }
  QString at(const QString& relative) const { return side_->path(relative); }
  QByteArray read(const QString& relative) { return side_->run(side_->browser().download(at(relative))); }
  // The names in a folder of the side, sorted.
  QStringList namesIn(const QString& relative) {
    QStringList names;
    for (const SftpEntry& entry : side_->run(side_->browser().list(at(relative)))) names.append(entry.name);
    names.sort();
    return names;
  }
  // The false asks about the entry itself, so a link is reported as a link and not as its target.
  std::optional<SftpEntry> lstat(const QString& relative) {
    return side_->run(side_->browser().stat(at(relative), false));
  }
  // Gives the failure's message, or a fixed text when the task succeeds, so that a missing failure
  // shows up as a plain mismatch. Other exception types pass through to GoogleTest. Tasks with a
  // result go through discard() first.
  QString failureOf(QCoro::Task<void> task) {
    try {
      side_->run(std::move(task));
    } catch (const SftpFailure& failure) {
      return failure.message();
    }
    return "no failure";
  }
  QString localFile(const QString& name, const QByteArray& bytes) {
    const QString path = localDir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  const SftpTransfer& row(int index) const { return service_->transfers().value().at(index); }

  // Declared first so that it is destroyed last, after the side and the service working in it.
  TempSupportDir home_;  // the local side's home, where its trash goes
  std::unique_ptr<BrowserSide> side_;
  ManualClock ownClock_;
  QTemporaryDir localDir_;
  std::shared_ptr<ScriptedBrowser> scripted_;
  std::shared_ptr<TestLocalFiles> local_;
  std::shared_ptr<EngineSftpBrowser> service_;
};

TEST_P(FilesServiceOnSides, ListsFoldersFirstAndStatsWithoutFollowing) {
  side_->make({"b-dir/", "A-dir/", "apple", "Banana", "link -> apple"});
  QStringList names;
  for (const FileItem& item : side_->run(service_->list(side_->root()))) names.append(item.name);
  EXPECT_EQ(names.mid(0, 2), QStringList({"A-dir", "b-dir"}));
  // "apple" before "Banana" shows that case is ignored: in byte order the capital B would come
  // first. The link to a file is sorted among the files.
  EXPECT_EQ(names.mid(2), QStringList({"apple", "Banana", "link"}));
  const std::optional<FileItem> link = side_->run(service_->stat(at("link")));
  ASSERT_TRUE(link);
  EXPECT_TRUE(link->isLink);
  EXPECT_EQ(link->modeText.at(0), 'l');
  // A missing path gives an empty result here, not a failure.
  EXPECT_FALSE(side_->run(service_->stat(at("missing"))));
}

TEST_P(FilesServiceOnSides, CreatesRenamesAndMovesWithoutReplacingAnything) {
  side_->make({"srv/", "srv/a/", "srv/a/b/", "srv/taken/", "srv/taken/a", "srv/file"});
  EXPECT_EQ(failureOf(service_->createFile(at("srv/file"))), "Already exists: " + at("srv/file"));
  EXPECT_EQ(read("srv/file"), "content");
  side_->run(service_->createFile(at("srv/new")));
  EXPECT_EQ(read("srv/new"), "");

  EXPECT_EQ(failureOf(service_->rename(at("srv/new"), at("srv/file"))), "Already exists: " + at("srv/file"));
  EXPECT_EQ(read("srv/file"), "content");
  side_->run(service_->rename(at("srv/new"), at("srv/renamed")));

  // Moving an entry into the folder it already lies in is no conflict with itself; it keeps its
  // path.
  EXPECT_EQ(side_->run(service_->move(at("srv/a"), at("srv"))), (SftpPlacement{at("srv/a"), false}));
  EXPECT_EQ(failureOf(discard(service_->move(at("srv/a"), at("srv/a/b")))),
            "Cannot move a folder into itself: " + at("srv/a"));
  // The target folder already holds an "a", so the move is refused and names the path in the way.
  EXPECT_EQ(failureOf(discard(service_->move(at("srv/a"), at("srv/taken")))), "Already exists: " + at("srv/taken/a"));
  // Through a link, the folder lies inside the moved one though its path does not say so.
  side_->make({"srv/inside -> a/b"});
  EXPECT_EQ(failureOf(discard(service_->move(at("srv/a"), at("srv/inside")))),
            "Cannot move a folder into itself: " + at("srv/a"));
  EXPECT_TRUE(lstat("srv/a/b"));
  // A link may move into the folder it points to.
  EXPECT_EQ(side_->run(service_->move(at("srv/inside"), at("srv/a/b"))), (SftpPlacement{at("srv/a/b/inside"), false}));
  EXPECT_EQ(side_->run(service_->move(at("srv/renamed"), at("srv/a"))), (SftpPlacement{at("srv/a/renamed"), false}));
}

// The first copy is named "(copie)" and the next "(copie 2)"; for a file the suffix goes before
// the extension, so notes.txt becomes "notes (copie).txt". The link "parent -> .." must be copied
// as a link: followed, it would pull the surrounding folder, with the new copy in it, into the
// copy.
TEST_P(FilesServiceOnSides, DuplicatesBesideKeepingLinksInside) {
  side_->make({"site/", "site/index.html", "site/parent -> ..", "notes.txt"});
  EXPECT_EQ(side_->run(service_->duplicate(at("site"))), (SftpPlacement{at("site (copie)"), true}));
  EXPECT_EQ(side_->run(service_->duplicate(at("site"))), (SftpPlacement{at("site (copie 2)"), true}));
  EXPECT_TRUE(lstat("site (copie)/parent")->isLink);
  EXPECT_EQ(read("site (copie)/index.html"), "content");
  EXPECT_EQ(side_->run(service_->duplicate(at("notes.txt"))).path, at("notes (copie).txt"));
}

TEST_P(FilesServiceOnSides, RecursiveModeChangesLeaveLinkedTargetsAlone) {
  side_->make({"outside", "tree/", "tree/sub/", "tree/sub/file", "tree/out -> ../outside", "tree/dir-out -> ..",
               "link-to-tree -> tree"});
  // A known mode that differs from 0750, so a change that leaked through tree/out would show.
  // tree/dir-out leads to root() itself, which is checked for the same reason.
  side_->run(side_->browser().chmod(at("outside"), 0600));
  side_->run(service_->chmod(at("tree"), 0750, true));
  EXPECT_EQ(side_->run(side_->browser().stat(at("tree/sub/file")))->mode, 0750);
  EXPECT_EQ(side_->run(side_->browser().stat(at("tree/sub")))->mode, 0750);
  EXPECT_EQ(side_->run(side_->browser().stat(at("outside")))->mode, 0600);
  EXPECT_NE(side_->run(side_->browser().stat(side_->root()))->mode, 0750);

  // A link to a folder gets the change once and is not walked.
  scripted_->calls.clear();
  side_->run(service_->chmod(at("link-to-tree"), 0700, true));
  EXPECT_EQ(scripted_->callsStartingWith("chmod"), QStringList({"chmod " + at("link-to-tree") + " 700"}));
  // Still 0750 from the first change, which shows that the recursive flag did not carry 0700 below
  // the link's target.
  EXPECT_EQ(side_->run(side_->browser().stat(at("tree/sub")))->mode, 0750);
  EXPECT_TRUE(scripted_->callsStartingWith("list").isEmpty());
}

TEST_P(FilesServiceOnSides, UploadsReplaceWholeAndKeepTheMode) {
  side_->make({"dest/", "dest/config"}, "old");
  // A new file would hardly get 0640 by itself, so finding it after the upload shows that the mode
  // was carried over from the replaced file.
  side_->run(side_->browser().chmod(at("dest/config"), 0640));
  side_->run(service_->uploadFile(at("dest"), {"config", localFile("config", "new")}));
  side_->run(service_->uploadBytes(at("dest"), "empty", QByteArray()));
  EXPECT_EQ(read("dest/config"), "new");
  EXPECT_EQ(lstat("dest/config")->mode, 0640);
  EXPECT_EQ(namesIn("dest"), QStringList({"config", "empty"}));
  ASSERT_EQ(service_->transfers().value().size(), 2);
  EXPECT_EQ(row(0), (SftpTransfer{"t0", "config", SftpTransferDirection::upload, 3, 3, std::nullopt}));
  // For an empty upload the two numbers are 1 and 0, where the three-byte upload above has 3 and
  // 3.
  EXPECT_EQ(row(1), (SftpTransfer{"t1", "empty", SftpTransferDirection::upload, 1, 0, std::nullopt}));

  // Cut before the new file takes the place: the old one is whole, nothing is left beside it.
  scripted_->before = [](const QString& call) {
    if (call.startsWith("rename ")) throw SftpFailure(SftpFailureKind::other, "connection lost", "x");
  };
  // The task ends without throwing; the failure is found in the transfer's row.
  side_->run(service_->uploadFile(at("dest"), {"config", localFile("config2", "newer")}));
  EXPECT_EQ(row(2).error, "connection lost");
  EXPECT_EQ(read("dest/config"), "new");
  EXPECT_EQ(namesIn("dest"), QStringList({"config", "empty"}));
}

// Accepted downloads land in saveFolder, which is localDir_ itself, while the service's own
// downloadFolder is the "downloads" folder inside it.
TEST_P(FilesServiceOnSides, DownloadsGoWhereTheUserSaysOrEndCancelled) {
  side_->make({"file.bin"}, QByteArray(100000, 'z'));
  side_->run(service_->download(at("file.bin")));
  EXPECT_EQ(row(0), (SftpTransfer{"t0", "file.bin", SftpTransferDirection::download, 100000, 100000, std::nullopt}));
  QFile saved(localDir_.filePath("file.bin"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray(100000, 'z'));

  local_->accept = false;
  side_->run(service_->download(at("file.bin")));
  EXPECT_EQ(row(1).error, "cancelled");
  // The user still refuses at this point, so an error other than "cancelled" shows that the
  // missing file is reported as its own failure.
  side_->run(service_->download(at("missing")));
  EXPECT_TRUE(row(2).error && !row(2).error->isEmpty() && *row(2).error != "cancelled");
  // Neither the finished, the refused nor the failed download may leave a file in the service's
  // folder. A folder that was never created also lists as empty.
  EXPECT_TRUE(QDir(localDir_.filePath("downloads")).entryList(QDir::Files).isEmpty());
}

TEST_P(FilesServiceOnSides, ACancelledTransferStopsAndStaysCancelled) {
  side_->make({"dest/", "dest/target"}, "old");
  // Cancels from inside the transfer, just as the service starts to write the new file. "t0" is
  // the id of the first transfer of a new service. The old target must survive and no partial file
  // may stay beside it.
  scripted_->before = [this](const QString& call) {
    if (call.startsWith("uploadNewFromFile ")) service_->cancelTransfer("t0");
  };
  side_->run(service_->uploadFile(at("dest"), {"target", localFile("big", QByteArray(2 << 20, 'b'))}));
  EXPECT_EQ(row(0).error, "cancelled");
  EXPECT_EQ(read("dest/target"), "old");
  EXPECT_EQ(namesIn("dest"), QStringList({"target"}));
}

TEST_P(FilesServiceOnSides, PicksAndUploadsOneAfterAnotherThenTrashesAndRestores) {
  side_->make({"in/"});
  // Stands for the user's choice in a file dialog; upload() takes its files from here.
  local_->picked = {{"a.txt", localFile("a.txt", "A")}, {"b.txt", localFile("b.txt", "BB")}};
  side_->run(service_->upload(at("in")));
  EXPECT_EQ(read("in/b.txt"), "BB");
  EXPECT_EQ(service_->transfers().value().size(), 2);

  // The trash lies below the home folder, so this part works there and not in root(). It also
  // explains the last check: trashing the home would move the trash into itself.
  const QString home = side_->run(service_->resolveInitialPath());
  side_->run(service_->mkdir(home + "/trash-test"));
  side_->run(side_->browser().upload(home + "/trash-test/x", "x"));
  const TrashItem item = side_->run(service_->trash(home + "/trash-test/x"));
  EXPECT_EQ(side_->run(service_->listTrash()).size(), 1);
  EXPECT_EQ(side_->run(service_->restore(item.id)), home + "/trash-test/x");
  // The same path is trashed again after the restore, so emptyTrash() has exactly one item to
  // count and the folder is empty when it is removed.
  side_->run(service_->trash(home + "/trash-test/x"));
  EXPECT_EQ(side_->run(service_->emptyTrash()), 1);
  side_->run(service_->remove(home + "/trash-test", false));
  EXPECT_EQ(failureOf(discard(service_->trash(home))), "This folder holds the trash: " + home);
}

TEST_P(FilesServiceOnSides, DisposedListsNoLongerNotifyAndWorkOutlivesItsOwner) {
  QSignalSpy changes(&service_->transfers(), &NotifierSignals::changed);
  side_->make({"dest/"});
  // A QCoro task starts running when it is called, so its row is added before dispose() on the
  // next line. The upload then has to finish without the fixture's pointer to the service, which
  // means the running task keeps the service alive by itself. The expired weak pointer at the end
  // shows that this hold ends with the task.
  auto running = service_->uploadBytes(at("dest"), "late.txt", "late");
  service_->dispose();
  std::weak_ptr<EngineSftpBrowser> watched = service_;
  service_.reset();
  side_->run(std::move(running));
  EXPECT_EQ(read("dest/late.txt"), "late");
  EXPECT_EQ(changes.count(), 1);  // the row added before dispose()
  EXPECT_TRUE(watched.expired());
}

INSTANTIATE_TEST_SUITE_P(Sides, FilesServiceOnSides, testing::ValuesIn(allSides()), sideName);

TEST(FileItem, OwnerTextShowsWhatIsKnown) {
  EXPECT_EQ(FileItem::of(SftpEntry{.name = "x", .path = "/x"}).ownerText(), "");
  EXPECT_EQ(FileItem::of(SftpEntry{.uid = 0, .gid = 0}).ownerText(), "0:0");
  EXPECT_EQ(FileItem::of(SftpEntry{.uid = 1000}).ownerText(), "1000:?");
  const FileItem bare = FileItem::of(SftpEntry{.name = "f", .path = "/f"});
  EXPECT_EQ(bare.size, 0);
  EXPECT_EQ(bare.modified, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  EXPECT_EQ(bare.modeText, "----------");
}

}  // namespace
}  // namespace quorindal::test
