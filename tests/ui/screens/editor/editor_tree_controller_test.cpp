// The editor's file tree over a memory tree: what it lists, when it lists again, the filter
// and the menu.
#include "ui/screens/editor/editor_tree_controller.h"

#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/memory_sftp_browser.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Counts the listings asked of the tree's file interface.
class CountingLists final : public ThrowingFilesService {
 public:
  explicit CountingLists(std::shared_ptr<FilesService> inner) : inner_(std::move(inner)) {}
  // Counts before it checks for failure, so a refused listing is counted too: one refusal and one
  // success for docs make 2. The throw happens inside a coroutine, so the error reaches whoever
  // awaits the task.
  QCoro::Task<QList<FileItem>> list(QString path) override {
    ++asked[path];
    if (failing.contains(path)) throw std::runtime_error("refused");
    return inner_->list(std::move(path));
  }
  QHash<QString, int> asked;
  QSet<QString> failing;

 private:
  std::shared_ptr<FilesService> inner_;
};

// Turns the tree's lines into text, two spaces per depth and a slash after a folder, so that a
// test can compare the whole tree at once. Direct children of the root have depth 0 and no indent.
QStringList shown(const EditorTreeController& tree) {
  QStringList out;
  for (const EditorTreeLine& line : tree.lines()) {
    const QString indent(line.depth * 2, QLatin1Char(' '));
    switch (line.kind) {
      case EditorTreeLine::Kind::entry:
        out << indent + line.item.name + (line.item.isDir ? "/" : "");
        break;
      case EditorTreeLine::Kind::loading:
        out << indent + "(loading)";
        break;
      case EditorTreeLine::Kind::error:
        out << indent + "(error)";
        break;
      case EditorTreeLine::Kind::empty:
        out << indent + "(empty)";
        break;
    }
  }
  return out;
}

class EditorTreeTest : public testing::Test {
 protected:
  // Runs after the members below are built, so the entries are added under a controller that
  // already exists. The mixed case of C, b and A makes the sort order visible, and hidden holds
  // nothing but a dot entry.
  void SetUp() override {
    const QDateTime at = MemorySftpBrowser::defaultTime();
    for (const char* dir : {"/srv/app/src", "/srv/app/.git", "/srv/app/docs", "/srv/app/hidden", "/srv/other"}) {
      memory_->addDir(dir, at);
    }
    for (const char* file :
         {"/srv/app/C.txt", "/srv/app/b.txt", "/srv/app/A.txt", "/srv/app/README.md", "/srv/app/.env",
          "/srv/app/src/readme.c", "/srv/app/src/main.c", "/srv/app/hidden/.only"}) {
      memory_->addFile(file, QStringLiteral("x"), at);
    }
  }
  // An error line counts as settled. A timeout here marks the test as failed but returns from this
  // helper only, so the test itself goes on.
  void settle() {
    ASSERT_TRUE(waitUntil([&] { return !shown(*tree_).join(",").contains("(loading)"); }));
  }

  // The three members are built in this order and each needs the one before: the counter wraps the
  // memory tree, and the controller lists through the counter.
  std::shared_ptr<MemorySftpBrowser> memory_ = std::make_shared<MemorySftpBrowser>(QStringLiteral("/srv"));
  std::shared_ptr<CountingLists> files_ = std::make_shared<CountingLists>(filesOver(memory_));
  std::unique_ptr<EditorTreeController> tree_ = std::make_unique<EditorTreeController>(files_, "/srv/app");
};

