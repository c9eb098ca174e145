// The run and debug lines of every language, run by a real `sh` on the sshd fixture with a
// file whose path holds blanks, quotes, "$" and a line feed, and a C build that another
// account's files in the shared temporary folder neither break nor hijack.
#include "ssh/editor/run_commands.h"

#include "ssh/editor/git_clone.h"
#include "support/qt_printers.h"
#include "support/test_ssh_server.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The order matters: the runner list in the first test is matched to this one by position.
const QStringList kLanguages = {"python",  "javascript", "typescript", "php",      "bash", "dart",
                                "go",      "ruby",       "perl",       "lua",      "r",    "swift",
                                "kotlin",  "java",       "rust",       "c",        "cpp",  "elixir",
                                "haskell", "groovy",     "powershell", "makefile", "sql",  "pgsql"};

TEST(RunCommands, EveryLanguageHasItsProgramAndTheRestNone) {
  const QString path = "/srv/app.x";
  // These lines are compared word for word. The path appears in single quotes, except for cargo
  // and make, which take none and work on the current folder.
  const std::pair<QString, QString> plain[] = {
      {"python", "python3 '/srv/app.x'"},
      {"typescript", "npx tsx '/srv/app.x'"},
      {"kotlin", "kotlinc -script '/srv/app.x'"},
      {"rust", "cargo run"},
      {"makefile", "make"},
      {"sql", "mysql < '/srv/app.x'"},
      {"pgsql", "psql -f '/srv/app.x'"},
  };
  for (const auto& [id, line] : plain) EXPECT_EQ(RunCommands::run(id, path), line) << id.toStdString();
  EXPECT_EQ(RunCommands::debug("go", path), "dlv debug");
  EXPECT_EQ(RunCommands::debug("python", path), "python3 -m pdb '/srv/app.x'");
  EXPECT_EQ(RunCommands::debug("lua", path), "lua -i '/srv/app.x'");

  const QStringList runners = {"python3", "node",   "npx",     "php",    "bash",    "dart", "go",    "ruby",
                               "perl",    "lua",    "Rscript", "swift",  "kotlinc", "java", "cargo", "cc",
                               "c++",     "elixir", "runghc",  "groovy", "pwsh",    "make", "mysql", "psql"};
  // Matched by index, so both lists need the same length and order: index 4 is bash with bash,
  // index 14 is rust with cargo.
  for (qsizetype i = 0; i < kLanguages.size(); ++i) {
    EXPECT_EQ(RunCommands::runner(kLanguages[i]), runners[i]) << kLanguages[i].toStdString();
  }
  const QSet<QString> noDebug = {"swift",  "kotlin",     "java",     "r",   "haskell",
                                 "groovy", "powershell", "makefile", "sql", "pgsql"};
  for (const QString& id : kLanguages) {
    // Ten of the 24 languages have no debug line; the other 14 must have one, so a language that
    // gains or loses one has to be changed in this set too.
    EXPECT_EQ(RunCommands::debug(id, path).has_value(), !noDebug.contains(id)) << id.toStdString();
  }
  // An id without a program, the empty one included, gives nullopt from all three calls rather
  // than an empty line.
  for (const char* id : {"markdown", "plaintext", "erb", ""}) {
    EXPECT_EQ(RunCommands::run(id, path), std::nullopt);
    EXPECT_EQ(RunCommands::debug(id, path), std::nullopt);
    EXPECT_EQ(RunCommands::runner(id), std::nullopt);
  }
}

// Stand-ins for every program the lines start, on the front of PATH: each prints its name and
// then each argument in brackets; cc and c++ also build a "program" that says where it ran.
const char* const kStub = R"(#!/bin/sh
name=$(basename "$0")
printf '%s\n' "$name"
prev=
out=
for a in "$@"; do
  printf '[%s]\n' "$a"
  if [ "$prev" = "-o" ]; then out=$a; fi
  prev=$a
