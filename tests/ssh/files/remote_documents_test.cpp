// Opening and saving text documents on every side, and the text rules they follow.
#include "ssh/files/remote_documents.h"
#include <gtest/gtest.h>
#include "ssh/files/browser_sides_list.h"
#include "ssh/files/scripted_browser.h"
#include "ssh/files/sftp_failure.h"

#include <QRegularExpression>

namespace quorindal::test {
namespace {

// 5,242,880 bytes. The limit itself is still allowed: a file of exactly this size opens for
// editing, one byte more does not.
constexpr qint64 kLimit = 5 * 1024 * 1024;

// Runs each test once per side, on a new side every time. Documents work through scripted_, which
// records their calls and can disturb them, while the helpers use side_->browser() directly and so
// neither show up in the records nor set off a hook.
class DocumentsOnSides : public testing::TestWithParam<NamedSide> {
 protected:
  void SetUp() override {
    side_ = GetParam().make();
    scripted_ = std::make_unique<ScriptedBrowser>(side_->browser());
  }
  // Makes a new object for each call, so nothing passes from an open to a later save except the
  // RemoteDocument itself. The temporary lasts until the end of the full expression, which is long
  // enough for side_->run() to finish the task.
  RemoteDocuments documents(RemoteDocuments::Identity identity = {}) {
    return RemoteDocuments(*scripted_, kLimit, std::move(identity));
  }
  QString at(const QString& relative) const { return side_->path(relative); }
  void put(const QString& relative, const QByteArray& bytes) {
    side_->run(side_->browser().upload(at(relative), bytes));
  }
  QByteArray read(const QString& relative) { return side_->run(side_->browser().download(at(relative))); }
  std::optional<SftpEntry> stat(const QString& relative) { return side_->run(side_->browser().stat(at(relative))); }
  // What the work folder holds, sorted: no temporary file may stay behind.
  QStringList names() {
    QStringList found;
    for (const SftpEntry& entry : side_->run(side_->browser().list(side_->root()))) found.append(entry.name);
    found.sort();
    return found;
  }