TEST_F(EditorTreeTest, FoldersFirstNoDotEntriesAndTheFilterKeepsFolders) {
  settle();
  EXPECT_EQ(shown(*tree_), (QStringList{"docs/", "hidden/", "src/", "A.txt", "b.txt", "C.txt", "README.md"}));
  tree_->toggle("/srv/app/docs");
  tree_->toggle("/srv/app/hidden");
  tree_->toggle("/srv/app/src");
  settle();
  EXPECT_EQ(shown(*tree_), (QStringList{"docs/", "  (empty)", "hidden/", "src/", "  main.c", "  readme.c", "A.txt",
                                        "b.txt", "C.txt", "README.md"}))
      << "an empty folder says so; one holding only dot entries shows nothing";
  tree_->toggle("/srv/app/hidden");
  // The filter is trimmed and ignores case: "  READ " keeps readme.c and README.md and drops
  // main.c. Folders stay whatever their name, and so does the (empty) line under docs.
  tree_->setFilter("  READ ");
  EXPECT_EQ(shown(*tree_), (QStringList{"docs/", "  (empty)", "hidden/", "src/", "  readme.c", "README.md"}));
}

TEST_F(EditorTreeTest, RefreshListsOneFolderAndAFolderOpenedAgainUsesItsListing) {
  settle();
  tree_->toggle("/srv/app/src");
  settle();
  tree_->toggle("/srv/app/src");
  tree_->toggle("/srv/app/src");
  EXPECT_EQ(files_->asked["/srv/app/src"], 1) << "closed and opened again: the cached listing";
  // Refresh without an argument lists the root again, which brings it to 2, and leaves the open
  // src folder at its one listing.
  runTask(tree_->refresh());
  EXPECT_EQ(files_->asked["/srv/app"], 2);
  EXPECT_EQ(files_->asked["/srv/app/src"], 1);

  files_->failing.insert("/srv/app/docs");
  tree_->toggle("/srv/app/docs");
  settle();
  EXPECT_TRUE(shown(*tree_).contains("  (error)"));
  files_->failing.clear();
  // The first toggle closes the failed folder and the second opens it, which asks for a new
  // listing because a failure is not kept as a cached result.
  tree_->toggle("/srv/app/docs");
  tree_->toggle("/srv/app/docs");
  settle();
  EXPECT_EQ(files_->asked["/srv/app/docs"], 2) << "a failed folder is listed again when opened again";
  EXPECT_TRUE(shown(*tree_).contains("  (empty)"));

  tree_->setFilter("x");
  tree_->setRoot("/srv/other");
  settle();
  EXPECT_EQ(shown(*tree_), QStringList{"(empty)"});
  EXPECT_EQ(tree_->current().filter, "x") << "the filter stays across a new root";
  // The root itself is a member of the expanded set, and the folders opened under the old root are
  // gone from it.
  EXPECT_EQ(tree_->current().expanded, QSet<QString>{"/srv/other"});
}

TEST_F(EditorTreeTest, TheMenuFollowsTheEntryAndHtmlOpensInTheBrowserOnlyLocally) {
  using A = TreeMenuAction;
  using Menu = QList<std::optional<TreeMenuAction>>;
  // The upper-case name and the short extension show that a page is recognised by its ending in
  // any of these spellings, not just as ".html".
  const FileItem page{.name = "INDEX.HTM", .path = "/srv/app/INDEX.HTM"};
  const FileItem folder{.name = "src", .path = "/srv/app/src", .isDir = true};
  const FileItem root{.name = "app", .path = "/srv/app", .isDir = true};
  EXPECT_EQ(tree_->menuFor(page, true),
            (Menu{A::open, A::openInBrowser, A::rename, A::trash, std::nullopt, A::copyPath, A::reveal}));
  EXPECT_EQ(tree_->menuFor(page, false), (Menu{A::open, A::rename, A::trash, std::nullopt, A::copyPath, A::reveal}));
  EXPECT_EQ(tree_->menuFor(folder, true),
            (Menu{A::newFile, A::newFolder, A::setRoot, A::rename, A::trash, std::nullopt, A::copyPath, A::reveal}));
  // The root is already the root, so its menu leaves that action out, while the folder above has
  // it.
  EXPECT_FALSE(tree_->menuFor(root, true).contains(A::setRoot));
}

}  // namespace
}  // namespace quorindal::test
