// Composite operations over every side.
#include "ssh/files/sftp_ops.h"
#include <gtest/gtest.h>
#include "ssh/files/browser_sides_list.h"
#include "ssh/files/scripted_browser.h"
#include "ssh/files/sftp_failure.h"

namespace quorindal::test {
namespace {

// Each test runs once per side, and SetUp makes it a side of its own, so no test sees another's
// files. Tests name entries relative to the side's root: at() turns those names into paths and
// side_->run() drives a browser or SftpOps task to its result.
class SftpOpsOnSides : public testing::TestWithParam<NamedSide> {
 protected:
  void SetUp() override { side_ = GetParam().make(); }

  SftpBrowser& b() { return side_->browser(); }
  QString at(const QString& relative) const { return side_->path(relative); }
  bool exists(const QString& relative) { return side_->run(SftpOps::exists(b(), at(relative))); }
  QByteArray read(const QString& relative) { return side_->run(b().download(at(relative))); }
  // Describes a link itself, where stat() without the false would describe what it points to. A
  // dangling link therefore still gives an entry here.
  std::optional<SftpEntry> lstat(const QString& relative) { return side_->run(b().stat(at(relative), false)); }
  // Runs a task for its failure message. A task that succeeds gives "no failure", so a comparison
  // shows that text; exceptions other than SftpFailure pass through to the test.
  QString failureText(QCoro::Task<void> task) {
    try {
      side_->run(std::move(task));
    } catch (const SftpFailure& failure) {
      return failure.message();
    }
    return QStringLiteral("no failure");
  }

