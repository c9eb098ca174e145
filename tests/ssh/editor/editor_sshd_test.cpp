// A workspace over the sshd fixture: what the user sees of opening, editing and saving a
// host's file, conflicts with a change made on the server, refused saves that lose nothing, and
// two saves of one tab in a row.
#include "ssh/editor/editor_workspace.h"

#include "ssh/editor/editor_fixtures.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_transport.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class EditorOverSshd : public testing::Test {
 protected:
  // Each step needs the one before: the connection carries the SFTP channel, the file interface
  // wraps that channel, and the workspace opens and saves through the interface. The counter is
  // connected last, before any test opens a tab.
  void SetUp() override {
    transport_ = connectTo(sshd_, passwordOf(sshd_));
    sftp_ = runTask(transport_->openSftp(), 30s);
    files_ = filesOver(sftp_);
    workspace_ = std::make_shared<EditorWorkspace>(files_, PlainEditingController::factory());
    QObject::connect(workspace_.get(), &EditorWorkspace::changed, [this] { ++changes_; });
  }
  QString at(const QString& name) const { return sshd_.home() + '/' + name; }
  EditorTabPtr open(const QString& name) { return runTask(workspace_->open(at(name)), 30s); }
  EditorSaveResult save(const EditorTabPtr& tab, bool force = false) {
    return runTask(workspace_->save(tab, force), 30s);
  }

  // Declared in the order they depend on each other; destruction runs backwards, so the workspace
  // goes first and the server last.
  TestSshServer sshd_;
  std::unique_ptr<SshTransport> transport_;
  std::shared_ptr<SftpBrowser> sftp_;
  std::shared_ptr<FilesService> files_;
  std::shared_ptr<EditorWorkspace> workspace_;
  int changes_ = 0;
};

TEST_F(EditorOverSshd, AnEditMakesTheTabDirtyAndASaveWritesItAndCleansIt) {
  sshd_.writeHomeFile("app/main.go", "package main\r\n");
  const EditorTabPtr tab = open("app/main.go");
  EXPECT_EQ(tab->languageId(), "go");
  EXPECT_EQ(tab->language().label, "Go");
  // The controller holds plain "\n" while the file has "\r\n". The tab's text is therefore not the
  // file's bytes, and saving has to put the file's own line ends back, also on lines added since.
  EXPECT_EQ(tab->controller()->text(), "package main\n");
  EXPECT_FALSE(tab->dirty());

  tab->controller()->replaceText("package main\n\nfunc main() {}\n");
  EXPECT_TRUE(tab->dirty());
  // saving() is true only while the save runs and false again once save() returns, so it has to be
  // caught from the changed signal. The `||` keeps a true that was seen once.
  bool sawSaving = false;
  QObject::connect(workspace_.get(), &EditorWorkspace::changed, [&] { sawSaving = sawSaving || tab->saving(); });
  EXPECT_EQ(save(tab), EditorSaveResult::saved);
  EXPECT_TRUE(sawSaving);
  EXPECT_FALSE(tab->saving());
  EXPECT_FALSE(tab->dirty());
  EXPECT_EQ(sshd_.readHomeFile("app/main.go"), "package main\r\n\r\nfunc main() {}\r\n");  // its own line ends
}

TEST_F(EditorOverSshd, AChangeOnTheServerIsAConflictUntilForced) {
  sshd_.writeHomeFile("site.conf", "listen 80;\n");
  const EditorTabPtr tab = open("site.conf");
  // A copy from before the conflict, to show that a refused save leaves the tab's document as it
  // was loaded.
  const RemoteDocument loaded = tab->document();
  tab->controller()->replaceText("listen 8080;\n");
  sshd_.writeHomeFile("site.conf", "listen 443 ssl;\n");

  // Tried twice because a refusal must not adopt the server's new state: if the first attempt did,
  // the second would find no difference and overwrite "listen 443 ssl;".
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(save(tab), EditorSaveResult::conflict);
    EXPECT_EQ(tab->document(), loaded);
    EXPECT_EQ(tab->savedText(), "listen 80;\n");
    EXPECT_TRUE(tab->dirty());
  }
  EXPECT_EQ(sshd_.readHomeFile("site.conf"), "listen 443 ssl;\n");
  EXPECT_EQ(save(tab, true), EditorSaveResult::saved);
  EXPECT_EQ(sshd_.readHomeFile("site.conf"), "listen 8080;\n");
  EXPECT_FALSE(tab->dirty());
}

TEST_F(EditorOverSshd, SaveAsOntoAnExistingFileIsAConflictUntilOverwriteAndTakesTheNewLanguage) {
  sshd_.writeHomeFile("notes.txt", "a: 1\n");
  sshd_.writeHomeFile("taken.yml", "old\n");
  const EditorTabPtr tab = open("notes.txt");
  EXPECT_EQ(runTask(workspace_->saveAs(tab, at("taken.yml")), 30s), EditorSaveResult::conflict);
  EXPECT_EQ(sshd_.readHomeFile("taken.yml"), "old\n");
  // Path, name and language change only with a save that succeeds; after the conflict the tab is
  // still the plain text file.
  EXPECT_EQ(tab->languageId(), "plaintext");
  EXPECT_EQ(runTask(workspace_->saveAs(tab, at("taken.yml"), true), 30s), EditorSaveResult::saved);
  EXPECT_EQ(sshd_.readHomeFile("taken.yml"), "a: 1\n");
  EXPECT_EQ(tab->document().path, at("taken.yml"));
  EXPECT_EQ(tab->languageId(), "yaml");
  EXPECT_EQ(tab->name(), "taken.yml");
}

