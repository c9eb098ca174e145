// The trash on every side: the folder is the authority, the index only remembers paths.
#include "ssh/files/server_trash.h"
#include "core/bounded_json.h"
#include "ssh/files/browser_sides_list.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>

namespace quorindal::test {
namespace {

// Runs each test once per side, with a new side and a new trash. Checks go through b() or index()
// to see what really lies on the side, apart from what the trash reports.
class TrashOnSides : public testing::TestWithParam<NamedSide> {
 protected:
  void SetUp() override {
    side_ = GetParam().make();
    // The time to the millisecond becomes the start of each id: this one gives 20250131T142530123.
    clock().set(QDateTime(QDate(2025, 1, 31), QTime(14, 25, 30, 123), Qt::UTC));
    trash_ = std::make_unique<ServerTrash>(side_->browser(), side_->root(), clock());
  }
  // The trash's own time, apart from the memory tree's clock, which runs with every call.
  ManualClock& clock() { return ownClock_; }
  SftpBrowser& b() { return side_->browser(); }
  QString at(const QString& relative) const { return side_->path(relative); }
  // Reads the index file itself, so the tests check what was written and not what the trash makes
  // of it.
  Json index() { return parseBoundedJson(side_->run(b().download(trash_->indexPath()))); }
  // Returns the message, so a test can compare it in one line. A call that wrongly succeeds gives
  // "no failure", which matches no expected message; other exception types pass through and fail
  // the test.
  QString failureOf(QCoro::Task<void> task) {
    try {
      side_->run(std::move(task));
    } catch (const SftpFailure& failure) {
      return failure.message();
    }
    return "no failure";
  }