done
case $name in
  mysql) cat ;;
  cc|c++) printf '#!/bin/sh\necho "ran $0"\n' > "$out" && chmod +x "$out" ;;
esac
)";

class RunLinesUnderSh : public testing::Test {
 protected:
  // One script serves 28 links, since it takes its name from the link it was started by. There is
  // no link for lldb, which lets the C and C++ debug line fall back to gdb until a test adds one.
  void SetUp() override {
    sshd_.writeHomeFile("stubs/stub", kStub, 0755);
    QStringList links;
    for (const char* program :
         {"python3", "node",  "npx",     "php",  "bash",  "dart",      "go",  "ruby",   "perl",   "lua",
          "Rscript", "swift", "kotlinc", "java", "cargo", "cc",        "c++", "elixir", "runghc", "groovy",
          "pwsh",    "make",  "mysql",   "psql", "dlv",   "rust-lldb", "iex", "gdb"}) {
      // The target is relative to the link's own folder, so it finds the stub beside it. The tilde
      // stays unquoted so that the shell expands it.
      links << QStringLiteral("ln -s stub ~/stubs/") + program;
    }
    // Joined with &&, a single failed link makes the whole command fail, and a fatal failure in
    // SetUp keeps the test body from running.
    ASSERT_EQ(sshd_.runAsUser(links.join(" && ")).exitCode, 0);
    sshd_.writeHomeFile(kFolder + '/' + kFile, "select 1;\n");
  }
  // `line` run by sh in the file's folder, as the editor sends it.
  SshRunResult run(const QString& line, const QString& extraPath = {}) {
    const QString script = QStringLiteral("cd %1 && PATH=%2\"$HOME/stubs:$PATH\" && %3")
                               .arg(GitClone::quote(path(kFolder)), extraPath, line);
    // The script is quoted once more so that the login shell hands it to sh as a single word, and
    // $HOME and $PATH are expanded by that inner sh.
    return sshd_.runAsUser(QStringLiteral("sh -c ") + GitClone::quote(script));
  }
  QString path(const QString& relative) const { return sshd_.home() + '/' + relative; }

  // The quote would end a single-quoted word early, $x would expand if left open to the shell, and
  // the blanks would split an unquoted path.
  const QString kFolder = QStringLiteral("it's a $x dir");
  const QString kFile = QStringLiteral("it's a $x\nfile.src");
  TestSshServer sshd_;
};

TEST_F(RunLinesUnderSh, EveryLineGetsThePathAsOneWord) {
  const QString file = path(kFolder + '/' + kFile);
  // The stub prints each argument in brackets on its own, so this text appears only if the path
  // arrived whole, line feed included.
  const QString word = '[' + file + "]\n";
  for (const QString& id : kLanguages) {
    for (const bool debugging : {false, true}) {
      const std::optional<QString> line = debugging ? RunCommands::debug(id, file) : RunCommands::run(id, file);
      if (!line) continue;
      const SshRunResult result = run(*line);
      const QString out = QString::fromUtf8(result.out);
      SCOPED_TRACE(id.toStdString() + (debugging ? " debug: " : " run: ") + line->toStdString());
      EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
      if (id == "sql") {
        // The path is a redirection here, so mysql gets no argument: its output is its name and
        // then the content of the file.
        EXPECT_EQ(out, "mysql\nselect 1;\n");
      } else if (line->contains(GitClone::quote(file))) {
        EXPECT_TRUE(out.contains(word)) << out.toStdString();
        // This is what the stub would print first for a path cut at its first blank.
        EXPECT_FALSE(out.contains("[" + sshd_.home() + "/it's]")) << out.toStdString();
      }
    }
  }
  // The lines without a path work on the folder they are run in.
  EXPECT_EQ(run(*RunCommands::run("rust", file)).out, "cargo\n[run]\n");
  EXPECT_EQ(run(*RunCommands::run("makefile", file)).out, "make\n");
  EXPECT_EQ(run(*RunCommands::debug("go", file)).out, "dlv\n[debug]\n");
  // The program under target/debug is named after the folder the file is in, and that name too
  // must arrive as one word.
  EXPECT_EQ(run(*RunCommands::debug("rust", file)).out, "rust-lldb\n[target/debug/it's a $x dir]\n");
}

