/*
 * Pins down the design tokens an AppTheme is built from: text styles, spacing, colours and motion,
 * then the mapping onto Qt's palette and fonts. Most cases build a theme from a theme id with
 * themeOf() and compare its tokens with literal values or with the formula that should yield them.
 * The interpolation cases blend two themes and separate the fields that move gradually from those
 * that switch in one step. Everything is built afresh inside each case, so nothing carries over
 * between them.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorindal {
namespace {

// Motion is left unreduced and the interface font is Inter, a different family from the monospaced
// one, so a style that picks the wrong family shows up. The dark argument matters only for ids
// without a brightness of their own.
AppTheme themeOf(const char* id, VoDensity density = VoDensity::desktop, bool ligatures = true) {
  return buildAppTheme(colorsForThemeId(QString::fromLatin1(id), VoBrightness::dark), density, ligatures, false,
                       QStringLiteral("Inter"));
}

struct StyleCase {
  const char* name;
  // A pointer to a const getter lets one loop call every style on whichever VoType is under test,
  // as (type.*getter)().
  VoTextStyle (VoType::*getter)() const;
  int desktopSize;
  int touchSize;
  int weight;
  double lineHeight;
  bool muted;
  bool mono;
};

// The type scale as the design gives it; every style in both densities.
const StyleCase kStyles[] = {
    {"small", &VoType::small, 12, 13, 400, 1.35, false, false},
    {"smallMuted", &VoType::smallMuted, 12, 13, 400, 1.35, true, false},
    {"smallStrong", &VoType::smallStrong, 12, 13, 500, 1.35, false, false},
    {"label", &VoType::label, 12, 13, 500, 1.35, true, false},
    {"caption", &VoType::caption, 11, 11, 400, 1.35, true, false},
    {"body", &VoType::body, 13, 15, 400, 1.35, false, false},
    {"bodyMuted", &VoType::bodyMuted, 13, 15, 400, 1.35, true, false},
    {"bodyStrong", &VoType::bodyStrong, 13, 15, 500, 1.35, false, false},
    {"title", &VoType::title, 17, 17, 600, 1.25, false, false},
    {"heading", &VoType::heading, 22, 22, 600, 1.2, false, false},
    {"display", &VoType::display, 28, 28, 600, 1.15, false, false},
    {"mono", &VoType::mono, 13, 15, 400, 1.35, false, true},
    {"monoSmall", &VoType::monoSmall, 12, 13, 400, 1.35, false, true},
    {"monoStrong", &VoType::monoStrong, 13, 15, 500, 1.35, false, true},
};

TEST(VoTypeTest, EveryStyleMatchesTheScaleInBothDensities) {
  for (VoDensity density : {VoDensity::desktop, VoDensity::touch}) {
    const VoType type = themeOf("fjord", density).vo.type;
    for (const auto& c : kStyles) {
      SCOPED_TRACE(std::string(c.name) + (density == VoDensity::touch ? " touch" : " desktop"));
      const VoTextStyle s = (type.*c.getter)();
      EXPECT_EQ(s.size, density == VoDensity::touch ? c.touchSize : c.desktopSize);
      EXPECT_EQ(s.weight, c.weight);
      EXPECT_DOUBLE_EQ(s.lineHeight, c.lineHeight);
      // A style holds a resolved colour, not a reference to a role, so it is compared with the ink
      // or muted colour of the same VoType.
      EXPECT_EQ(s.color, c.muted ? type.muted : type.ink);
      EXPECT_EQ(s.fontFamily, c.mono ? QStringLiteral("JetBrains Mono") : QStringLiteral("Inter"));
      // Large text is tightened by 2 % of its size: 22 * -0.02 = -0.44 and 28 * -0.02 = -0.56,
      // while the title at 17 stays at 0. The names are compared as std::string because == on two
      // char pointers would compare addresses.
      const double spacing = c.name == std::string("heading") ? -0.44 : c.name == std::string("display") ? -0.56 : 0;
      EXPECT_NEAR(s.letterSpacing, spacing, 1e-9);
    }
  }
}

TEST(VoTypeTest, MonoFeaturesFollowTheLigatureFlag) {
  const QList<VoFontFeature> withLigatures{{"tnum", 1}};
  // The lists are compared in order. With ligatures on there is no liga or calt entry at all,
  // since fonts apply them by default; switching them off takes explicit zeros.
  const QList<VoFontFeature> without{{"tnum", 1}, {"liga", 0}, {"calt", 0}};
  EXPECT_EQ(themeOf("graphite", VoDensity::desktop, true).vo.type.mono().fontFeatures, withLigatures);
  EXPECT_EQ(themeOf("graphite", VoDensity::desktop, false).vo.type.monoSmall().fontFeatures, without);
  // Interface text carries no features, and the monospaced family ignores the UI font.
  EXPECT_TRUE(themeOf("graphite", VoDensity::desktop, false).vo.type.body().fontFeatures.isEmpty());
  const QFont noLigatures = themeOf("graphite", VoDensity::desktop, false).vo.type.mono().font();
  // The feature list alone is not enough for a QFont built from the style: the ligature choice
  // also has to reach Qt through the style strategy.
  EXPECT_TRUE(noLigatures.styleStrategy() & QFont::PreferNoShaping);
  EXPECT_EQ(noLigatures.pixelSize(), 13);
}

TEST(VoTypeTest, BuildersTakeColourWeightAndLineHeight) {
  const VoType type = themeOf("papier").vo.type;
  const VoTextStyle s = type.ui(11, type.muted, 500, 1.5);
  EXPECT_EQ(s.size, 11);
  EXPECT_EQ(s.color, type.muted);
  EXPECT_EQ(s.weight, 500);
  // Line height is a factor of the font size and the product is not rounded: 11 * 1.5 = 16.5.
  EXPECT_DOUBLE_EQ(s.lineHeightPx(), 16.5);
  // The tightening starts between 21 and 22 pixels: 24 * -0.02 = -0.48, but 21 gives exactly 0.
  EXPECT_DOUBLE_EQ(type.ui(24).letterSpacing, -0.48);
  EXPECT_EQ(type.ui(21).letterSpacing, 0);
}

TEST(VoSpaceTest, DensityPicksDesktopOrTouchValues) {
  const VoSpace desktop{VoDensity::desktop};
  const VoSpace touch{VoDensity::touch};
  // Only the heights grow for touch; the two rail widths, 232 and 56, are the same in both
  // densities.
  EXPECT_EQ((std::array{desktop.control(), desktop.controlSmall(), desktop.topBar(), desktop.sessionHeader(),
                        desktop.railWidth(), desktop.railCollapsed()}),
            (std::array{30, 24, 44, 36, 232, 56}));
  EXPECT_EQ((std::array{touch.control(), touch.controlSmall(), touch.topBar(), touch.sessionHeader(), touch.railWidth(),
                        touch.railCollapsed()}),
            (std::array{44, 36, 52, 48, 232, 56}));
  const VoType touchType{VoDensity::touch};
  EXPECT_EQ((std::array{touchType.sizeSm(), touchType.sizeBase(), touchType.sizeMd()}), (std::array{13, 15, 17}));
  // A default-constructed VoType has desktop density.
  EXPECT_EQ((std::array{VoType{}.sizeSm(), VoType{}.sizeBase(), VoType{}.sizeMd()}), (std::array{12, 13, 15}));
}

TEST(VoColorsTest, DerivedShades) {
  const VoColors dark = colorsForThemeId("graphite", VoBrightness::dark);
  // papier remains a light theme although dark is asked for, and the light percentages below
  // depend on that.
  const VoColors light = colorsForThemeId("papier", VoBrightness::dark);

  EXPECT_EQ(dark.hover(), voWithAlpha(dark.ink, 0.05));
  // QColor keeps alpha in 16 bits, so 0.12 comes back slightly off; one step is about 0.000015,
  // well inside the tolerance.
  EXPECT_NEAR(dark.pressed().alphaF(), 0.12, 1e-4);
  EXPECT_EQ(dark.pressed().rgb(), dark.ink.rgb());
  EXPECT_NEAR(dark.selection().alphaF(), 0.08, 1e-4);
  EXPECT_NEAR(dark.inkDisabled().alphaF(), 0.55, 1e-4);
  EXPECT_EQ(dark.inkDisabled().rgb(), dark.inkMuted.rgb());

  // lineStrong: 18 % of the way from line to ink in a dark theme, 22 % in a light one.
  auto along = [](const QColor& a, const QColor& b, const QColor& m) {
    // Solves m = a + (b - a) * t for t using the red channel alone. It needs line and ink to
    // differ in red, otherwise it divides by zero.
    return (m.redF() - a.redF()) / (b.redF() - a.redF());
  };
  EXPECT_NEAR(along(dark.line, dark.ink, dark.lineStrong()), 0.18, 1e-3);
  EXPECT_NEAR(along(light.line, light.ink, light.lineStrong()), 0.22, 1e-3);
  EXPECT_EQ(dark.lineStrong().alpha(), 255);

  // remote: ink at 0.06 (dark) / 0.05 (light) over surface, opaque.
  auto over = [](const QColor& top, double alpha, const QColor& base) {
    // Source-over blending on an opaque base, for one channel. The shade has to be the finished
    // mix, which is why its alpha is expected to be 255 rather than 0.06.
    return top.redF() * alpha + base.redF() * (1 - alpha);
  };
  EXPECT_NEAR(dark.remote().redF(), over(dark.ink, 0.06, dark.surface), 1e-4);
  EXPECT_NEAR(light.remote().redF(), over(light.ink, 0.05, light.surface), 1e-4);
  EXPECT_EQ(dark.remote().alpha(), 255);
  // The base here is the line colour, not the surface used for remote().
  EXPECT_NEAR(light.remoteLine().redF(), over(light.ink, 0.16, light.line), 1e-4);
}

TEST(VoColorsTest, WithAlphaKeepsChannelsAndCompositingIsOpaque) {
  const QColor c = voHex(0x3DD68C);
  EXPECT_EQ(c, QColor(0x3D, 0xD6, 0x8C));
  const QColor half = voWithAlpha(c, 0.5);
  EXPECT_EQ(half.rgb(), c.rgb());
  EXPECT_NEAR(half.alphaF(), 0.5, 1e-4);
  const QColor white = voCompositeOver(voWithAlpha(Qt::white, 1.0), Qt::black);
  EXPECT_EQ(white, QColor(Qt::white));
  // The two ends of compositing: full alpha hides the base completely, zero alpha returns it
  // unchanged.
  EXPECT_EQ(voCompositeOver(voWithAlpha(Qt::white, 0.0), voHex(0x123456)), voHex(0x123456));
}

TEST(VoLerpTest, DiscreteFieldsSwitchAtHalfway) {
  const AppTheme from = themeOf("graphite");
  // Differs from the first theme in every field checked below, including density, ligatures,
  // motion and font; a field equal on both sides could not show which one was taken.
  const AppTheme to = buildAppTheme(colorsForThemeId("papier", VoBrightness::dark), VoDensity::touch, false, true,
                                    QStringLiteral("Geist"));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double t;
    bool taken;
  };
  // The switch includes 0.5 itself. NaN has to land on the target: every comparison with it is
  // false, so a test for t < 0.5 falls through to the target, while one for t >= 0.5 would stay on
  // the old theme.
  for (const Case c : {Case{0.0, false}, Case{0.49, false}, Case{0.5, true}, Case{1.0, true}, Case{nan, true}}) {
    SCOPED_TRACE(c.t);
    const Vo mid = from.vo.lerp(to.vo, c.t);
    const Vo& expected = c.taken ? to.vo : from.vo;
    EXPECT_EQ(mid.colors.id, expected.colors.id);
    EXPECT_EQ(mid.colors.brightness, expected.colors.brightness);
    EXPECT_EQ(mid.type.density, expected.type.density);
    EXPECT_EQ(mid.type.fontFamily, expected.type.fontFamily);
    EXPECT_EQ(mid.type.monoLigatures, expected.type.monoLigatures);
    EXPECT_EQ(mid.space, expected.space);
    EXPECT_EQ(mid.motion, expected.motion);
  }
}

TEST(VoLerpTest, ColoursInterpolateChannelByChannel) {
  const VoColors a = colorsForThemeId("graphite", VoBrightness::dark);
  VoColors b = colorsForThemeId("papier", VoBrightness::dark);
  // With the accent opaque at the start and clear at the end, a quarter of the way leaves 1 - 0.25
  // = 0.75.
  b.accent = voWithAlpha(b.accent, 0.0);  // alpha is interpolated too

  const VoColors mid = a.lerp(&b, 0.25);
  EXPECT_NEAR(mid.background.redF(), a.background.redF() + (b.background.redF() - a.background.redF()) * 0.25, 1e-4);
  EXPECT_NEAR(mid.danger.blueF(), a.danger.blueF() + (b.danger.blueF() - a.danger.blueF()) * 0.25, 1e-4);
  EXPECT_NEAR(mid.accent.alphaF(), 0.75, 1e-4);
  EXPECT_EQ(a.lerp(&b, 0.0), a);
  // Without a target there is nothing to blend towards, so the start comes back whole whatever t
  // is, even past the halfway switch. The type, space and motion tokens below keep the same rule.
  EXPECT_EQ(a.lerp(nullptr, 0.7), a);

  const VoType ta = themeOf("graphite").vo.type;
  const VoType tb = themeOf("papier").vo.type;
  const VoType typeMid = ta.lerp(&tb, 0.5);
  EXPECT_NEAR(typeMid.ink.greenF(), (ta.ink.greenF() + tb.ink.greenF()) / 2, 1e-4);
  EXPECT_NEAR(typeMid.muted.greenF(), (ta.muted.greenF() + tb.muted.greenF()) / 2, 1e-4);
  EXPECT_EQ(ta.lerp(nullptr, 0.9), ta);
  EXPECT_EQ(VoSpace{VoDensity::desktop}.lerp(nullptr, 0.9).density, VoDensity::desktop);
  EXPECT_EQ(VoMotion{false}.lerp(nullptr, 1.0).reduced, false);
}

TEST(AppThemeTest, TouchOnlyWhenBuiltWithTouchDensity) {
  EXPECT_FALSE(themeOf("graphite").vo.touch());
  // One density argument has to reach the spacing, the type scale and the icon size together; a
  // theme with only some of them enlarged would fail here.
  const AppTheme touch = themeOf("graphite", VoDensity::touch);
  EXPECT_TRUE(touch.vo.touch());
  EXPECT_EQ(touch.vo.space.control(), 44);
  EXPECT_EQ(touch.vo.type.body().size, 15);
  EXPECT_EQ(touch.iconSize(), 20);
  EXPECT_EQ(themeOf("graphite").iconSize(), 18);
}

TEST(AppThemeTest, DarkAndLightFromTheSameSettingsDifferOnlyInColours) {
  // Unlike the named themes, system takes its brightness from the argument, so the same id gives
  // two different sets of colours here.
  const AppTheme dark = buildAppTheme(colorsForThemeId("system", VoBrightness::dark), VoDensity::desktop, false, true,
                                      QStringLiteral("IBM Plex Sans"));
  const AppTheme light = buildAppTheme(colorsForThemeId("system", VoBrightness::light), VoDensity::desktop, false, true,
                                       QStringLiteral("IBM Plex Sans"));
  EXPECT_NE(dark.vo.colors, light.vo.colors);
  EXPECT_EQ(dark.vo.space, light.vo.space);
  EXPECT_EQ(dark.vo.motion, light.vo.motion);
  EXPECT_EQ(dark.vo.type.fontFamily, light.vo.type.fontFamily);
  EXPECT_EQ(dark.vo.type.monoLigatures, light.vo.type.monoLigatures);
  // The type tokens carry their own copies of ink and muted, which have to match the colours of
  // the theme they were built with.
  EXPECT_EQ(dark.vo.type.ink, dark.vo.colors.ink);
  EXPECT_EQ(light.vo.type.muted, light.vo.colors.inkMuted);
}

TEST(AppThemeTest, ToolkitMappingUsesTheTokens) {
  const AppTheme theme = themeOf("fjord");
  const VoColors& c = theme.vo.colors;
  const QPalette p = theme.palette();
  EXPECT_EQ(p.color(QPalette::Window), c.background);
  EXPECT_EQ(p.color(QPalette::Text), c.ink);
  EXPECT_EQ(p.color(QPalette::ToolTipBase), c.raised);
  // The highlight is the accent at a quarter strength, so what lies under a selection still shows
  // through.
  EXPECT_EQ(p.color(QPalette::Highlight), voWithAlpha(c.accent, 0.25));
  // Disabled text has its own entry in the palette's Disabled group; the lookups without a group
  // read the current one.
  EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), c.inkDisabled());
  EXPECT_EQ(theme.font().family(), QStringLiteral("Inter"));
  // What the style draws tooltips, menus and scroll bars with.
  EXPECT_EQ(p.color(QPalette::Mid), c.line);
  EXPECT_EQ(p.color(QPalette::PlaceholderText), c.inkMuted);
  EXPECT_EQ(theme.toolTipFont().family(), QStringLiteral("Inter"));
  // Tooltips use the small style and menus the body style, so both sizes follow the density
  // instead of being fixed numbers.
  EXPECT_EQ(theme.toolTipFont().pixelSize(), theme.vo.type.small().size);
  EXPECT_EQ(theme.menuFont().pixelSize(), theme.vo.type.body().size);
}

}  // namespace
}  // namespace quorindal
