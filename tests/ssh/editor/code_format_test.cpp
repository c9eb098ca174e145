// Re-indentation by each strategy, as table cases of input and expected text.
#include "ssh/editor/code_format.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Checks CodeFormat::reindent with tables of small texts, each run through expectAll and compared
// as a whole string. The language name picks the way levels are found: from brackets, from tags,
// from block keywords, or from the indentation the text already has. Apart from the first test,
// which covers unknown languages, line ends and the tab unit, each test takes one of these ways.
struct Case {
  const char* what;
  QString language;
  QString input;
  QString expected;
  // Two spaces a level unless a case says otherwise; with true as the first value a level is one
  // tab, whatever the number.
  IndentStyle indent = {false, 2};
};

// EXPECT lets the remaining cases run after a mismatch, and what names the one that failed.
void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(CodeFormat::reindent(c.input, c.language, c.indent), c.expected) << c.what;
  }
}

// Text in an unknown language comes back unchanged, even its trailing blanks, which a supported
// language loses.
TEST(CodeFormat, LeavesWhatItDoesNotKnowAndKeepsLineEnds) {
  EXPECT_FALSE(CodeFormat::supports("erb"));
  EXPECT_FALSE(CodeFormat::supports("haskell"));
  EXPECT_TRUE(CodeFormat::supports("vue"));
  EXPECT_TRUE(CodeFormat::supports("pgsql"));
  // In the JSON case the 2 is inside two brackets and gets four spaces, while the closing bracket
  // goes back to two. No line end is added after the last brace.
  expectAll({
      {"unknown language", "haskell", "main =\n      x   \n", "main =\n      x   \n"},
      {"already indented", "c", "int f() {\n  return 1;\n}\n", "int f() {\n  return 1;\n}\n"},
      {"CR LF stays, blank lines empty, trailing blanks go", "json",
       "{\r\n\"a\": 1,   \r\n   \r\n\"b\": [\r\n2\r\n]\r\n}",
       "{\r\n  \"a\": 1,\r\n\r\n  \"b\": [\r\n    2\r\n  ]\r\n}"},
      {"tabs as the unit", "c", "if (x) {\ny();\n}", "if (x) {\n\ty();\n}", {true, 4}},
  });
}

TEST(CodeFormat, Brackets) {
  // A line that starts with a closer is moved out before it is written, so "} else {" stands at 0
  // and its body at 2 spaces again. In the switch the labels get 2 and the statements 4. Later
  // lines of a block comment get one space more than the level around them: x in the Go case has 2
  // + 1 = 3.
  expectAll({
      {"closing brace one level left of its body", "javascript", "function f() {\nif (a) {\nb();\n}\n}",
       "function f() {\n  if (a) {\n    b();\n  }\n}"},
      {"else between braces", "java", "if (a) {\nx();\n} else {\ny();\n}", "if (a) {\n  x();\n} else {\n  y();\n}"},
      {"brackets in strings and comments do not count", "c", "s = \"{[(\";\nt = '}';\n/* { */ u();\n// }\nv();",
       "s = \"{[(\";\nt = '}';\n/* { */ u();\n// }\nv();"},
      {"a switch: labels in, statements deeper", "c", "switch (x) {\ncase 1:\na();\nbreak;\ndefault:\nb();\n}\nc();",
       "switch (x) {\n  case 1:\n    a();\n    break;\n  default:\n    b();\n}\nc();"},
      {"css has no case labels", "css", "a {\ndefault:\ncolor: red;\n}", "a {\n  default:\n  color: red;\n}"},
      {"a block comment over lines", "c", "int a;\n/* start {\n* more {\n*/\nint b;",
       "int a;\n/* start {\n * more {\n */\nint b;"},
      {"a comment inside a block keeps the block's level", "go", "func f() {\n/*\nx\n*/\ny()\n}",
       "func f() {\n  /*\n   x\n   */\n  y()\n}"},
      {"too many closers never go below 0", "c", "}\n}\nx;", "}\n}\nx;"},
      {"a hash comment in php", "php", "if ($a) { # {\nb();\n}", "if ($a) { # {\n  b();\n}"},
  });
}