TEST_F(EditorOverSshd, ARefusedSaveFailsAndLosesNothing) {
  // Mixed line ends and a two-byte UTF-8 character make a rewrite visible: a save that evened out
  // the line ends or changed the encoding would fail the byte comparison below.
  const QByteArray original = "keep me\r\nexactly\xC3\xA9\n";
  sshd_.writeHomeFile("locked/file.txt", original);
  // Takes write permission from the folder, not from the file. The file still opens as editable,
  // and the refusal comes only when the save needs to change the folder's entries.
  ASSERT_EQ(sshd_.runAsUser("chmod 555 ~/locked").exitCode, 0);
  const EditorTabPtr tab = open("locked/file.txt");
  ASSERT_EQ(tab->document().readOnly, ReadOnlyReason::none);
  tab->controller()->replaceText("changed\n");

  EXPECT_EQ(save(tab), EditorSaveResult::failed);
  EXPECT_TRUE(workspace_->lastError().has_value());
  EXPECT_FALSE(workspace_->lastError()->isEmpty());
  EXPECT_EQ(sshd_.readHomeFile("locked/file.txt"), original);
  EXPECT_TRUE(tab->dirty());
  EXPECT_FALSE(tab->saving());
  // -A lists dot names too, so a temporary file left behind by the failed save would show up.
  EXPECT_EQ(sshd_.runAsUser("ls -A ~/locked").out, "file.txt\n");
}

TEST_F(EditorOverSshd, FilesThatCannotBeEditedOpenReadOnlyWithTheirReasonAndRefuseSaves) {
  // The literal is split because a hex escape swallows each hex digit after it, and the E of "ELF"
  // is one. The length is passed because the text contains zero bytes, at the first of which a
  // plain C string would end, leaving 4 of the 7 bytes.
  QByteArray binary(
      "\x7F"
      "ELF\0\0\x01",
      7);
  sshd_.writeHomeFile("tool", binary);
  // 0xE9 followed by a line end is not valid UTF-8, but it is an accented e in Latin-1.
  sshd_.writeHomeFile("latin.txt", "caf\xE9\n");
  // 5242881 bytes, one more than 5 MiB, must already count as too large.
  sshd_.writeHomeFile("big.log", QByteArray(5 * 1024 * 1024 + 1, 'x'));
  struct Case {
    QString name;
    ReadOnlyReason reason;
  };
  for (const Case& c : {Case{"tool", ReadOnlyReason::binary}, Case{"latin.txt", ReadOnlyReason::latin1},
                        Case{"big.log", ReadOnlyReason::tooLarge}}) {
    const EditorTabPtr tab = open(c.name);
    EXPECT_EQ(tab->document().readOnly, c.reason) << c.name.toStdString();
    tab->controller()->replaceText("new text");
    // Read after the edit, so that only signals sent by the save itself are counted.
    const int before = changes_;
    EXPECT_EQ(save(tab), EditorSaveResult::readOnly);
    EXPECT_EQ(changes_, before) << "a refused save tells nobody";
    EXPECT_FALSE(tab->saving());
  }
  EXPECT_EQ(sshd_.readHomeFile("tool"), binary);
  EXPECT_EQ(sshd_.readHomeFile("latin.txt"), "caf\xE9\n");
}

TEST_F(EditorOverSshd, TwoSavesStartedTogetherLeaveExactlyTheSecondText) {
  sshd_.writeHomeFile("index.html", "<p>0</p>\n");
  const EditorTabPtr tab = open("index.html");
  // A long first text: without waiting, the short second one would land first and be replaced.
  tab->controller()->replaceText(QString("<p>first</p>\n").repeated(300000));
  // The task starts at the call and must take its text there, before the next line replaces it. At
  // 13 characters a line this is 3.9 million, long to write yet under the 5 MiB tried above.
  QCoro::Task<EditorSaveResult> first = workspace_->save(tab);
  tab->controller()->replaceText("<p>second</p>\n");
  QCoro::Task<EditorSaveResult> second = workspace_->save(tab);
  EXPECT_TRUE(tab->saving());
  // Waiting for the later save first is deliberate: it can end only after the earlier one, whose
  // result is then merely collected.
  EXPECT_EQ(runTask(std::move(second), 30s), EditorSaveResult::saved);
  EXPECT_EQ(runTask(std::move(first), 30s), EditorSaveResult::saved);
  EXPECT_EQ(sshd_.readHomeFile("index.html"), "<p>second</p>\n");
  EXPECT_FALSE(tab->dirty());
  EXPECT_FALSE(tab->saving());
  // The tab's document is the second save's: a third save meets no conflict.
  tab->controller()->replaceText("<p>third</p>\n");
  EXPECT_EQ(save(tab), EditorSaveResult::saved);
  EXPECT_EQ(sshd_.readHomeFile("index.html"), "<p>third</p>\n");
}

}  // namespace
}  // namespace quorindal::test