  std::unique_ptr<BrowserSide> side_;
};

TEST_P(SftpOpsOnSides, UniqueNamesSkipWhatIsTakenDanglingLinksIncluded) {
  // In make(), a trailing slash means a folder, "a -> b" a link, and the rest are files. "taken
  // (copie)" is a dangling link: a check that followed links would call that name free and the
  // third case would get it instead of "taken (copie 2)".
  side_->make({"report.pdf", "report (copie).pdf", "notes.txt", "taken (copie) -> nowhere", "taken"});
  struct Case {
    QString name, free;
  };
  const Case cases[] = {
      {"report.pdf", "report (copie 2).pdf"}, {"fresh.txt", "fresh.txt"},
      {"taken", "taken (copie 2)"},           {".bashrc", ".bashrc"},
      {"notes.txt", "notes (copie).txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(side_->run(SftpOps::uniqueName(b(), side_->root(), c.name, "copie")), c.free) << c.name.toStdString();
  }
  // The last dot splits, except a leading one, and the dot stays with the extension. The two parts
  // joined always give the name back.
  const std::pair<QString, std::pair<QString, QString>> splits[] = {
      {".bashrc", {".bashrc", ""}},
      {"archive.tar.gz", {"archive.tar", ".gz"}},
      {"Makefile", {"Makefile", ""}},
      {"a.", {"a", "."}},
  };
  for (const auto& [name, parts] : splits) EXPECT_EQ(SftpOps::splitExtension(name), parts) << name.toStdString();
}

TEST_P(SftpOpsOnSides, RunsOutOfFreeNamesAfter999) {
  if (side_->clock() == nullptr) GTEST_SKIP() << "the memory tree is quick enough for a thousand files";
  QStringList taken{"x.txt", "x (copie).txt"};
  // With the two names above this makes 1000 files: x.txt, the unnumbered copy, and copies 2 to
  // 999. The search has to fail here rather than go on to 1000.
  for (int n = 2; n <= 999; ++n) taken.append(QStringLiteral("x (copie %1).txt").arg(n));
  side_->make(taken);
  EXPECT_EQ(failureText(discard(SftpOps::uniqueName(b(), side_->root(), "x.txt", "copie"))), "No free name for x.txt");
}

TEST_P(SftpOpsOnSides, CopiesTreesKeepingLinksAsLinks) {
  side_->make({"site/", "site/index.html", "site/up -> ..", "site/sub/", "site/sub/deep.txt", "site/gone -> nowhere",
               "file-link -> site/index.html", "existing/", "existing/index.html", "existing/own.txt"});
  // A mode set by hand, so that the check on the copy's mode does not rest on whatever a new file
  // gets by default.
  side_->run(b().chmod(at("site/index.html"), 0640));
  side_->run(SftpOps::copy(b(), at("site"), at("copy")));
  EXPECT_EQ(read("copy/sub/deep.txt"), "content");
  EXPECT_EQ(side_->run(b().stat(at("copy/index.html")))->mode, 0640);
  ASSERT_TRUE(lstat("copy/up") && lstat("copy/up")->isLink);  // a link to an ancestor never recurses
  // The link's text is carried over as written, not resolved against the source folder.
  EXPECT_EQ(side_->run(b().readLink(at("copy/up"))), "..");
  ASSERT_TRUE(lstat("copy/gone"));
  EXPECT_TRUE(lstat("copy/gone")->isLink);

  // Into an existing folder: merged, files of the same name overwritten.
  side_->run(b().upload(at("site/index.html"), "newer"));
  side_->run(SftpOps::copy(b(), at("site"), at("existing")));
  // Both index.html files began as "content"; only the later upload of "newer" can tell an
  // overwritten file from one left alone.
  EXPECT_EQ(read("existing/index.html"), "newer");
  EXPECT_EQ(read("existing/own.txt"), "content");

  // The entry itself, when a link, is followed: a file, or nothing for a dangling one.
  side_->run(SftpOps::copy(b(), at("file-link"), at("plain")));
  EXPECT_FALSE(lstat("plain")->isLink);
  EXPECT_EQ(read("plain"), "newer");
  // A dangling link given as the source copies nothing and does not fail, unlike the missing path
  // below.
  side_->run(SftpOps::copy(b(), at("site/gone"), at("nothing")));
  EXPECT_FALSE(exists("nothing"));

  EXPECT_EQ(failureText(SftpOps::copy(b(), at("missing"), at("x"))), "No such file: " + at("missing"));
}

TEST_P(SftpOpsOnSides, DeletesTreesWithoutEnteringLinks) {
  side_->make({"keep/", "keep/precious", "tree/", "tree/a/", "tree/a/b", "tree/link -> ../keep"});
  side_->run(SftpOps::deleteRecursive(b(), at("tree")));
  EXPECT_FALSE(exists("tree"));
  EXPECT_EQ(read("keep/precious"), "content");
  // Deleting what is not there succeeds: a failure would be thrown out of run() and fail the test.
  side_->run(SftpOps::deleteRecursive(b(), at("missing")));

  // Here the link is the very entry to delete, not one met inside a tree. It goes, and the folder
  // it points to stays.
  side_->make({"dir-link -> keep"});
  side_->run(SftpOps::deleteRecursive(b(), at("dir-link")));
  EXPECT_FALSE(exists("dir-link"));
  EXPECT_TRUE(exists("keep/precious"));
}

TEST_P(SftpOpsOnSides, MakesFolderChainsAndStopsAtAFile) {
  side_->make({"a/", "a/b"});
  side_->run(SftpOps::mkdirs(b(), at("x/y/z")));
  EXPECT_TRUE(side_->run(b().stat(at("x/y/z")))->isDir);
  // A chain that already exists is accepted, so repeating the call does no harm.
  side_->run(SftpOps::mkdirs(b(), at("x/y/z")));
  // The message names a/b, the file that blocks the chain, not the whole path asked for.
  EXPECT_EQ(failureText(SftpOps::mkdirs(b(), at("a/b/c"))), "Not a directory: " + at("a/b"));
}

TEST_P(SftpOpsOnSides, MovesByRenameOrElseByCopyKeepingLinks) {
  side_->make({"tree/", "tree/file", "tree/link -> file"});
  EXPECT_EQ(side_->run(SftpOps::move(b(), at("tree"), at("renamed"))), (SftpMoveResult{at("renamed"), false}));
  try {
    side_->run(SftpOps::move(b(), at("missing"), at("elsewhere")));
    ADD_FAILURE() << "moved nothing without failing";
  } catch (const SftpFailure& failure) {
    EXPECT_EQ(failure.kind(), SftpFailureKind::notFound);
  }
  EXPECT_FALSE(exists("elsewhere"));

  // An empty answer means the side has no second file system, and the copying half of the test is
  // left out.
  const QString other = side_->otherFileSystem();
  if (other.isEmpty()) return;
  side_->make({"renamed/dangling -> nowhere"});
  // A rename cannot cross file systems, so the move copies the tree and then removes the source.
  // Both links, the dangling one too, must arrive as links.
  const SftpMoveResult moved = side_->run(SftpOps::move(b(), at("renamed"), other + "/moved"));
  EXPECT_TRUE(moved.copied);
  EXPECT_FALSE(exists("renamed"));
  EXPECT_TRUE(side_->run(b().stat(other + "/moved/link", false))->isLink);
  EXPECT_TRUE(side_->run(b().stat(other + "/moved/dangling", false))->isLink);
  EXPECT_EQ(side_->run(b().download(other + "/moved/file")), "content");
}

TEST_P(SftpOpsOnSides, ReplacesAFileWhole) {
  side_->make({"target"}, "old");
  side_->run(b().upload(at("new"), "new"));
  side_->run(SftpOps::replaceFile(b(), at("new"), at("target")));
  EXPECT_EQ(read("target"), "new");
  EXPECT_FALSE(exists("new"));
  // No entry under this set-aside name may remain after the replacement.
  EXPECT_FALSE(exists("target.quorindal-old"));

  side_->run(b().upload(at("fresh"), "fresh"));
  // Without a target to replace, the new file simply takes the name.
  side_->run(SftpOps::replaceFile(b(), at("fresh"), at("absent")));
  EXPECT_EQ(read("absent"), "fresh");
}

// A folder being walked is swapped, once listed, for a link to another folder: the walk stops
// at it and the other folder keeps its files and modes.
TEST_P(SftpOpsOnSides, AFolderSwappedForALinkWhileWalkedStopsTheWalk) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>(SftpBrowser&, QString)> walk;
  };
  const Case cases[] = {
      {"delete", [](SftpBrowser& b, QString p) { return SftpOps::deleteRecursive(b, std::move(p)); }},
      {"chmod",
       [](SftpBrowser& b, QString p) {
         return SftpOps::changeTree(b, std::move(p), true,
                                    [](SftpBrowser& on, QString q) { return on.chmod(q, 0777); });
       }},
  };
  for (const Case& c : cases) {
    side_->make({"victim/", "victim/keep", "doomed/", "doomed/a", "doomed/b"});
    side_->run(b().chmod(at("victim/keep"), 0600));
    ScriptedBrowser scripted(b());
    scripted.before = [&](const QString& call) {
      if (call != "list " + at("doomed")) return;
      scripted.before = nullptr;
      // The real folder moves aside and a link to victim takes its name, so a walk going on by
      // path would reach victim/keep.
      side_->run(b().rename(at("doomed"), at("moved")));
      side_->run(b().symlink(at("victim"), at("doomed")));
    };
    EXPECT_EQ(failureText(c.walk(scripted, at("doomed"))), "Changed while it was walked: " + at("doomed")) << c.name;
    EXPECT_TRUE(exists("victim/keep")) << c.name;
    // Still 0600: the chmod walk would have made it 0777 had it followed the link.
    EXPECT_EQ(lstat("victim/keep")->mode, 0600) << c.name;
    // Clears the names for the next case. By now "doomed" is a link, and only the link is removed.
    for (const QString left : {"victim", "doomed", "moved"}) side_->run(SftpOps::deleteRecursive(b(), at(left)));
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SftpOpsOnSides, testing::ValuesIn(allSides()), sideName);

// Walks end, naming the folder, at a depth no real tree has.
TEST(SftpOpsWalks, StopAtTheDepthBound) {
  const std::unique_ptr<BrowserSide> side = memorySide();
  QString path = side->root();
  // The bound is included, so this makes kMaxWalkDepth + 1 nested folders, the last one
  // kMaxWalkDepth levels below the first, where the walk starts.
  for (int depth = 0; depth <= SftpOps::kMaxWalkDepth; ++depth) {
    path += QStringLiteral("/d");
    side->run(side->browser().mkdir(path));
  }
  const QString deepest = side->root() + QString("/d").repeated(SftpOps::kMaxWalkDepth + 1);
  try {
    side->run(SftpOps::deleteRecursive(side->browser(), side->path("d")));
    ADD_FAILURE();
  } catch (const SftpFailure& failure) {
    EXPECT_EQ(failure.message(), "Folders nested too deep at " + deepest);
  }
  // The walk fails on the way down, before the deepest folder is removed.
  EXPECT_TRUE(side->run(side->browser().stat(deepest)));
}

}  // namespace
}  // namespace quorindal::test
