// The editor's colours and highlighting: Atom One by the application's brightness, terminal
// palettes, plain text for languages without a lexer, and every lexer style drawn in ours.
#include "ui/screens/editor/editor_style.h"

#include "ssh/editor/language_detection.h"
#include "support/qt_printers.h"
#include "ui/screens/editor/editor_lexers.h"
#include "ui/theme/app_themes.h"

#include "ui/screens/editor/qsci.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Colours are tested in two stages: the tests first compare the computed values with the themes
// and palettes, then apply a style to a real QsciScintilla and read it back from its lexer. The
// themes come from this helper, which returns the first one of the wanted brightness; if there is
// none it records a failure and returns default colours, so the caller goes on. A language without
// a lexer takes the plain text path, where the view itself carries the colours.
VoColors appColors(bool dark) {
  for (const VoColors& colors : appThemes()) {
    if (colors.isDark() == dark) return colors;
  }
  ADD_FAILURE() << "no app theme of that brightness";
  return {};
}

TEST(EditorColors, TheAppThemeFollowsTheBrightnessWithInkOnSurface) {
  for (const bool dark : {true, false}) {
    const VoColors app = appColors(dark);
    const EditorColors c = editorColorsFor(app, "app");
    const HighlightTheme& scheme = dark ? atomOneDark() : atomOneLight();
    SCOPED_TRACE(dark ? "dark" : "light");
    EXPECT_EQ(c.highlight.value("keyword"), scheme.value("keyword"));
    EXPECT_EQ(c.highlight.value("comment").italic, true);
    // The root entry is the exception to the scheme: its text and background come from the
    // application theme, so the editor blends with the surface around it.
    EXPECT_EQ(c.highlight.value("root").color, app.ink);
    EXPECT_EQ(c.highlight.value("root").background, app.surface);
    EXPECT_EQ(c.background, app.surface);
    EXPECT_EQ(c.foreground, app.ink);
    EXPECT_EQ(c.muted, app.inkMuted);
    EXPECT_EQ(c.cursor, app.ink);
    EXPECT_EQ(c.selection, voWithAlpha(app.ink, 0.08));
    EXPECT_EQ(c.currentLine, voWithAlpha(app.ink, 0.05));
  }
  // If both schemes were the same table, the loop above could not tell which one had been chosen.
  // This comparison and the two fixed colours rule that out.
  EXPECT_NE(atomOneDark().value("string"), atomOneLight().value("string"));
  EXPECT_EQ(atomOneDark().value("string").color, voHex(0x98c379));
  EXPECT_EQ(atomOneLight().value("keyword").color, voHex(0xa626a4));
}

TEST(EditorColors, APaletteDrawsCommentsAndStringsInItsAnsiColoursWhateverTheAppTheme) {
  for (const bool dark : {true, false}) {
    for (const VoTerminalPalette& palette : terminalPalettes()) {
      const EditorColors c = editorColorsFor(appColors(dark), palette.id);
      SCOPED_TRACE(palette.id.toStdString());
      // The number of classes is fixed for all palettes, so adding or dropping one in the palette
      // mapping has to be matched here.
      EXPECT_EQ(c.highlight.size(), 39);
      EXPECT_EQ(c.highlight.value("comment"), (HighlightStyle{.color = palette.theme.ansi[8], .italic = true}));
      EXPECT_EQ(c.highlight.value("string").color, palette.theme.ansi[2]);
      EXPECT_FALSE(c.highlight.value("string").italic);
      EXPECT_EQ(c.highlight.value("section").weight, 600);
      // This class sets a weight and no colour, so the colour of a style can be absent and must be
      // checked before it is used.
      EXPECT_EQ(c.highlight.value("strong"), (HighlightStyle{.weight = 700}));
      EXPECT_EQ(c.background, palette.theme.background);
      EXPECT_EQ(c.muted, palette.theme.ansi[8]);
      EXPECT_EQ(c.currentLine, voWithAlpha(palette.theme.foreground, 0.05));
    }
  }
  // An id that names no palette takes the one the design system pairs with the app theme.
  const VoColors light = appColors(false);
  // "x" is an unknown id as well, so both sides take the fallback. The expected palette is asked
  // for and not written out, so the test survives a change of that pairing.
  EXPECT_EQ(editorColorsFor(light, "no-such-palette").background, resolveTerminalPalette("x", light).theme.background);
}

