/*
 * Builds the colours, font and lexer name for one language, then pushes them into a QScintilla
 * view. editorStyle only computes a value; applyEditorStyle replaces the view's lexer and
 * afterwards sets what lies outside it: predefined styles, margins, caret, selection and line
 * spacing. The lexer is fully styled before the view receives it.
 */
#include "ui/screens/editor/editor_style.h"

#include "ui/screens/editor/editor_lexers.h"

#include "ui/screens/editor/qsci.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

// Scintilla's own styles beside the lexer's: default, line numbers, brace light and bad,
// control characters, indent guides, call tips, fold display text.
constexpr int kFirstPredefined = 32;
constexpr int kLastPredefined = 39;
constexpr int kLastStyle = 255;

QFont fontOf(const EditorStyle& style, const HighlightStyle& look) {
  QFont font(style.fontFamily);
  font.setPointSizeF(style.fontSize);
  font.setItalic(look.italic);
  font.setWeight(QFont::Weight(std::clamp(look.weight, 100, 900)));
  return font;
}

// Falls back from the class to "root", then to a default look. A look found without a colour takes
// the plain text colour, not root's, so callers can dereference `color` without a check.
HighlightStyle lookOf(const EditorStyle& style, const QString& cls) {
  HighlightStyle look = style.highlight.value(cls, style.highlight.value(QStringLiteral("root")));
  if (!look.color) look.color = style.text;
  return look;
}

}  // namespace

EditorStyle editorStyle(const VoColors& colors, const QString& languageId, double fontSize, const QString& themeId) {
  const EditorColors c = editorColorsFor(colors, themeId);
  EditorStyle style;
  style.fontFamily = QStringLiteral("JetBrains Mono");
  style.fontSize = fontSize;
  style.lineHeight = fontSize * 1.45;
  style.text = c.foreground;
  style.background = c.background;
  style.selection = c.selection;
  style.caret = c.cursor;
  style.currentLine = c.currentLine;
  style.foldMarkers = c.muted;
  // Stores the language really used, so two languages without a lexer give the same value here.
  style.language = hasEditorLexer(languageId) ? languageId : QStringLiteral("plaintext");
  style.highlight = c.highlight;
  return style;
}

void applyEditorStyle(QsciScintilla& view, const EditorStyle& style) {
  QsciLexer* old = view.lexer();
  QsciLexer* lexer = makeEditorLexer(style.language, &view);
  const HighlightStyle root = lookOf(style, QStringLiteral("root"));
  const QFont plainFont = fontOf(style, root);
  if (lexer) {
    lexer->setDefaultColor(style.text);
    lexer->setDefaultPaper(style.background);
    lexer->setDefaultFont(plainFont);
    // Numbers the lexer has no description for get the root look, so all 256 are set.
    for (int number = 0; number <= kLastStyle; ++number) {
      const HighlightStyle look =
          lexer->description(number).isEmpty() ? root : lookOf(style, highlightClassOf(*lexer, number));
      lexer->setColor(*look.color, number);
      lexer->setPaper(style.background, number);
      lexer->setFont(fontOf(style, look), number);
      lexer->setEolFill(true, number);
    }
  }
  view.setLexer(lexer);
  // Deleted only after the view has let go of it, and only when the view is its parent; a lexer
  // owned elsewhere is left alone.
  if (old && old->parent() == &view) old->deleteLater();
  if (!lexer) {
    view.setColor(style.text);
    view.setPaper(style.background);
    view.setFont(plainFont);
  }
  // Sent after the lexer or plain colours are in place, so these values are the last ones set.
  for (int number = kFirstPredefined; number <= kLastPredefined; ++number) {
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, number, style.text);
    view.SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, number, style.background);
  }
  view.setMarginsFont(plainFont);
  view.setMarginsForegroundColor(style.foldMarkers);
  view.setMarginsBackgroundColor(style.background);
  view.setFoldMarginColors(style.background, style.background);
  view.setMarkerForegroundColor(style.background);
  view.setMarkerBackgroundColor(style.foldMarkers);
  view.setCaretForegroundColor(style.caret);
  view.setCaretLineVisible(true);
  view.setCaretLineBackgroundColor(voCompositeOver(style.currentLine, style.background));
  view.setSelectionBackgroundColor(voCompositeOver(style.selection, style.background));
  // Selected text keeps its highlight colours.
  view.resetSelectionForegroundColor();
  // Scintilla's lines are as tall as the font: the rest of 1.45 times its size goes above and below.
  const QFontMetricsF metrics(plainFont, &view);
  // Points to pixels: size 13 gives 18.85 points, about 25.1 pixels at 96 dpi. A font 17 pixels
  // high then leaves 8 extra, 4 above and 4 below; an odd 9 splits into 4 and 5. A font already
  // taller gets 0.
  const double wanted = style.lineHeight * view.logicalDpiY() / 72.0;
  const int extra = std::max(0, int(std::lround(wanted - metrics.height())));
  view.SendScintilla(QsciScintillaBase::SCI_SETEXTRAASCENT, extra / 2);
  view.SendScintilla(QsciScintillaBase::SCI_SETEXTRADESCENT, extra - extra / 2);
}

}  // namespace quorindal
