#include "ssh/editor/git_clone.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// What a real POSIX shell makes of `word`, with HOME set to `home`.
QString cloneShellValue(const QString& word, const QString& home = QStringLiteral("/home/someone")) {
  QProcess sh;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home);
  environment.insert("X", "expanded");
  sh.setProcessEnvironment(environment);
  sh.start("/bin/sh", {"-c", "printf '%s' " + word});
  sh.closeWriteChannel();
  EXPECT_TRUE(sh.waitForFinished(10000));
  EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
  return QString::fromUtf8(sh.readAllStandardOutput());
}

TEST(GitCloneQuote, QuotesEveryWordSoTheShellGivesItBackUnchanged) {
  struct Case {
    QString text;
    QString quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"plain", "'plain'"},
      {"a'b", "'a'\\''b'"},
      {"''", "''\\'''\\'''"},
      {"two words", "'two words'"},
      {"line\nfeed", "'line\nfeed'"},
      {"$X ${X} $(echo hi) `echo hi`", "'$X ${X} $(echo hi) `echo hi`'"},
      {"~ ~/x ~root", "'~ ~/x ~root'"},
      {"* ? [a] \\ \" ; & | < > !", "'* ? [a] \\ \" ; & | < > !'"},
      {"été ✓", "'été ✓'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(GitClone::quote(c.text), c.quoted);
    EXPECT_EQ(cloneShellValue(GitClone::quote(c.text)), c.text);
  }
}

TEST(GitCloneShellPath, ExpandsOnlyTheCallersOwnHome) {
  struct Case {
    QString path;
    QString shellForm;
    QString value;  // with HOME "/home/a b"
  };
  const Case cases[] = {
      {"~", "\"$HOME\"", "/home/a b"},
      {"~/", "\"$HOME\"/''", "/home/a b/"},
      {"~/my repo", "\"$HOME\"/'my repo'", "/home/a b/my repo"},
      {"~/it's/$X", "\"$HOME\"/'it'\\''s/$X'", "/home/a b/it's/$X"},
      {"~root/src", "'~root/src'", "~root/src"},
      {"/srv/app dir", "'/srv/app dir'", "/srv/app dir"},
      {"relative/~/x", "'relative/~/x'", "relative/~/x"},
      {"", "''", ""},
      {"~~", "'~~'", "~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(GitClone::shellPath(c.path), c.shellForm);
    EXPECT_EQ(cloneShellValue(GitClone::shellPath(c.path), "/home/a b"), c.value);
  }
}

}  // namespace
}  // namespace quorindal