  std::unique_ptr<BrowserSide> side_;
  // Holds a reference to the browser of side_, so it stands after side_ and is destroyed before
  // it.
  std::unique_ptr<ScriptedBrowser> scripted_;
};

TEST_P(DocumentsOnSides, OpensUpToTheLimitAndRefusesWhatCannotBeEdited) {
  put("exact.txt", QByteArray(kLimit, 'a'));
  put("over.txt", QByteArray(kLimit + 1, 'a'));
  QByteArray binary(9000, 'x');
  // Only the first 8000 bytes are searched for a zero byte. Index 7999 is the last one looked at,
  // so this file counts as binary; the zero at index 8000 in the next file goes unnoticed.
  binary[7999] = '\0';
  put("binary.dat", binary);
  QByteArray late(9000, 'x');
  late[8000] = '\0';
  put("late-zero.txt", late);
  // Not valid UTF-8: 0xE9 announces a sequence of three bytes, but "t" cannot continue one. The
  // text is therefore read as Latin-1.
  put("latin.txt", "\xE9t\xE9");

  EXPECT_EQ(side_->run(documents().open(at("exact.txt"))).readOnly, ReadOnlyReason::none);
  // Forgets the download made for exact.txt, so that the check below sees the calls of the next
  // open alone.
  scripted_->calls.clear();
  const RemoteDocument over = side_->run(documents().open(at("over.txt")));
  EXPECT_EQ(over.readOnly, ReadOnlyReason::tooLarge);
  EXPECT_TRUE(over.text.isEmpty());
  // The size is judged before any content is fetched, so a file that is too large costs no
  // download.
  EXPECT_TRUE(scripted_->callsStartingWith("download").isEmpty());

  const RemoteDocument refused = side_->run(documents().open(at("binary.dat")));
  EXPECT_EQ(refused.readOnly, ReadOnlyReason::binary);
  EXPECT_EQ(refused.bytes, binary);
  EXPECT_EQ(side_->run(documents().open(at("late-zero.txt"))).readOnly, ReadOnlyReason::none);

  const RemoteDocument latin = side_->run(documents().open(at("latin.txt")));
  EXPECT_EQ(latin.text, QString::fromUtf8("été"));
  EXPECT_EQ(latin.encoding, DocumentEncoding::latin1);
  EXPECT_EQ(latin.readOnly, ReadOnlyReason::latin1);
  // A read-only document is refused with a status, not an exception, and the file keeps its bytes.
  EXPECT_EQ(side_->run(documents().save(latin, "changed")).status, SaveStatus::readOnly);
  EXPECT_EQ(read("latin.txt"), "\xE9t\xE9");
  // Saving under another name is the way out for Latin-1 text: the copy is written as UTF-8, so
  // the three bytes of the original become five.
  EXPECT_EQ(side_->run(documents().saveAs(latin, at("utf8.txt"), latin.text)).status, SaveStatus::saved);
  EXPECT_EQ(read("utf8.txt"), "été");

  // A missing file and a folder make open() throw, unlike the cases above, which return a document
  // with a read-only reason.
  for (const QString& bad : {at("missing"), side_->root()}) {
    try {
      side_->run(documents().open(bad));
      ADD_FAILURE();
    } catch (const SftpFailure& failure) {
      EXPECT_EQ(failure.message(), (bad == side_->root() ? "Is a directory: " : "No such file: ") + bad);
    }
  }
}

TEST_P(DocumentsOnSides, KeepsLineEndingsAndIndentationAndTheByteOrderMark) {
  // Two CRLF endings against one LF: the majority decides. In memory each ending is a plain LF,
  // and saving applies CRLF throughout, so the lone LF after "c" comes back as CRLF.
  put("crlf.txt", "a\r\n  b\r\nc\nd");
  const RemoteDocument document = side_->run(documents().open(at("crlf.txt")));
  EXPECT_EQ(document.lineEnding, LineEnding::crlf);
  EXPECT_EQ(document.text, "a\n  b\nc\nd");
  EXPECT_EQ(document.indent, (IndentStyle{false, 2}));
  const SaveOutcome saved = side_->run(documents().save(document, document.text));
  ASSERT_EQ(saved.status, SaveStatus::saved);
  EXPECT_EQ(read("crlf.txt"), "a\r\n  b\r\nc\r\nd");

  put("bom.sh", "\xEF\xBB\xBF#!/bin/sh\necho");
  const RemoteDocument bom = side_->run(documents().open(at("bom.sh")));
  // The byte order mark stays in the text as its first character, which is how saving writes its
  // three bytes back. Language detection has to look past it to find the "#!" line.
  EXPECT_EQ(bom.text.at(0), QChar(0xFEFF));
  EXPECT_EQ(bom.language.id, "bash");
  side_->run(documents().save(bom, bom.text));
  EXPECT_EQ(read("bom.sh"), "\xEF\xBB\xBF#!/bin/sh\necho");

  // The .txt name does not settle the language; the first line does, with the program taken from
  // after "env" and without its version digit.
  put("python.txt", "#!/usr/bin/env python3\nprint(1)\n");
  EXPECT_EQ(side_->run(documents().open(at("python.txt"))).language.id, "python");
}

TEST_P(DocumentsOnSides, SavesOnlyOverTheVersionItRead) {
  put("notes.txt", "one");
  const RemoteDocument document = side_->run(documents().open(at("notes.txt")));
  // Goes behind the document's back. The size changes from 3 to 17 bytes, so the conflict shows
  // even where both writes carry the same time.
  put("notes.txt", "changed elsewhere");
  const SaveOutcome conflict = side_->run(documents().save(document, "mine"));
  EXPECT_EQ(conflict.status, SaveStatus::conflict);
  // A conflict hands back the entry as it is now, so the caller can tell the user what is there.
  ASSERT_TRUE(conflict.entry);
  EXPECT_EQ(conflict.entry->size, 17);
  EXPECT_EQ(read("notes.txt"), "changed elsewhere");

  // The last argument forces the save over the newer version. The returned document carries the
  // stamp of what was just written, so the next save from it needs no force; the old document
  // still has the stamp of "one".
  const SaveOutcome forced = side_->run(documents().save(document, "mine", true));
  ASSERT_EQ(forced.status, SaveStatus::saved);
  EXPECT_EQ(read("notes.txt"), "mine");
  EXPECT_EQ(forced.document->stamp.size, 4);
  EXPECT_TRUE(forced.document->stamp.matches(*stat("notes.txt")));
  EXPECT_EQ(side_->run(documents().save(*forced.document, "again")).status, SaveStatus::saved);

  put("other.txt", "other");
  // Any file already at the new path is a conflict, whatever its content, until the caller forces
  // the save.
  EXPECT_EQ(side_->run(documents().saveAs(*forced.document, at("other.txt"), "x")).status, SaveStatus::conflict);
  EXPECT_EQ(side_->run(documents().saveAs(*forced.document, at("other.txt"), "x", true)).status, SaveStatus::saved);
  EXPECT_EQ(read("other.txt"), "x");

  // A file that vanished is written again; a draft is created and stamped.
  side_->run(side_->browser().remove(at("notes.txt")));
  EXPECT_EQ(side_->run(documents().save(*forced.document, "back")).status, SaveStatus::saved);
  EXPECT_EQ(read("notes.txt"), "back");
  // A draft has no earlier version to compare with. Its first save gives it a stamp, here with the
  // 7 bytes of "# title", and the language comes from the .md name.
  const SaveOutcome draft = side_->run(documents().save(draftDocument(at("new.md")), "# title"));
  ASSERT_EQ(draft.status, SaveStatus::saved);
  EXPECT_EQ(draft.document->stamp.size, 7);
  EXPECT_TRUE(draft.document->stamp.modified);
  EXPECT_EQ(draft.document->language.id, "markdown");
}

TEST_P(DocumentsOnSides, AnOwnerOnlyFileNeverShowsItsTextToOthers) {
  put("secret.conf", "token=1");
  side_->run(side_->browser().chmod(at("secret.conf"), 0600));
  const RemoteDocument document = side_->run(documents().open(at("secret.conf")));
  std::optional<int> temporaryMode;
  // Catches the rename that puts the new text in place and reads the mode of the temporary file
  // just before it. A chmod after the rename would come too late, as the text would have been
  // readable in the folder until then.
  scripted_->before = [&](const QString& call) {
    const QRegularExpression renaming("^rename (\\S+) " + QRegularExpression::escape(at("secret.conf")) + "$");
    const QRegularExpressionMatch match = renaming.match(call);
    if (match.hasMatch()) temporaryMode = side_->run(side_->browser().stat(match.captured(1)))->mode;
  };
  ASSERT_EQ(side_->run(documents().save(document, "token=2")).status, SaveStatus::saved);
  // Fails as well if no matching rename was seen, because the value is then still empty.
  EXPECT_EQ(temporaryMode, 0600);
  EXPECT_EQ(stat("secret.conf")->mode, 0600);
  EXPECT_EQ(names(), QStringList{"secret.conf"});
}

TEST_P(DocumentsOnSides, KeepsTheModeOfTheFileItReplaces) {
  put("run.sh", "echo 1");
  // An unusual mode, so that a file created with a common default such as 0644 could not pass by
  // chance.
  side_->run(side_->browser().chmod(at("run.sh"), 0751));
  const RemoteDocument document = side_->run(documents().open(at("run.sh")));
  const SaveOutcome saved = side_->run(documents().save(document, "echo 2"));
  EXPECT_EQ(stat("run.sh")->mode, 0751);
  // The returned document must know the mode too: a mode that differs from the file's counts as a
  // conflict at the next save.
  EXPECT_EQ(saved.document->mode, 0751);
}

TEST_P(DocumentsOnSides, AFailedSaveLeavesTheFileAndNoTemporaryFile) {
  put("keep.txt", "old");
  const RemoteDocument document = side_->run(documents().open(at("keep.txt")));
  // Fails the save at its last step, when the new text is already written beside the old file. The
  // error must reach the caller, and the temporary file must be removed on the way.
  scripted_->before = [](const QString& call) {
    if (call.startsWith("rename ")) throw SftpFailure(SftpFailureKind::permissionDenied, "refused", "x");
  };
  EXPECT_THROW(side_->run(documents().save(document, "new")), SftpFailure);
  EXPECT_EQ(read("keep.txt"), "old");
  EXPECT_EQ(names(), QStringList{"keep.txt"});
}

TEST_P(DocumentsOnSides, WithoutReplacingRenamesTheOldFileIsPutBackWhenPlacingFails) {
  put("doc.txt", "old");
  const RemoteDocument document = side_->run(documents().open(at("doc.txt")));
  // Changes just the answer to renameReplaces(). The save then has to move the old file aside
  // before it can place the new one.
  scripted_->renameReplacesOverride = false;
  int renames = 0;
  scripted_->before = [&](const QString& call) {
    // The first rename moves doc.txt aside, the second places the new text and fails here, and the
    // third puts the old file back. Failing the second alone lets that third one through.
    if (call.startsWith("rename ") && ++renames == 2) throw SftpFailure(SftpFailureKind::other, "cut", "x");
  };
  EXPECT_THROW(side_->run(documents().save(document, "new")), SftpFailure);
  EXPECT_EQ(read("doc.txt"), "old");
  EXPECT_EQ(names(), QStringList{"doc.txt"});

  scripted_->before = nullptr;
  // The same document saves without force, so the old file came back with the size, time and mode
  // it was stamped with.
  ASSERT_EQ(side_->run(documents().save(document, "new")).status, SaveStatus::saved);
  EXPECT_EQ(read("doc.txt"), "new");
  // The name the old file was moved to is free again after a successful save.
  EXPECT_FALSE(stat("doc.txt.quorindal-old"));
}

TEST_P(DocumentsOnSides, ThroughALinkTheFileBehindItIsWritten) {
  side_->make({"real.txt", "link.txt -> real.txt"});
  const RemoteDocument document = side_->run(documents().open(at("link.txt")));
  ASSERT_EQ(side_->run(documents().save(document, "through")).status, SaveStatus::saved);
  // Asks about the link itself. Renaming a new file onto link.txt would have replaced the link
  // with a plain file and left real.txt with its old text.
  EXPECT_TRUE(side_->run(side_->browser().stat(at("link.txt"), false))->isLink);
  EXPECT_EQ(read("real.txt"), "through");
}

// Another user of a shared folder plants a link, to a file only the user may write, at the
// name the new text is about to be written to: nothing is written through it, the file keeps
// its mode, and the document stays a file.
TEST_P(DocumentsOnSides, ALinkPlantedWhereTheNewTextGoesIsNeverFollowed) {
  put("id_key", "private");
  side_->run(side_->browser().chmod(at("id_key"), 0600));
  put("shared.txt", "v1");
  side_->run(side_->browser().chmod(at("shared.txt"), 0664));
  const RemoteDocument document = side_->run(documents().open(at("shared.txt")));
  int planted = 0;
  // Plants the link right before the first upload to a name other than the document's own, at
  // exactly that name. Later uploads are left alone, so the save can still succeed under another
  // name.
  scripted_->before = [&](const QString& call) {
    static const QRegularExpression writing("^upload\\w* (\\S+)$");
    const QRegularExpressionMatch match = writing.match(call);
    if (planted > 0 || !match.hasMatch() || match.captured(1) == at("shared.txt")) return;
    side_->run(side_->browser().symlink(at("id_key"), match.captured(1)));
    ++planted;
  };
  ASSERT_EQ(side_->run(documents().save(document, "v2")).status, SaveStatus::saved);
  // Without this check the test would also pass if the hook never matched an upload.
  EXPECT_GE(planted, 1);
  EXPECT_EQ(read("id_key"), "private");
  EXPECT_EQ(side_->run(side_->browser().stat(at("id_key"), false))->mode, 0600);
  EXPECT_FALSE(side_->run(side_->browser().stat(at("shared.txt"), false))->isLink);
  EXPECT_EQ(read("shared.txt"), "v2");
  EXPECT_EQ(stat("shared.txt")->mode, 0664);
}

// The document swapped for a link while its new text is written: the save stops, and nothing
// is written through the link.
TEST_P(DocumentsOnSides, ADocumentThatBecameALinkDuringTheSaveIsNotReplaced) {
  put("id_key", "private");
  // Into a new file renamed into place, and (where the owner cannot be given) into the file itself.
  for (const bool inPlace : {false, true}) {
    if (inPlace && !side_->reportsOwners()) continue;  // no owner is asked for there
    put("shared.txt", "v1");
    const RemoteDocument document = side_->run(documents().open(at("shared.txt")));
    // With the owner refused, the save turns from renaming a new file into place to writing into
    // the document itself, so both ways are tried.
    scripted_->refuseNewOwner = inPlace;
    scripted_->before = [&](const QString& call) {
      if (!call.startsWith("uploadNew ")) return;
      scripted_->before = nullptr;
      side_->run(side_->browser().remove(at("shared.txt")));
      side_->run(side_->browser().symlink(at("id_key"), at("shared.txt")));
    };
    try {
      // Forcing accepts a newer version of the file, but it does not allow writing to a path that
      // has turned into a link.
      side_->run(documents().save(document, "v2", true));
      ADD_FAILURE() << "saved over a link; in place: " << inPlace;
    } catch (const SftpFailure& failure) {
      EXPECT_EQ(failure.message(), "Became a link while it was written: " + at("shared.txt"));
    }
    EXPECT_EQ(read("id_key"), "private");
    EXPECT_TRUE(side_->run(side_->browser().stat(at("shared.txt"), false))->isLink);
    EXPECT_EQ(names(), QStringList({"id_key", "shared.txt"}));
    // Frees the name, so the next pass starts with a plain file again and not with the link.
    side_->run(side_->browser().remove(at("shared.txt")));
  }
}

// A chmod or chown while the document is open changes neither size nor time, and still
// counts: the save stops at a conflict, and a forced save keeps the mode the file has now.
TEST_P(DocumentsOnSides, AModeChangedWhileOpenIsAConflictAndTheSaveKeepsIt) {
  put("app.env", "KEY=1");
  side_->run(side_->browser().chmod(at("app.env"), 0644));
  const RemoteDocument document = side_->run(documents().open(at("app.env")));
  side_->run(side_->browser().chmod(at("app.env"), 0600));
  const SaveOutcome conflict = side_->run(documents().save(document, "KEY=2"));
  EXPECT_EQ(conflict.status, SaveStatus::conflict);
  EXPECT_EQ(read("app.env"), "KEY=1");
  // The file has 0600 now, while the document still remembers 0644. Restoring the remembered mode
  // would open the file to others again.
  ASSERT_EQ(side_->run(documents().save(document, "KEY=2", true)).status, SaveStatus::saved);
  EXPECT_EQ(stat("app.env")->mode, 0600);
  EXPECT_EQ(read("app.env"), "KEY=2");
  // Asked only of a side that can change owners and has its own clock. Just the uid is given, and
  // that alone makes the save a conflict.
  if (side_->canChown() && side_->clock()) {
    const RemoteDocument reopened = side_->run(documents().open(at("app.env")));
    side_->run(side_->browser().chown(at("app.env"), 2000, std::nullopt));
    EXPECT_EQ(side_->run(documents().save(reopened, "KEY=3")).status, SaveStatus::conflict);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, DocumentsOnSides, testing::ValuesIn(allSides()), sideName);

// Owners are kept, or else the text goes into the file itself; on the memory tree, where
// owners are real.
TEST(RemoteDocumentsOwners, TheFileKeepsItsOwnerOrIsWrittenInPlace) {
  const std::unique_ptr<BrowserSide> side = memorySide();
  side->make({"theirs.txt"}, "old");
  side->run(side->browser().chown(side->path("theirs.txt"), 2000, 3000));
  ScriptedBrowser scripted(side->browser());
  RemoteDocuments documents(scripted);
  const RemoteDocument document = side->run(documents.open(side->path("theirs.txt")));
  // Here the new file can be given the old owner, so the replacement belongs to 2000:3000 as
  // before.
  ASSERT_EQ(side->run(documents.save(document, "kept")).status, SaveStatus::saved);
  std::optional<SftpEntry> entry = side->run(side->browser().stat(side->path("theirs.txt")));
  EXPECT_EQ(entry->uid, 2000);
  EXPECT_EQ(entry->gid, 3000);

  scripted.refuseNewOwner = true;
  const RemoteDocument again = side->run(documents.open(side->path("theirs.txt")));
  // Drops the rename recorded by the first save, which would spoil the last check.
  scripted.calls.clear();
  ASSERT_EQ(side->run(documents.save(again, "in place")).status, SaveStatus::saved);
  EXPECT_EQ(side->run(side->browser().download(side->path("theirs.txt"))), "in place");
  entry = side->run(side->browser().stat(side->path("theirs.txt")));
  EXPECT_EQ(entry->uid, 2000);
  // The refused attempt leaves an empty owner-only file behind, which the save has to remove: one
  // entry remains.
  EXPECT_EQ(side->run(side->browser().list(side->root())).size(), 1);
  EXPECT_TRUE(scripted.callsStartingWith("rename").isEmpty());
}

TEST(RemoteDocumentsWriteTest, FollowsOwnerGroupAndOthersBits) {
  struct Case {
    // Without a value the user is unknown, and the mode bits are not held against the file.
    std::optional<UserIds> ids;
    int mode;
    qint64 uid, gid;
    ReadOnlyReason expected;
  };
  const UserIds me{1000, 1000};
  // One class of bits decides. User 1000 may edit a 0664 file of 2000:1000 through the group bits,
  // but not a 0644 one. With 0606 and a foreign group the bits for others count. The uid 0 passes
  // even 0400. With an unknown group, 0660 and group 1000 do not help: the bits for others apply
  // and grant nothing.
  const Case cases[] = {
      {me, 0664, 2000, 1000, ReadOnlyReason::none},
      {me, 0644, 2000, 1000, ReadOnlyReason::noPermission},
      {me, 0606, 2000, 2000, ReadOnlyReason::none},
      {me, 0644, 1000, 5, ReadOnlyReason::none},
      {me, 0444, 1000, 1000, ReadOnlyReason::noPermission},
      {UserIds{0, 0}, 0400, 5, 5, ReadOnlyReason::none},
      {std::nullopt, 0400, 5, 5, ReadOnlyReason::none},
      {UserIds{1000, std::nullopt}, 0660, 5, 1000, ReadOnlyReason::noPermission},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<BrowserSide> side = memorySide();
    side->make({"f.txt"});
    side->run(side->browser().chmod(side->path("f.txt"), c.mode));
    side->run(side->browser().chown(side->path("f.txt"), c.uid, c.gid));
    const std::optional<UserIds> ids = c.ids;
    // The value is handed to an inner coroutine as a parameter, so it lives in that coroutine's
    // frame and does not depend on the outer lambda.
    RemoteDocuments documents(side->browser(), kLimit, [ids]() -> QCoro::Task<std::optional<UserIds>> {
      return [](std::optional<UserIds> value) -> QCoro::Task<std::optional<UserIds>> { co_return value; }(ids);
    });
    EXPECT_EQ(side->run(documents.open(side->path("f.txt"))).readOnly, c.expected) << std::oct << c.mode;
  }
}

TEST(DocumentText, LineEndingsIndentationAndBinaryContent) {
  // The most frequent ending wins. On a tie of one each, LF beats CRLF and CRLF beats a lone CR.
  // Text without any line break counts as LF.
  const std::pair<QString, LineEnding> endings[] = {
      {"a\r\nb\r\nc\n", LineEnding::crlf}, {"a\nb\r\n", LineEnding::lf},    {"one line", LineEnding::lf},
      {"a\rb\rc\n", LineEnding::cr},       {"a\r\nb\rc", LineEnding::crlf}, {"", LineEnding::lf},
  };
  for (const auto& [text, ending] : endings)
    EXPECT_EQ(DocumentText::detectLineEnding(text), ending) << text.toStdString();
  // A CRLF must turn into one LF, not two, although a lone CR becomes an LF as well.
  EXPECT_EQ(DocumentText::normalizeLineEndings("a\r\nb\rc\n"), "a\nb\nc\n");
  EXPECT_EQ(DocumentText::applyLineEnding("a\nb", LineEnding::crlf), "a\r\nb");
  EXPECT_EQ(DocumentText::applyLineEnding("a\nb", LineEnding::cr), "a\rb");
  EXPECT_EQ(DocumentText::applyLineEnding("a\nb", LineEnding::lf), "a\nb");

  // Three tab lines outweigh two lines with spaces. Text without indentation falls back to four
  // spaces, and neither the odd width of three nor the line holding just a space decides the last
  // case.
  const std::pair<QString, IndentStyle> indents[] = {
      {"x\n  a\n  b\n    c", {false, 2}},         {"    a\n        b\n  c", {false, 4}},
      {"\ta\n\tb\n\tc\n    d\n    e", {true, 4}}, {"a\nb\n", {false, 4}},
      {"   odd\n \n\n  two", {false, 2}},
  };
  for (const auto& [text, style] : indents) EXPECT_EQ(DocumentText::detectIndent(text), style) << text.toStdString();
  EXPECT_EQ((IndentStyle{false, 4}).toString(), "spaces4");
  EXPECT_EQ((IndentStyle{true, 4}).toString(), "tabs");

  EXPECT_FALSE(DocumentText::looksBinary(QByteArray()));
  // With 8001 bytes, index 8000 lies just past the part that is searched and index 7999 is its
  // last byte.
  QByteArray bytes(8001, 'a');
  bytes[8000] = '\0';
  EXPECT_FALSE(DocumentText::looksBinary(bytes));
  bytes[7999] = '\0';
  EXPECT_TRUE(DocumentText::looksBinary(bytes));
}

TEST(RemoteStamp, MatchesWhatStillLooksLikeTheStampedFile) {
  const QDateTime t(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
  const SftpEntry entry{.size = 10, .modified = t};
  // An empty stamp has nothing to compare, so it fits any entry. The same goes for a value missing
  // on one side, as with the bare entry below; a conflict takes two known values that differ.
  EXPECT_TRUE(RemoteStamp{}.matches(entry));
  EXPECT_TRUE((RemoteStamp{10, t}).matches(entry));
  EXPECT_FALSE((RemoteStamp{11, t}).matches(entry));
  EXPECT_FALSE((RemoteStamp{10, t.addSecs(1)}).matches(entry));
  EXPECT_TRUE((RemoteStamp{10, std::nullopt}).matches(SftpEntry{}));
  const RemoteDocument draft = draftDocument("/srv/a.json");
  // The language of a draft comes from its name, and JSON starts with two spaces, not the general
  // four.
  EXPECT_EQ(draft.indent, (IndentStyle{false, 2}));
  EXPECT_EQ(draft.language.id, "json");
  EXPECT_EQ(draft.name(), "a.json");
  RemoteDocument locked = draft;
  locked.readOnly = ReadOnlyReason::noPermission;
  // The copy sheds the reason, because the rights on the old path say nothing about the new one.
  EXPECT_EQ(locked.copyWith("/b", {}).readOnly, ReadOnlyReason::none);
}

}  // namespace
}  // namespace quorindal::test
