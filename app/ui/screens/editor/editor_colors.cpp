/*
 * Builds the colours an editor draws with, either from a fixed pair of schemes or from a terminal
 * palette. editorColorsFor() makes the choice: the id "app" copies atomOneDark() or atomOneLight()
 * and replaces its root, and another id is resolved to a palette that paletteHighlight() maps
 * class by class. Both routes fill a HighlightTheme through put() and colored(), where inserting a
 * class again replaces its earlier style. The two Atom One themes are built on first use and
 * shared afterwards.
 */
#include "ui/screens/editor/editor_colors.h"

#include <initializer_list>

namespace quorindal {
namespace {

HighlightStyle colored(const QColor& color, bool italic = false, int weight = 400) {
  return HighlightStyle{.color = color, .background = std::nullopt, .italic = italic, .weight = weight};
}

// Classes that share one style.
void put(HighlightTheme& theme, std::initializer_list<const char*> classes, const HighlightStyle& style) {
  for (const char* name : classes) theme.insert(QString::fromLatin1(name), style);
}

// The schemes fill this struct by position, so the order of the fields is part of the data: in the
// dark one 0xabb2bf lands in text, 0x282c34 in background and 0x5c6370 in comment. Swapping two
// fields would still compile and silently recolour both schemes.
struct AtomOne {
  quint32 text, background, comment, keyword, red, literal, string, orange, blue, gold;
};

// Atom One (MIT licence, as published with highlight.js): the same classes in both schemes.
HighlightTheme atomOne(const AtomOne& c) {
  HighlightTheme theme;
  theme.insert(
      QStringLiteral("root"),
      HighlightStyle{.color = voHex(c.text), .background = voHex(c.background), .italic = false, .weight = 400});
  put(theme, {"comment", "quote"}, colored(voHex(c.comment), true));
  put(theme, {"doctag", "keyword", "formula"}, colored(voHex(c.keyword)));
  put(theme, {"section", "name", "selector-tag", "deletion", "subst"}, colored(voHex(c.red)));
  put(theme, {"literal"}, colored(voHex(c.literal)));
  put(theme, {"string", "regexp", "addition", "attribute", "meta string"}, colored(voHex(c.string)));
  put(theme,
      {"attr", "variable", "template-variable", "type", "selector-class", "selector-attr", "selector-pseudo", "number"},
      colored(voHex(c.orange)));
  put(theme, {"symbol", "bullet", "link", "meta", "selector-id", "title"}, colored(voHex(c.blue)));
  put(theme, {"built_in", "class", "title.class_"}, colored(voHex(c.gold)));
  // Emphasis and strong set no colour, so text inside a comment or heading keeps the colour around
  // it and changes only its slant or weight.
  theme.insert(QStringLiteral("emphasis"), HighlightStyle{.italic = true});
  theme.insert(QStringLiteral("strong"), HighlightStyle{.weight = 700});
  return theme;
}

}  // namespace

const HighlightTheme& atomOneDark() {
  // A function-local static is initialised once, on the first call, even with several threads, and
  // the returned reference stays valid until the program's statics are destroyed.
  static const HighlightTheme theme =
      atomOne({0xabb2bf, 0x282c34, 0x5c6370, 0xc678dd, 0xe06c75, 0x56b6c2, 0x98c379, 0xd19a66, 0x61aeee, 0xe6c07b});
  return theme;
}

const HighlightTheme& atomOneLight() {
  static const HighlightTheme theme =
      atomOne({0x383a42, 0xfafafa, 0xa0a1a7, 0xa626a4, 0xe45649, 0x0184bb, 0x50a14f, 0x986801, 0x4078f2, 0xc18401});
  return theme;
}

OpenSourceNotice atomOneNotice() {
  return {QStringLiteral("Atom One Dark and Atom One Light"), QStringLiteral("MIT"),
          QStringLiteral("The editor's highlight schemes are Atom One Dark and Atom One Light by Daniel Gamage, as "
                         "published with highlight.js, licensed under the MIT License.")};
}

HighlightTheme paletteHighlight(const VoTerminalPalette& palette) {
  const TerminalColorTheme& t = palette.theme;
  // The calls below use indices 1 to 6 and 8, so the palette's ansi table must have at least nine
  // entries. Index 8 serves as the subdued colour for comments and meta, and editorColorsFor()
  // takes the same one for muted.
  const auto ansi = [&t](int index) { return t.ansi[std::size_t(index)]; };
  HighlightTheme theme;
  theme.insert(QStringLiteral("root"),
               HighlightStyle{.color = t.foreground, .background = t.background, .italic = false, .weight = 400});
  put(theme, {"comment", "quote"}, colored(ansi(8), true));
  put(theme, {"keyword", "selector-tag", "literal"}, colored(ansi(5)));
  put(theme, {"built_in", "type", "class"}, colored(ansi(3)));
  put(theme, {"title", "function"}, colored(ansi(4)));
  put(theme, {"section"}, colored(ansi(4), false, 600));
  put(theme, {"number", "symbol"}, colored(ansi(6)));
  put(theme, {"string", "regexp"}, colored(ansi(2)));
  put(theme, {"variable", "template-variable"}, colored(ansi(1)));
  put(theme, {"attr", "attribute"}, colored(ansi(3)));
  put(theme, {"name", "tag"}, colored(ansi(1)));
  put(theme, {"selector-id"}, colored(ansi(4)));
  put(theme, {"selector-class"}, colored(ansi(3)));
  put(theme, {"selector-attr", "selector-pseudo"}, colored(ansi(6)));
  put(theme, {"meta"}, colored(ansi(8)));
  put(theme, {"meta keyword"}, colored(ansi(5)));
  put(theme, {"meta string"}, colored(ansi(2)));
  put(theme, {"bullet"}, colored(ansi(6)));
  put(theme, {"link"}, colored(ansi(4), true));
  put(theme, {"addition"}, colored(ansi(2)));
  put(theme, {"deletion"}, colored(ansi(1)));
  theme.insert(QStringLiteral("emphasis"), HighlightStyle{.italic = true});
  theme.insert(QStringLiteral("strong"), HighlightStyle{.weight = 700});
  // These take the root's own foreground, so a substitution nested in a string returns to the
  // plain text colour instead of the string's.
  put(theme, {"subst", "params", "punctuation", "operator"}, colored(t.foreground));
  return theme;
}

EditorColors editorColorsFor(const VoColors& colors, const QString& themeId) {
  EditorColors out;
  if (themeId == QLatin1String("app")) {
    // The assignment copies the shared theme. QMap detaches on write, so the root replaced below
    // changes this copy and not the static one.
    out.highlight = colors.isDark() ? atomOneDark() : atomOneLight();
    out.highlight.insert(
        QStringLiteral("root"),
        HighlightStyle{.color = colors.ink, .background = colors.surface, .italic = false, .weight = 400});
    out.background = colors.surface;
    out.foreground = colors.ink;
    out.muted = colors.inkMuted;
    out.cursor = colors.ink;
    out.selection = voWithAlpha(colors.ink, 0.08);
  } else {
    const VoTerminalPalette& palette = resolveTerminalPalette(themeId, colors);
    out.highlight = paletteHighlight(palette);
    out.background = palette.theme.background;
    out.foreground = palette.theme.foreground;
    out.muted = palette.theme.ansi[8];
    out.cursor = palette.theme.cursor;
    out.selection = palette.theme.selection;
  }
  // Derived from the foreground chosen above, so it must come after both branches. With "app" the
  // foreground is the ink, and 0.05 keeps the current line fainter than the selection at 0.08.
  out.currentLine = voWithAlpha(out.foreground, 0.05);
  return out;
}

}  // namespace quorindal