TEST_F(RunLinesUnderSh, CAndCppBuildIntoAFolderOfTheirOwnAndDebugWithWhatTheHostHas) {
  const QString file = path(kFolder + '/' + kFile);
  for (const QString& id : {QStringLiteral("c"), QStringLiteral("cpp")}) {
    const QString out = QString::fromUtf8(run(*RunCommands::run(id, file)).out);
    const QStringList lines = out.split('\n');
    ASSERT_GE(lines.size(), 5) << out.toStdString();
    // The output ends in a line feed, so the last piece after the split is empty and the one
    // before it is the built program's own line. Dropping the four characters of "ran " leaves the
    // path it was started from.
    const QString binary = lines[lines.size() - 2].mid(4);  // "ran <path>"
    EXPECT_TRUE(binary.startsWith("/tmp/")) << out.toStdString();
    EXPECT_TRUE(binary.endsWith("/quorindal_run")) << out.toStdString();
    // The program must sit in a folder below /tmp, not at a fixed name directly in it that other
    // accounts could hold.
    EXPECT_NE(binary, "/tmp/quorindal_run");
    // What was started must be the very file the compiler was told to write.
    EXPECT_TRUE(out.contains("[-o]\n[" + binary + "]\n")) << out.toStdString();
  }
  // No lldb on the host: gdb. With lldb on the PATH: lldb.
  const QString withGdb = QString::fromUtf8(run(*RunCommands::debug("c", file)).out);
  EXPECT_TRUE(withGdb.contains("[-g]\n")) << withGdb.toStdString();
  // The pattern ends at the end of the output, so the debugger must be the last program started,
  // with the built file as its only argument.
  EXPECT_TRUE(withGdb.contains(QRegularExpression("\ngdb\n\\[/tmp/[^\n]+/quorindal_dbg\\]\n$")))
      << withGdb.toStdString();
  // The link to lldb goes into a second folder, which only the next run puts on its PATH.
  ASSERT_EQ(sshd_.runAsUser("mkdir ~/more && ln -s ../stubs/stub ~/more/lldb").exitCode, 0);
  const QString withLldb =
      QString::fromUtf8(run(*RunCommands::debug("cpp", file), QStringLiteral("\"$HOME/more:\"")).out);
  EXPECT_TRUE(withLldb.contains(QRegularExpression("\nlldb\n\\[/tmp/[^\n]+/quorindal_dbg\\]\n$")))
      << withLldb.toStdString();
}

// Another account's programs at the names every run used to share.
TEST(RunLinesTwoAccounts, AnotherAccountsFileAtTheOldNameNeitherBreaksNorReachesARun) {
  // The two servers stand for the two accounts: this one plants the file, the inner one compiles
  // and runs.
  TestSshServer other;
  const QString planted = "printf '#!/bin/sh\\necho planted\\n' > /tmp/quorindal_run && chmod 755 /tmp/quorindal_run";
  // False if the file could not be written or made executable. The run is checked either way, but
  // the file is removed at the end only when this account planted it.
  const bool ours = other.runAsUser(planted).exitCode == 0;
  {
    TestSshServer sshd;
    sshd.writeHomeFile("my dir/hello.c", "#include <stdio.h>\nint main(void) { puts(\"hello from me\"); return 0; }\n");
    const QString line = *RunCommands::run("c", sshd.home() + "/my dir/hello.c");
    const SshRunResult result = sshd.runAsUser(QStringLiteral("cd ~ && sh -c ") + GitClone::quote(line));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "hello from me\n");
  }
  if (ours) other.runAsUser("rm -f /tmp/quorindal_run");
}

}  // namespace
}  // namespace quorindal::test
