/*
 * Checks with tables of cases how a file's name, flags and mode decide its kind, and how numeric
 * modes turn into text and back. The functions under test take plain values, so no browser or
 * folder is needed. A new rule is covered by adding a row to the matching table.
 */
#include "ssh/files/file_kinds.h"
#include <gtest/gtest.h>
#include "support/qt_printers.h"

namespace quorindal {
namespace {

TEST(FileKinds, ClassifiesByLinkFolderExtensionLanguageAndMode) {
  struct Case {
    QString name;
    bool isDir = false, isLink = false;
    // The mode in its listing form, such as "-rwxr-xr-x"; empty when it is not known.
    std::optional<QString> mode;
    FileKind kind;
    bool hidden = false;
  };
  // The rows fix which rule wins. A link stays a link whatever its extension, and a folder named
  // x.zip is a folder. ".png" has only a leading dot, so it counts as hidden text without an
  // extension. Execute bits decide for "deploy" and "notes.weird", whose names say nothing. ".."
  // starts with a dot but is not hidden.
  const Case cases[] = {
      {"photo.png", false, true, {}, FileKind::symlink},
      {"x.zip", true, false, {}, FileKind::folder},
      {".config", true, false, {}, FileKind::folder, true},
      {"backup.TAR.GZ", false, false, {}, FileKind::archive},
      {"site.tar.bz2", false, false, {}, FileKind::archive},
      {".png", false, false, {}, FileKind::text, true},
      {"LICENSE", false, false, {}, FileKind::text},
      {"README", false, false, {}, FileKind::markup},
      {"deploy", false, false, "-rwxr-xr-x", FileKind::executable},
      {"deploy", false, false, "-rw-r--r--", FileKind::text},
      {"notes.weird", false, false, "-rwxr-xr-x", FileKind::executable},
      {"notes.weird", false, false, {}, FileKind::other},
      {"app.log", false, false, {}, FileKind::data},
      {"changelog", false, false, {}, FileKind::markup},
      {"todo.txt", false, false, {}, FileKind::text},
      {"run.sh", false, false, {}, FileKind::script},
      {"Makefile", false, false, {}, FileKind::script},
      {"config.json", false, false, {}, FileKind::data},
      {"nginx.conf", false, false, {}, FileKind::data},
      {"index.html", false, false, {}, FileKind::markup},
      {"theme.scss", false, false, {}, FileKind::style},
      {"main.cpp", false, false, {}, FileKind::code},
      {"view.blade.php", false, false, {}, FileKind::code},
      {"song.FLAC", false, false, {}, FileKind::audio},
      {"clip.mkv", false, false, {}, FileKind::video},
      {"report.pdf", false, false, {}, FileKind::document},
      {"libfoo.so", false, false, {}, FileKind::executable},
      {"logo.svg", false, false, {}, FileKind::image},
      {".bashrc", false, false, {}, FileKind::script, true},
      {"..", true, false, {}, FileKind::folder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const FileKindInfo info = FileKinds::classify(c.name, c.isDir, c.isLink, c.mode);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.hidden, c.hidden);
  }
}

TEST(PermissionTexts, ListingFormOctalFormAndParsing) {
  struct Mode {
    std::optional<int> mode;
    bool isDir, isLink;
    QString text;
  };
  // Special bits share the place of the execute bit: lower case when it is set, upper case when
  // not. So 01777 ends in "t", 01776 in "T", and 02644 shows "S" for the group. A link's "l" wins
  // over a folder's "d".
  const Mode modes[] = {
      {0755, true, false, "drwxr-xr-x"},   {04755, false, false, "-rwsr-xr-x"}, {01777, true, false, "drwxrwxrwt"},
      {01776, true, false, "drwxrwxrwT"},  {{}, false, true, "l---------"},     {02644, false, false, "-rw-r-Sr--"},
      {06711, false, false, "-rws--s--x"}, {0, false, false, "----------"},     {0777, true, true, "lrwxrwxrwx"},
  };
  for (const Mode& m : modes) EXPECT_EQ(modeText(m.mode, m.isDir, m.isLink), m.text);

  // At least three digits are shown, so 07 gives "007", and the file type bits of 0170644 are
  // dropped.
  const std::pair<int, QString> octals[] = {{0644, "644"}, {02755, "2755"}, {07, "007"},
                                            {0777, "777"}, {01000, "1000"}, {0170644, "644"}};
  for (const auto& [mode, text] : octals) EXPECT_EQ(octalText(mode), text);

  // Three or four octal digits are accepted, with spaces around them but not between them; "8755"
  // fails because 8 is no octal digit.
  const std::pair<QString, std::optional<int>> parsed[] = {
      {" 0644 ", 0644},      {"755", 0755},          {"4755", 04755},
      {"75", std::nullopt},  {"8755", std::nullopt}, {"12345", std::nullopt},
      {"rwx", std::nullopt}, {"", std::nullopt},     {"7 55", std::nullopt},
  };
  for (const auto& [text, mode] : parsed) EXPECT_EQ(parseOctalMode(text), mode) << text.toStdString();
}

}  // namespace
}  // namespace quorindal
