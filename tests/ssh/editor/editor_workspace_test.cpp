// A workspace's tabs on this computer's disk: opening, selecting, closing, drafts, saving a
// draft somewhere and reloading.
#include "ssh/editor/editor_workspace.h"

#include "ssh/editor/draft_names.h"
#include "ssh/editor/editor_fixtures.h"
#include "ssh/files/local_file_browser.h"
#include "ssh/files/sftp_failure.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Runs the workspace over a temporary folder, through the same filesOver wrapper as the server
// tests but with a local browser beneath it.
class EditorWorkspaceTest : public testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(workspace_.get(), &EditorWorkspace::changed, [this] { ++changes_; });
  }
  QString at(const QString& name) const { return dir_.filePath(name); }
  // Has to return void, since ASSERT_TRUE leaves the function with a bare return. It ends only
  // this helper, and the test itself goes on.
  void put(const QString& name, const QByteArray& bytes) {
    QFile file(at(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray read(const QString& name) const {
    QFile file(at(name));
    // A file that can't be opened reads as empty, so a missing file fails a comparison with
    // expected text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  EditorTabPtr open(const QString& name) { return runTask(workspace_->open(at(name))); }

  // First of the members, so the folder is removed only after the workspace and its files are
  // gone.
  QTemporaryDir dir_;
  std::shared_ptr<FilesService> files_ = filesOver(std::make_shared<LocalFileBrowser>());
  std::shared_ptr<EditorWorkspace> workspace_ =
      std::make_shared<EditorWorkspace>(files_, PlainEditingController::factory());
  int changes_ = 0;
};

TEST(DraftNames, CountFromTwoBeforeTheExtension) {
  struct Case {
    QString name;
    QStringList taken;
    QString expected;
  };
  // The lowest free number from 2 wins, even when a higher one is taken: with "untitled 3.txt"
  // there, the answer is "untitled 2.txt". It goes before the last dot, hence "a.tar 2.gz", and an
  // empty extension keeps its dot, as in "x 2.". A leading dot starts no extension, so ".env" gets
  // its number at the end.
  const Case cases[] = {
      {"untitled.txt", {}, "untitled.txt"},
      {"untitled.txt", {"untitled.txt"}, "untitled 2.txt"},
      {"untitled.txt", {"untitled.txt", "untitled 2.txt"}, "untitled 3.txt"},
      {"untitled.txt", {"untitled.txt", "untitled 3.txt"}, "untitled 2.txt"},
      {"Makefile", {"Makefile"}, "Makefile 2"},
      {".env", {".env"}, ".env 2"},
      {"a.tar.gz", {"a.tar.gz"}, "a.tar 2.gz"},
      {"x.", {"x."}, "x 2."},
  };
  for (const Case& c : cases) EXPECT_EQ(uniqueDraftName(c.name, c.taken), c.expected) << c.name.toStdString();
}

TEST_F(EditorWorkspaceTest, DraftsGetUniqueNamesAndTheirLanguage) {
  QStringList names;
  for (const char* name : {"untitled.txt", "untitled.txt", "untitled.txt", "Makefile", "Makefile", ".env", ".env"}) {
    names << workspace_->newDraft(name)->name();
  }
  EXPECT_EQ(names, (QStringList{"untitled.txt", "untitled 2.txt", "untitled 3.txt", "Makefile", "Makefile 2", ".env",
                                ".env 2"}));
  EXPECT_EQ(workspace_->tabs()[3]->languageId(), "makefile");
  EXPECT_EQ(workspace_->tabs()[6]->languageId(), "plaintext");  // ".env 2" names no language
  // A draft has no folder, so its document's path is just the unique name.
  EXPECT_EQ(workspace_->tabs()[4]->document().path, "Makefile 2");
  EXPECT_FALSE(workspace_->tabs()[4]->dirty());
  EXPECT_EQ(workspace_->activeIndex(), 6);
  // One signal per draft, although each one both adds a tab and selects it.
  EXPECT_EQ(changes_, 7);
}

TEST_F(EditorWorkspaceTest, SelectingAndClosingKeepAValidActiveTab) {
  const EditorTabPtr a = workspace_->newDraft("a.txt");
  const EditorTabPtr b = workspace_->newDraft("b.txt");
  const EditorTabPtr c = workspace_->newDraft("c.txt");
  const int before = changes_;
  // With three tabs the valid indexes are 0 to 2, so 3 and -1 lie just outside either end. These
  // calls, and those with a tab the workspace doesn't hold, must neither move the selection nor
  // signal a change.
  workspace_->select(3);
  workspace_->select(-1);
  workspace_->selectTab(
      std::make_shared<EditorTab>(std::make_unique<PlainEditingController>("", 2), draftDocument("x")));
  workspace_->close(std::make_shared<EditorTab>(std::make_unique<PlainEditingController>("", 2), draftDocument("x")));
  EXPECT_EQ(changes_, before);
  EXPECT_EQ(workspace_->active(), c);

  workspace_->close(c);  // the selected last tab: the new last one is selected
  EXPECT_EQ(workspace_->active(), b);
  // Closing takes the controller out of the tab. Code that still holds the tab pointer gets null
  // here and must not edit through it.
  EXPECT_EQ(c->controller(), nullptr);
  workspace_->selectTab(a);
  // Here the closed tab is not the selected one, and the selection stays where it is.
  workspace_->close(b);
  EXPECT_EQ(workspace_->active(), a);
  workspace_->close(a);
  EXPECT_EQ(workspace_->activeIndex(), -1);
  EXPECT_EQ(workspace_->active(), nullptr);
}

TEST_F(EditorWorkspaceTest, AFileShownInATabIsSelectedNotReadAgain) {
  put("app.py", "print(1)\n");
  put("b.json", "{}\n");
  const EditorTabPtr app = open("app.py");
  EXPECT_EQ(app->languageId(), "python");
  EXPECT_EQ(app->controller()->text(), "print(1)\n");
  open("b.json");
  // Changes the file behind the tab, so that a second read would be seen: the tab must still show
  // print(1).
  put("app.py", "print(2)\n");
  EXPECT_EQ(open("app.py"), app);
  EXPECT_EQ(workspace_->active(), app);
  EXPECT_EQ(app->controller()->text(), "print(1)\n");
  EXPECT_EQ(workspace_->tabs().size(), 2);

  EXPECT_THROW(open("missing.txt"), SftpFailure);
  // An empty name gives the temporary folder itself, which can't be opened as a text file. Neither
  // failure leaves a tab behind.
  EXPECT_THROW(open(""), SftpFailure);
  EXPECT_EQ(workspace_->tabs().size(), 2);
}

TEST_F(EditorWorkspaceTest, ReloadReplacesTheTextAsOneUndoableEdit) {
  put("notes.md", "one\n");
  const EditorTabPtr tab = open("notes.md");
  EXPECT_FALSE(tab->controller()->canUndo());
  // The new first line decides the language: the name still ends in ".md", yet the tab turns to
  // bash.
  put("notes.md", "#!/bin/sh\ntwo\n");
  runTask(workspace_->reload(tab));
  EXPECT_EQ(tab->controller()->text(), "#!/bin/sh\ntwo\n");
  EXPECT_EQ(tab->languageId(), "bash");
  EXPECT_FALSE(tab->dirty());
  // A single undo brings the old text back whole, so the reload went into the history and did not
  // clear it.
  tab->controller()->undo();
  EXPECT_EQ(tab->controller()->text(), "one\n");

  // With the file gone the reload throws before it touches the tab, which keeps the text it had
  // after the undo.
  QFile::remove(at("notes.md"));
  EXPECT_THROW(runTask(workspace_->reload(tab)), SftpFailure);
  EXPECT_EQ(tab->controller()->text(), "one\n");
}

TEST_F(EditorWorkspaceTest, ATabsSavesRunOneAfterAnotherTheSecondAgainstTheFirstsDocument) {
  put("page.html", "<p>0</p>\n");
  auto gated = std::make_shared<GatedSaves>(files_);
  auto workspace = std::make_shared<EditorWorkspace>(gated, PlainEditingController::factory());
  const EditorTabPtr tab = runTask(workspace->open(at("page.html")));
  tab->controller()->replaceText("<p>first</p>\n");
  QCoro::Task<EditorSaveResult> first = workspace->save(tab);
  tab->controller()->replaceText("<p>second</p>\n");
  QCoro::Task<EditorSaveResult> second = workspace->save(tab);
  // Gives the second save a chance to reach its gate if nothing held it back, so that one gate
  // afterwards means it really waits.
  QCoreApplication::processEvents();
  ASSERT_EQ(gated->gates.size(), 1) << "the second save waits for the first";
  EXPECT_TRUE(tab->saving());

  gated->gates[0]->finish();
  // The second save goes on only when the event loop runs after the first has ended, so its gate
  // has to be waited for.
  ASSERT_TRUE(waitUntil([&] { return gated->gates.size() == 2; }));
  EXPECT_EQ(runTask(std::move(first)), EditorSaveResult::saved);
  EXPECT_EQ(gated->asked[1], tab->document()) << "the document the first save returned";
  // "<p>first</p>\n" is 13 bytes and the file as opened had 9, so the second save compares with
  // what the first one wrote. With the older document it would take the tab's own save for a
  // change by someone else.
  EXPECT_EQ(gated->asked[1].stamp.size, 13);
  // The flag covers the whole queue: the first save is done, but the second is still at its gate.
  EXPECT_TRUE(tab->saving());
  gated->gates[1]->finish();
  EXPECT_EQ(runTask(std::move(second)), EditorSaveResult::saved);
  EXPECT_EQ(gated->mostAtOnce, 1);
  EXPECT_EQ(read("page.html"), "<p>second</p>\n");
  EXPECT_FALSE(tab->saving());
  EXPECT_FALSE(tab->dirty());
}

TEST_F(EditorWorkspaceTest, ADraftSavedSomewhereBecomesAFileTabOfThatInterface) {
  // With no file interface of its own the workspace can hold drafts, but a plain save fails with
  // an error text instead of reaching for the null pointer.
  std::shared_ptr<EditorWorkspace> drafts =
      std::make_shared<EditorWorkspace>(nullptr, PlainEditingController::factory());
  const EditorTabPtr tab = drafts->newDraft("untitled.txt");
  tab->controller()->replaceText("echo hi\n");
  EXPECT_EQ(runTask(drafts->save(tab)), EditorSaveResult::failed);  // the drafts have no file interface
  EXPECT_TRUE(drafts->lastError().has_value());

  EXPECT_EQ(runTask(drafts->saveDraftTo(tab, files_, at("run.sh"), false)), EditorSaveResult::saved);
  EXPECT_EQ(read("run.sh"), "echo hi\n");
  EXPECT_EQ(tab->draftName(), std::nullopt);
  // The tab takes over the interface it was saved through, while the workspace still has none.
  EXPECT_EQ(tab->browser(), files_);
  EXPECT_EQ(tab->languageId(), "bash");
  EXPECT_EQ(tab->name(), "run.sh");
  EXPECT_FALSE(tab->dirty());

  // Saves now go through the tab's own interface, which is why the same call that failed above
  // succeeds.
  tab->controller()->replaceText("echo again\n");
  EXPECT_EQ(runTask(drafts->save(tab)), EditorSaveResult::saved);
  EXPECT_EQ(read("run.sh"), "echo again\n");
}

}  // namespace
}  // namespace quorindal::test
