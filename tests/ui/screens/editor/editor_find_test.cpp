// Find and replace over a tab's text: over a real QsciScintilla where places and undo live in
// bytes, and over the model's plain controller for the option table.
#include "ssh/editor/editor_find.h"

#include "support/qt_printers.h"
#include "ui/screens/editor/scintilla_editing_controller.h"

#include "ui/screens/editor/qsci.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Checks that finding and replacing stay in step with a tab's text, down to the column of a match.
// The tests open an EditorFindController over an editing controller, set a query, step or replace,
// then compare the text, the selection and a current/total string built from the published state.
// A closed find bar and a query without a result both read as "none". Order matters: the bar is
// opened before the query is set, and a step starts from the match the last one left.
QString countOf(const EditorFindController& find) {
  const std::optional<FindState>& s = find.state().value();
  if (!s || !s->hasResult()) return QStringLiteral("none");
  return QStringLiteral("%1/%2").arg(s->current + 1).arg(s->matches.size());
}

TEST(EditorFindMatches, OptionsAndInvalidExpressions) {
  const QString text = QStringLiteral("Foo foo FOO f.o fxo\n(foo)");
  struct Case {
    const char* query;
    bool matchCase, regex;
    int count;
  };
  // The literal "f.o" hits once but the expression six times, since its dot also takes "Foo" and
  // "fxo". "o*" counts the six runs of o and none of its empty matches. An invalid expression
  // gives an empty list, not an error.
  for (const Case& c : {Case{"foo", false, false, 4}, Case{"foo", true, false, 2}, Case{"f.o", false, false, 1},
                        Case{"f.o", false, true, 6}, Case{"(foo", false, false, 1}, Case{"(foo", false, true, 0},
                        Case{"o*", false, true, 6}, Case{"", false, false, 0}, Case{"[", false, true, 0}}) {
    EXPECT_EQ(EditorFindController::matchesIn(text, QString::fromUtf8(c.query), c.matchCase, c.regex).size(), c.count)
        << c.query << " case " << c.matchCase << " regex " << c.regex;
  }
}

TEST(EditorFind, CountsFromTheCaretWrapsAndSelectsTheMatchWithAccentsAndEmoji) {
  // Twelve "é" with an emoji before some, over three lines.
  ScintillaEditingController view(QStringLiteral("é😀é é\né 😀é é é\né é é é é"), 4);
  EditorFindController find(view);
  EXPECT_FALSE(find.state().value()) << "closed until opened";
  // Columns count UTF-16 units and the emoji takes two, so column 3 is the second "é" and the
  // count starts at 2/12.
  view.setCaret({0, 3});  // after the first "é😀"
  find.open(false);
  find.setQuery(QStringLiteral("é"));
  EXPECT_EQ(countOf(find), QStringLiteral("2/12"));
  find.next();
  EXPECT_EQ(countOf(find), QStringLiteral("3/12"));
  EXPECT_EQ(view.selection(), std::make_pair(TextPosition{0, 5}, TextPosition{0, 6}));
  // Nine steps lead from 3/12 to 12/12; the tenth wraps.
  for (int i = 0; i < 10; ++i) find.next();
  EXPECT_EQ(countOf(find), QStringLiteral("1/12")) << "next wraps to the first";
  find.previous();
  EXPECT_EQ(countOf(find), QStringLiteral("12/12"));
  EXPECT_EQ(view.selection(), std::make_pair(TextPosition{2, 8}, TextPosition{2, 9}));

  find.close();
  EXPECT_FALSE(find.state().value());
  find.open(true);
  EXPECT_EQ(find.state().value()->query, QStringLiteral("é")) << "the query comes back";
  EXPECT_TRUE(find.state().value()->replaceMode);
}

TEST(EditorFind, ReplaceAllIsOneUndoStepAndAnInvalidExpressionFindsNothing) {
  const QString original = QStringLiteral("é😀é é\né 😀é");
  ScintillaEditingController view(original, 4);
  EditorFindController find(view);
  find.open(true);
  find.setQuery(QStringLiteral("é"));
  // In UTF-8 "é" is two bytes and this replacement five, so each replaced match shifts the byte
  // places of those after it.
  find.setReplacement(QStringLiteral("😀e"));
  find.replaceAll();
  EXPECT_EQ(view.text(), QStringLiteral("😀e😀😀e 😀e\n😀e 😀😀e"));
  EXPECT_EQ(countOf(find), QStringLiteral("none")) << "nothing left to find";
  view.undo();
  EXPECT_EQ(view.text(), original) << "one undo brings every replaced match back";
  EXPECT_FALSE(view.canUndo());

  find.toggleRegex();
  find.setQuery(QStringLiteral("(é"));
  EXPECT_EQ(countOf(find), QStringLiteral("none"));
  find.replaceAll();
  find.replaceCurrent();
  find.next();
  EXPECT_EQ(view.text(), original) << "nothing to replace, nothing thrown";
}

TEST(EditorFind, ReplaceMovesToTheNextMatchAndEditsKeepTheCountInStep) {
  PlainEditingController text(QStringLiteral("ab ab ab"), 2);
  EditorFindController find(text);
  find.open(true);
  find.setQuery(QStringLiteral("ab"));
  find.setReplacement(QStringLiteral("abab"));
  EXPECT_EQ(countOf(find), QStringLiteral("1/3"));
  find.replaceCurrent();
  EXPECT_EQ(text.text(), QStringLiteral("abab ab ab"));
  // The replacement holds the query twice; the next one is past it.
  EXPECT_EQ(countOf(find), QStringLiteral("3/4"));
  // This swaps the whole text without going through the find controller, which must still drop its
  // four matches.
  text.replaceText(QStringLiteral("xx"));
  EXPECT_EQ(countOf(find), QStringLiteral("none")) << "an edit finds again";
}

}  // namespace
}  // namespace quorindal
