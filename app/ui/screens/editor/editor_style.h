#pragma once

#include "ui/screens/editor/editor_colors.h"

#include <QColor>
#include <QString>

class QsciScintilla;

namespace quorindal {

// The look of the code editor view for one language.
struct EditorStyle {
  QString fontFamily;
  double fontSize = 13;
  double lineHeight = 0;  // in points: 1.45 times the font size
  QColor text;
  QColor background;
  QColor selection;
  QColor caret;
  QColor currentLine;
  QColor foldMarkers;
  // The language whose lexer highlights: the one asked for, or "plaintext" when none has one.
  QString language;
  HighlightTheme highlight;
  bool operator==(const EditorStyle&) const = default;
};

// `themeId` "app" follows the application theme; any other names a terminal palette.
EditorStyle editorStyle(const VoColors& colors, const QString& languageId, double fontSize,
                        const QString& themeId = QStringLiteral("app"));

// Puts the style on a view: its lexer (replacing the one before), and every style's colour,
// paper and font, so nothing of a lexer's own defaults shows.
void applyEditorStyle(QsciScintilla& view, const EditorStyle& style);

}  // namespace quorindal
