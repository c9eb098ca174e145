#pragma once

#include "ui/theme/open_source_notice.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo_colors.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <optional>

namespace quorindal {

// How one highlight class draws: a colour of its own or the text's, italic, a weight.
struct HighlightStyle {
  std::optional<QColor> color;  // none: the colour around it
  std::optional<QColor> background;
  bool italic = false;
  int weight = 400;
  bool operator==(const HighlightStyle&) const = default;
};

// Highlight class ("keyword", "string", "meta keyword" …) to its style; "root" holds the plain
// text's colour and background.
using HighlightTheme = QMap<QString, HighlightStyle>;

struct EditorColors {
  HighlightTheme highlight;
  QColor background;
  QColor foreground;
  QColor muted;  // fold markers and line numbers
  QColor cursor;
  QColor selection;
  QColor currentLine;
  bool operator==(const EditorColors&) const = default;
};

// The published schemes Atom One Dark and Atom One Light, as highlight.js ships them.
const HighlightTheme& atomOneDark();
const HighlightTheme& atomOneLight();
OpenSourceNotice atomOneNotice();

// The highlighting of a terminal palette, from its ANSI colours.
HighlightTheme paletteHighlight(const VoTerminalPalette& palette);

// "app": Atom One Dark or Light by the application's brightness, ink on surface. Any other
// id: the terminal palette it resolves to.
EditorColors editorColorsFor(const VoColors& colors, const QString& themeId);

}  // namespace quorindal