TEST(CodeFormat, Tags) {
  // Closing tags are not matched by name: the open p raises the level to 3, and the closing head
  // lowers it to 2, hence its four spaces. A line of two closers starts one level out, yet lowers
  // the next line's level by both. Braces inside a script do not count, so all its lines stay at 2
  // spaces.
  expectAll({
      {"void and self-closing tags do not deepen", "xml",
       "<!doctype html>\n<html>\n<head>\n<meta charset=utf-8>\n<!-- note -->\n<br>\n<img src=x>\n<x/>\n<p>"
       "\n</head>",
       "<!doctype html>\n<html>\n  <head>\n    <meta charset=utf-8>\n    <!-- note -->\n    <br>\n    <img src=x>\n    "
       "<x/>\n    <p>\n    </head>"},
      {"a line opening and closing a div", "xml", "<div>\n<div>x</div>\n<span>\n</span></div>",
       "<div>\n  <div>x</div>\n  <span>\n  </span></div>"},
      {"two closing tags outdent once and lower by two", "vue", "<a>\n<b>\n<c>\n</c></b>\n</a>",
       "<a>\n  <b>\n    <c>\n    </c></b>\n</a>"},
      {"script content one level inside", "xml", "<script>\nif (a) {\nb();\n}\n</script>\n<p>",
       "<script>\n  if (a) {\n  b();\n  }\n</script>\n<p>"},
  });
}

TEST(CodeFormat, KeywordBlocks) {
  // Keywords count as whole words, so find and file do not close an if as fi does. A block opened
  // and closed on one line changes nothing, and neither does Ruby's trailing if. A stray else
  // stays at 0 but still deepens what follows.
  expectAll({
      {"shell lines starting with find or file are ordinary", "bash",
       "if [ -f x ]; then\nfind . -name y\nfile z\nfi\necho done",
       "if [ -f x ]; then\n  find . -name y\n  file z\nfi\necho done"},
      {"if then fi on one line does not deepen", "bash", "if a; then b; fi\nc", "if a; then b; fi\nc"},
      {"else at its if's level", "bash", "if a; then\nb\nelse\nc\nfi", "if a; then\n  b\nelse\n  c\nfi"},
      {"a stray else", "bash", "else\nx\ny", "else\n  x\n  y"},
      {"a hash comment is no keyword", "bash", "echo x # if\ny", "echo x # if\ny"},
      {"ruby blocks and trailing conditions", "ruby", "def f\nreturn 1 if x\n[1].each do |i|\np i\nend\nend",
       "def f\n  return 1 if x\n  [1].each do |i|\n    p i\n  end\nend"},
      {"lua functions", "lua", "local function f()\nif a then\nb()\nelseif c then\nd()\nend\nend",
       "local function f()\n  if a then\n    b()\n  elseif c then\n    d()\n  end\nend"},
      {"elixir do blocks", "elixir", "defmodule A do\ndef f do\n:ok\nend\nend",
       "defmodule A do\n  def f do\n    :ok\n  end\nend"},
  });
}

// Here the existing indentation is the only sign of structure, so widths are turned into levels
// and written out again in the wanted unit.
TEST(CodeFormat, Relative) {
  // Two spaces and a tab reach column 4, the same as a tab alone, so b and c share a level. In the
  // dedent case the widths 0, 4 and 8 are levels 0 to 2; 6 drops the 8 but is still deeper than 4,
  // and so becomes level 2 itself.
  expectAll({
      {"python from 2 to 4 spaces",
       "python",
       "def f():\n  if x:\n    y()\n  z()\nw()",
       "def f():\n    if x:\n        y()\n    z()\nw()",
       {false, 4}},
      {"a tab reaches the next multiple of 4", "yaml", "a:\n\tb: 1\n  \tc: 2\n", "a:\n  b: 1\n  c: 2\n"},
      {"a dedent to a new width starts a level there", "python", "a\n    b\n        c\n      d\ne",
       "a\n  b\n    c\n    d\ne"},
      {"makefile recipes keep their tab", "makefile", "all:\n\t  cc -o x x.c   \nx: y\n    echo",
       "all:\n\tcc -o x x.c\nx: y\n  echo"},
      {"blank-only lines become empty", "plaintext", "a\n   \n  b", "a\n\n  b"},
  });
}

}  // namespace
}  // namespace quorindal