  std::unique_ptr<BrowserSide> side_;
  ManualClock ownClock_;
  // Built on the browser and the clock above, so it is declared last and destroyed first.
  std::unique_ptr<ServerTrash> trash_;
};

TEST_P(TrashOnSides, TrashesUnderAStampedIdAndRemembersWhereFrom) {
  side_->make({"app/", "app/notes.txt"}, "hello");
  // The doubled slash is cleaned up before the path is stored, so the original path has a single
  // one.
  const TrashItem item = side_->run(trash_->trash(at("app//notes.txt")));
  EXPECT_EQ(item.id, "20250131T142530123-notes.txt");
  EXPECT_EQ(item.name, "notes.txt");
  EXPECT_EQ(item.originalPath, at("app/notes.txt"));
  EXPECT_EQ(item.kind, TrashKind::file);
  EXPECT_EQ(item.size, 5);
  EXPECT_FALSE(side_->run(b().stat(at("app/notes.txt"))));
  EXPECT_EQ(side_->run(b().download(trash_->pathOf(item.id))), "hello");

  // Trashed files may be private, so the folder is open to the owner alone, and so is the index,
  // which holds their former paths.
  EXPECT_EQ(side_->run(b().stat(trash_->trashFolder()))->mode, 0700);
  EXPECT_EQ(side_->run(b().stat(trash_->indexPath()))->mode, 0600);
  const Json written = index();
  EXPECT_EQ(written["version"], 1);
  ASSERT_EQ(written["items"].size(), 1u);
  EXPECT_EQ(written["items"][0]["original_path"], at("app/notes.txt").toStdString());
  EXPECT_EQ(written["items"][0]["kind"], "file");
  EXPECT_EQ(written["items"][0]["trashed_at"], "2025-01-31T14:25:30.123Z");
  EXPECT_EQ(side_->run(trash_->list()), QList<TrashItem>({item}));
}

TEST_P(TrashOnSides, RefusesWhatIsMissingInTheTrashOrHoldsIt) {
  side_->make({"a"});
  side_->run(trash_->trash(at("a")));
  const QString inside = trash_->pathOf(side_->run(trash_->list()).first().id);
  EXPECT_EQ(failureOf(discard(trash_->trash(inside))), "Already in the trash: " + inside);
  EXPECT_EQ(failureOf(discard(trash_->trash(trash_->trashFolder()))), "Already in the trash: " + trash_->trashFolder());
  EXPECT_EQ(failureOf(discard(trash_->trash(at("missing")))), "No such file: " + at("missing"));
  // Moving one of these folders into the trash would mean moving the trash into itself.
  for (const QString& holder : {side_->root(), trash_->baseFolder(), SftpPaths::parent(side_->root())}) {
    EXPECT_EQ(failureOf(discard(trash_->trash(holder))), "This folder holds the trash: " + holder);
  }
  // An id is the name of one entry in the trash folder. One with slashes must be refused before it
  // is joined to a path, or it would delete something outside.
  EXPECT_EQ(failureOf(trash_->deletePermanently("../../a")), "Not in the trash: ../../a");
  EXPECT_EQ(failureOf(discard(trash_->restore("20990101T000000000-x"))), "Not in the trash: 20990101T000000000-x");
}

TEST_P(TrashOnSides, TrashesFoldersWithSizeZeroAndLinksAsLinks) {
  side_->make({"dir/", "dir/inner", "target", "link -> target"});
  // A millisecond apart is enough to give the two items different times, which fixes their order
  // in the list.
  clock().set(clock().now().addMSecs(1));
  const TrashItem folder = side_->run(trash_->trash(at("dir")));
  clock().set(clock().now().addMSecs(1));
  const TrashItem link = side_->run(trash_->trash(at("link")));
  EXPECT_EQ(folder.kind, TrashKind::directory);
  // The size of the content is not added up for a folder.
  EXPECT_EQ(folder.size, 0);
  EXPECT_EQ(link.kind, TrashKind::symlink);
  // The link was moved and not the file it points to, which still has its content.
  EXPECT_EQ(side_->run(b().download(at("target"))), "content");
  const QList<TrashItem> listed = side_->run(trash_->list());
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(listed[0].id, link.id);  // newest first
}

TEST_P(TrashOnSides, ListsFromTheFolderWhenTheIndexIsBrokenOrSilent) {
  side_->make({"one", "two"});
  const TrashItem first = side_->run(trash_->trash(at("one")));
  // Breaks the index and adds a file it never knew. Both entries must still be listed, since the
  // folder is what counts.
  side_->run(b().upload(trash_->indexPath(), "{ not json"));
  side_->run(b().upload(trash_->pathOf("by-hand.txt"), "x"));
  const QList<TrashItem> listed = side_->run(trash_->list());
  ASSERT_EQ(listed.size(), 2);
  // The order is not fixed here, because the file put there by hand has no stamp in its name, so
  // the items are told apart by id.
  const TrashItem& rebuilt = listed[0].id == first.id ? listed[0] : listed[1];
  const TrashItem& byHand = listed[0].id == first.id ? listed[1] : listed[0];
  EXPECT_EQ(rebuilt.name, "one");
  EXPECT_EQ(rebuilt.trashedAt, QDateTime(QDate(2025, 1, 31), QTime(14, 25, 30, 123), Qt::UTC));
  // Name and time can be read back from the id; the former path was stored in the index alone and
  // is lost.
  EXPECT_FALSE(rebuilt.originalPath);
  EXPECT_EQ(byHand.name, "by-hand.txt");
  EXPECT_TRUE(byHand.trashedAt.isValid());
  EXPECT_NE(byHand.trashedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));