TEST(EditorStyle, TheFontTheLineHeightAndPlainTextForUnknownLanguages) {
  const EditorStyle style = editorStyle(appColors(true), "python", 14);
  EXPECT_EQ(style.fontFamily, "JetBrains Mono");
  EXPECT_DOUBLE_EQ(style.lineHeight, 14 * 1.45);
  EXPECT_EQ(style.language, "python");
  // These ids, the empty one included, end as "plaintext", so callers can pass a language that has
  // no lexer.
  for (const QString id : {"erb", "haskell", "", "plaintext"}) {
    EXPECT_EQ(editorStyle(appColors(true), id, 14).language, "plaintext") << id.toStdString();
  }
  // Leaving out the theme argument gives the same highlighting as naming "app".
  EXPECT_EQ(editorStyle(appColors(false), "sql", 13).highlight, editorColorsFor(appColors(false), "app").highlight);
}

TEST(EditorStyle, EveryStyleOfEveryLexerReadsBackOurColoursAndFont) {
  const EditorStyle dark = editorStyle(appColors(true), "plaintext", 13);
  int lexers = 0;
  for (const DetectedLanguage& language : LanguageDetection::catalogue()) {
    for (const QString theme : {"app", "dracula"}) {
      const EditorStyle style = editorStyle(appColors(true), language.id, 13, theme);
      // The set starts with the plain text colour, because styles without a colour of their own
      // fall back to it. A lexer default that was not overwritten would show up as a colour
      // outside the set.
      QSet<QRgb> ours{style.text.rgba()};
      for (const HighlightStyle& look : style.highlight) {
        if (look.color) ours << look.color->rgba();
      }
      QsciScintilla view;
      applyEditorStyle(view, style);
      QsciLexer* lexer = view.lexer();
      EXPECT_EQ(lexer != nullptr, hasEditorLexer(language.id)) << language.id.toStdString();
      if (!lexer) continue;
      ++lexers;
      for (int number = 0; number < 256; ++number) {
        // A lexer gives an empty description for numbers it doesn't use, so those are skipped and
        // the rest must be in our colours.
        if (lexer->description(number).isEmpty()) continue;
        SCOPED_TRACE(language.id.toStdString() + " " + lexer->description(number).toStdString());
        EXPECT_TRUE(ours.contains(lexer->color(number).rgba())) << lexer->color(number).name().toStdString();
        EXPECT_EQ(lexer->paper(number), style.background);
        EXPECT_EQ(lexer->font(number).family(), "JetBrains Mono");
      }
    }
  }
  // Two themes times at least 40 languages with a lexer. Without this lower bound the test would
  // also pass if no lexer were ever created and the checks never ran.
  EXPECT_GE(lexers, 2 * 40);
  (void)dark;
}

TEST(EditorStyle, CommentsKeywordsAndStringsTakeTheirClasses) {
  const EditorStyle style = editorStyle(appColors(true), "rust", 13);
  QsciScintilla view;
  applyEditorStyle(view, style);
  QsciLexer& lexer = *view.lexer();
  EXPECT_STREQ(lexer.keywords(1) ? "has" : "none", "has");
  // The keyword list is separated by spaces, so the space after "fn" keeps a longer word that
  // begins with it from matching.
  EXPECT_NE(QString::fromLatin1(lexer.keywords(1)).indexOf("fn "), -1);
  // Style numbers differ between lexers, so they are looked up by description; -1 means that no
  // style has that name.
  const auto styleNamed = [&](const QString& description) {
    for (int number = 0; number < 128; ++number) {
      if (lexer.description(number) == description) return number;
    }
    return -1;
  };
  const int comment = styleNamed("C comment");
  const int keyword = styleNamed("Keyword");
  const int string = styleNamed("Double-quoted string");
  ASSERT_GE(comment, 0);
  EXPECT_EQ(lexer.color(comment), *style.highlight.value("comment").color);
  EXPECT_TRUE(lexer.font(comment).italic());
  EXPECT_EQ(lexer.color(keyword), *style.highlight.value("keyword").color);
  EXPECT_EQ(lexer.color(string), *style.highlight.value("string").color);
  EXPECT_FALSE(lexer.font(string).italic());

  // Another language on the same view replaces the lexer; plain text drops it.
  applyEditorStyle(view, editorStyle(appColors(false), "markdown", 13));
  ASSERT_NE(view.lexer(), nullptr);
  EXPECT_STREQ(view.lexer()->language(), "Markdown");
  // Going from markdown to a language without a lexer must detach the old one, or its colouring
  // would stay on the new text. The background then has to come from the view's own paper.
  applyEditorStyle(view, editorStyle(appColors(false), "erb", 13));
  EXPECT_EQ(view.lexer(), nullptr);
  EXPECT_EQ(view.paper(), appColors(false).surface);
}

}  // namespace
}  // namespace quorindal
