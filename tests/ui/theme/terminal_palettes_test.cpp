/*
 * Checks the table of terminal palettes and the functions that pick an entry from it. The first
 * two cases read the table as data: ids in order, opaque and distinct colours, and the shades
 * computed from each palette's own colours. The others go from a stored id, which may be absent,
 * or from an app theme to the palette that has to come out. No case changes anything another one
 * reads, so their order is free.
 */
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/app_themes.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// The dark argument does not override a theme with a brightness of its own: papier asked for this
// way still counts as light in the cases below.
VoColors theme(const char* id) { return colorsForThemeId(id, VoBrightness::dark); }

TEST(TerminalPalettesTest, SixteenCompleteDistinctPalettesInOrder) {
  QStringList ids;
  QSet<QString> looks;
  for (const auto& p : terminalPalettes()) {
    SCOPED_TRACE(p.id.toStdString());
    ids.append(p.id);
    const TerminalColorTheme& t = p.theme;
    // QColor::name() leaves alpha out, so two palettes that differ only in the translucency of
    // their selection would give the same key and fail the count at the end.
    QString key = t.background.name() + t.foreground.name() + t.cursor.name() + t.selection.name();
    for (const QColor& c : t.ansi) {
      EXPECT_TRUE(c.isValid());
      EXPECT_EQ(c.alpha(), 255);
      key += c.name();
    }
    looks.insert(key);
    EXPECT_EQ(t.background.alpha(), 255);
    // The flag has to agree with the colours themselves: dark exactly when the background is less
    // light than the text.
    EXPECT_EQ(p.dark, t.background.lightnessF() < t.foreground.lightnessF());
    EXPECT_FALSE(p.name.isEmpty());
  }
  // The comparison is of lists, so order counts as well as content, and the name looked up at
  // index 13 below relies on it.
  EXPECT_EQ(ids,
            (QStringList{"quorindal_dark", "quorindal_light", "solarized_dark", "solarized_light", "dracula", "nord",
                         "gruvbox_dark", "gruvbox_light", "one_dark", "tokyo_night", "monokai", "catppuccin_mocha",
                         "catppuccin_latte", "rose_pine", "everforest_dark", "kanagawa_wave"}));
  EXPECT_EQ(looks.size(), 16);
  EXPECT_EQ(terminalPalettes().at(13).name, QString::fromUtf8("Rosé Pine"));
}

TEST(TerminalPalettesTest, DerivedColoursOfATheme) {
  for (const auto& p : terminalPalettes()) {
    SCOPED_TRACE(p.id.toStdString());
    const TerminalColorTheme& t = p.theme;
    // Selections are translucent over the text, search hits use the palette's yellow.
    EXPECT_NEAR(t.selection.alphaF(), 0.6, 1e-3);
    // rgb() reports every colour as opaque, so the hue is compared here and the translucency on
    // its own line.
    EXPECT_EQ(t.searchHitBackground.rgb(), t.ansi[3].rgb());
    EXPECT_NEAR(t.searchHitBackground.alphaF(), 0.5, 1e-3);
    EXPECT_EQ(t.searchHitBackgroundCurrent, t.ansi[3]);
    EXPECT_EQ(t.searchHitForeground, t.background);
  }
  const TerminalColorTheme& oneDark = resolveTerminalPalette(QStringLiteral("one_dark"), theme("graphite")).theme;
  EXPECT_EQ(oneDark.cursor, voHex(0x528BFF));
  EXPECT_EQ(oneDark.selection.rgb(), voHex(0x3E4451).rgb());
  EXPECT_EQ(oneDark.ansi[11], voHex(0xD19A66));
  EXPECT_EQ(resolveTerminalPalette(QStringLiteral("kanagawa_wave"), theme("graphite")).theme.ansi[9], voHex(0xE82424));
}

TEST(TerminalPalettesTest, OwnPalettesFollowTheirAppThemes) {
  for (const auto& [paletteId, themeId] : {std::pair{"quorindal_dark", "graphite"}, {"quorindal_light", "papier"}}) {
    const VoColors c = theme(themeId);
    const TerminalColorTheme& t = resolveTerminalPalette(QString::fromLatin1(paletteId), c).theme;
    EXPECT_EQ(t.background, c.background) << paletteId;
    EXPECT_EQ(t.foreground, c.ink) << paletteId;
    EXPECT_EQ(t.ansi[1], c.danger) << paletteId;
    EXPECT_EQ(t.ansi[2], c.success) << paletteId;
    EXPECT_EQ(t.ansi[3], c.warning) << paletteId;
  }
}

TEST(TerminalPalettesTest, ResolvingStoredIds) {
  struct Case {
    std::optional<QString> id;
    const char* theme;
    const char* expected;
  };
  // A suffix decides against the theme: mirabelt_light gives the light palette even under
  // graphite. Without one the theme's paired palette is taken, so mirabelt under fjord becomes
  // nord. Absent and unknown ids end there too, and matching is case-sensitive: Dracula under
  // graphite gives quorindal_dark.
  const Case cases[] = {
      {"pellacor_dark", "papier", "quorindal_dark"},
      {"mirabelt_light", "graphite", "quorindal_light"},
      {"mirabelt", "fjord", "nord"},
      {"pellacor", "sepia", "solarized_light"},
      {"quorindal", "aurore", "rose_pine"},
      {"solarized_light", "graphite", "solarized_light"},
      {std::nullopt, "sepia", "solarized_light"},
      {std::nullopt, "papier", "quorindal_light"},
      {"no_such_palette", "ardoise", "one_dark"},
      {"Dracula", "graphite", "quorindal_dark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.value_or("<absent>").toStdString() + " / " + c.theme);
    EXPECT_EQ(resolveTerminalPalette(c.id, theme(c.theme)).id, c.expected);
  }
  // An absent id stays absent instead of turning into a default, which leaves the choice to the
  // theme.
  EXPECT_EQ(normalizePaletteId(std::nullopt), std::nullopt);
  EXPECT_EQ(normalizePaletteId(QStringLiteral("nord")), QStringLiteral("nord"));
}

TEST(TerminalPalettesTest, PairingCoversEveryThemeAndFallsBackByBrightness) {
  for (const auto& colors : appThemes()) {
    const VoTerminalPalette& paired = pairedPaletteFor(colors);
    EXPECT_EQ(paired.dark, colors.isDark()) << colors.id.toStdString() << " -> " << paired.id.toStdString();
  }
  EXPECT_EQ(pairedPaletteFor(theme("fjord")).id, "nord");
  VoColors custom = theme("papier");
  custom.id = "custom";
  EXPECT_EQ(pairedPaletteFor(custom).id, "quorindal_light");
  // Only the flag changes while the colours stay papier's, so the fallback for an unknown theme id
  // must read the brightness and not measure the background.
  custom.brightness = VoBrightness::dark;
  EXPECT_EQ(pairedPaletteFor(custom).id, "quorindal_dark");
}

}  // namespace
}  // namespace quorindal