  // Restored without its former path: into the home under its old name.
  EXPECT_EQ(side_->run(trash_->restore(first.id)), at("one"));
}

TEST_P(TrashOnSides, RestoresIntoMissingFoldersUnderAFreeName) {
  side_->make({"deep/", "deep/er/", "deep/er/notes.txt", "notes.txt"});
  const TrashItem deep = side_->run(trash_->trash(at("deep/er/notes.txt")));
  // The inner folder goes first, as a folder that is not empty cannot be removed. Restoring then
  // has to make both levels again.
  side_->run(b().remove(at("deep/er")));
  side_->run(b().remove(at("deep")));
  EXPECT_EQ(side_->run(trash_->restore(deep.id)), at("deep/er/notes.txt"));

  clock().set(clock().now().addSecs(1));
  const TrashItem top = side_->run(trash_->trash(at("notes.txt")));
  // Takes the old name again, so the restored file needs another one. The addition goes before the
  // extension, which keeps the file type.
  side_->make({"notes.txt"});
  EXPECT_EQ(side_->run(trash_->restore(top.id)), at("notes (restauré).txt"));
  EXPECT_TRUE(side_->run(trash_->list()).isEmpty());
  EXPECT_TRUE(index()["items"].empty());
}

TEST_P(TrashOnSides, DeletesForGoodAndEmpties) {
  // Emptying a trash that does not exist yet removes nothing and must not create its folders
  // either.
  EXPECT_EQ(side_->run(trash_->empty()), 0);
  EXPECT_FALSE(side_->run(b().stat(trash_->baseFolder())));  // nothing written

  side_->make({"a", "b/", "b/c"});
  const TrashItem a = side_->run(trash_->trash(at("a")));
  clock().set(clock().now().addSecs(1));
  side_->run(trash_->trash(at("b")));
  side_->run(trash_->deletePermanently(a.id));
  EXPECT_FALSE(side_->run(b().stat(trash_->pathOf(a.id))));
  EXPECT_EQ(index()["items"].size(), 1u);
  // Counts entries of the trash, not files: the folder "b" with "c" inside is one.
  EXPECT_EQ(side_->run(trash_->empty()), 1);
  EXPECT_TRUE(side_->run(trash_->list()).isEmpty());
  EXPECT_TRUE(index()["items"].empty());
}

TEST_P(TrashOnSides, AMoveTheSideRefusesIsTrashUnavailable) {
  const QString other = side_->otherFileSystem();
  if (other.isEmpty()) GTEST_SKIP() << "no second file system on this side";
  side_->run(b().upload(other + "/far", "far"));
  try {
    // The trash works by moving, and a rename cannot cross file systems. The refusal gets its own
    // exception type, with the path, so a caller can offer something else.
    side_->run(trash_->trash(other + "/far"));
    ADD_FAILURE();
  } catch (const TrashUnavailable& unavailable) {
    EXPECT_EQ(unavailable.path(), other + "/far");
    EXPECT_TRUE(QString(unavailable.what()).startsWith("TrashUnavailable(" + other + "/far): "));
  }
  // The file is still in its place: a failed move must not lose it.
  EXPECT_EQ(side_->run(b().download(other + "/far")), "far");
}

INSTANTIATE_TEST_SUITE_P(Sides, TrashOnSides, testing::ValuesIn(allSides()), sideName);

TEST(TrashIndex, ReadsWhatItCanOfEachRow) {
  // The first row has an unusable value in every field but the id, and each falls back on its own:
  // the name and time come from the id, the size is 0, the kind is file, and the path and mode
  // stay empty. The last four rows have no usable text id and are dropped, which leaves two items.
  const Json rows = Json::parse(R"([
    {"id": "20250131T142530123-a.txt", "name": 5, "original_path": 7, "trashed_at": "bad", "size": "1", "kind": "pipe",
     "mode": "644"},
    {"id": "plain", "trashed_at": "2024-05-06T07:08:09.5+02:00", "kind": "directory", "size": 12, "mode": 420},
    {"id": ""}, {"name": "no id"}, 3, {"id": 4}
  ])");
  std::vector<TrashItem> items;
  for (const Json& row : rows) {
    if (auto item = TrashItem::fromJson(row)) items.push_back(*item);
  }
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "a.txt");
  EXPECT_FALSE(items[0].originalPath);
  EXPECT_EQ(items[0].trashedAt, QDateTime(QDate(2025, 1, 31), QTime(14, 25, 30, 123), Qt::UTC));
  EXPECT_EQ(items[0].size, 0);
  EXPECT_EQ(items[0].kind, TrashKind::file);
  EXPECT_FALSE(items[0].mode);
  EXPECT_EQ(items[1].name, "plain");
  // 07:08:09.5 at two hours ahead of UTC is 05:08:09.500 UTC.
  EXPECT_EQ(items[1].trashedAt, QDateTime(QDate(2024, 5, 6), QTime(5, 8, 9, 500), Qt::UTC));
  EXPECT_EQ(items[1].kind, TrashKind::directory);
  // JSON has no octal numbers, so the mode is stored in decimal: 420 is 0644.
  EXPECT_EQ(items[1].mode, 0644);
  // The front part is cut off only if it is a full time stamp with a name behind it.
  // "my-notes.txt" keeps its "my", and a stamp with nothing after the dash stays whole, so the
  // name is never empty.
  EXPECT_EQ(TrashItem::nameOfId("-x"), "-x");
  EXPECT_EQ(TrashItem::nameOfId("x-"), "x-");
  EXPECT_EQ(TrashItem::nameOfId("my-notes.txt"), "my-notes.txt");
  EXPECT_EQ(TrashItem::nameOfId("20250131T142530123-my-notes.txt"), "my-notes.txt");
  EXPECT_EQ(TrashItem::nameOfId("20250131T142530123-"), "20250131T142530123-");
  // Has the shape of a stamp, but month 13 and day 99 make no date.
  EXPECT_EQ(TrashItem::timeOfId("20251399T000000000-x"), std::nullopt);
}

// An index row may only name an entry of the trash folder and a name of one folder: a row
// that leads elsewhere is dropped, or falls back on what its id says.
TEST(TrashIndex, RowsThatLeadOutOfTheirFoldersAreDroppedOrCorrected) {
  struct Case {
    const char* row;
    std::optional<QString> name;  // none: the row is dropped
    std::optional<QString> originalPath;
  };
  // An id with a slash, or one that is "." or "..", drops the whole row. A bad name is replaced by
  // the one in the id, and a former path must be absolute to be kept.
  const Case cases[] = {
      {R"({"id": "../../victim"})", std::nullopt, std::nullopt},
      {R"({"id": "a/b"})", std::nullopt, std::nullopt},
      {R"({"id": ".."})", std::nullopt, std::nullopt},
      {R"({"id": "."})", std::nullopt, std::nullopt},
      {R"({"id": "20250101T000000000-k", "name": "../../.ssh/authorized_keys"})", "k", std::nullopt},
      {R"({"id": "20250101T000000000-k", "name": "", "original_path": "relative/k"})", "k", std::nullopt},
      {R"({"id": "20250101T000000000-k", "name": "k", "original_path": "/srv/k"})", "k", "/srv/k"},
  };
  for (const Case& c : cases) {
    const std::optional<TrashItem> item = TrashItem::fromJson(Json::parse(c.row));
    ASSERT_EQ(item.has_value(), c.name.has_value()) << c.row;
    // A dropped row was expected here, as the check above has shown, so there is no name to
    // compare.
    if (!item) continue;
    EXPECT_EQ(item->name, *c.name) << c.row;
    EXPECT_EQ(item->originalPath, c.originalPath) << c.row;
  }
}

TEST(TrashIndex, RandomAndHostileIndexesNeverFailAListing) {
  const std::unique_ptr<BrowserSide> side = memorySide();
  ServerTrash trash(side->browser(), "/home/demo", *side->clock());
  // One level at a time, because mkdir needs the parent to exist.
  side->run(side->browser().mkdir("/home/demo/.quorindal"));
  side->run(side->browser().mkdir("/home/demo/.quorindal/trash"));
  side->run(side->browser().upload("/home/demo/.quorindal/trash/20250101T000000000-x", "x"));
  // A fixed seed gives the same inputs on every run, so a failure can be repeated.
  QRandomGenerator random(19);
  // The first two inputs nest very deeply, which a parser without a depth limit might answer with
  // a stack overflow. The third is well formed and names the real entry.
  QList<QByteArray> inputs = {QByteArray(100000, '['), QByteArray("{\"items\":") + QByteArray(5000, '['),
                              "{\"items\": [{\"id\": \"20250101T000000000-x\", \"original_path\": \"/etc\"}]}"};
  for (int i = 0; i < 200; ++i) {
    QByteArray bytes(random.bounded(1, 400), '\0');
    // Pieces of JSON, so that some inputs get further into the parser than random bytes would.
    static constexpr char kAlphabet[] = "{}[]\":,0123456789abcdefidtrue \\u";
    // sizeof counts the closing zero of the string. One is taken off, and bounded() leaves out its
    // upper end, so that zero is never picked.
    for (char& c : bytes) c = kAlphabet[random.bounded(int(sizeof kAlphabet) - 1)];
    inputs.append(bytes);
  }
  for (const QByteArray& input : inputs) {
    side->run(side->browser().upload(trash.indexPath(), input));
    const QList<TrashItem> listed = side->run(trash.list());
    // Whatever the index says, the one entry in the folder is listed, once and under its own id.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, "20250101T000000000-x");
  }
}

}  // namespace
}  // namespace quorindal::test
