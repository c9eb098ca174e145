/*
 * Checks the theme palettes, their labels, the font catalogues and the registration of font files.
 * The palette and catalogue tests compare lookups with fixed tables, including what unknown names
 * fall back to. The registry tests copy fonts into temporary directories and look at the families
 * gained. They skip themselves when the fonts they need are not on the machine.
 */
#include "ui/theme/app_themes.h"
#include "l10n/app_localizations.h"
#include "ui/theme/font_registry.h"
#include "ui/theme/vo_fonts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Lists the colours that the completeness and distinctness checks see; a colour field missing from
// this list goes unchecked.
QList<QColor> colorsOf(const VoColors& c) {
  return {c.background, c.surface,  c.raised,  c.line,    c.ink,   c.inkMuted,
          c.accent,     c.onAccent, c.success, c.warning, c.danger};
}

// The order of the ids is part of the check, so moving a theme fails it as much as removing one.
TEST(AppThemesTest, FifteenCompleteDistinctThemesInOrder) {
  const auto& themes = appThemes();
  QStringList ids;
  for (const auto& t : themes) ids.append(t.id);
  EXPECT_EQ(ids, (QStringList{"graphite", "papier", "minuit", "fjord", "orchidee", "sable", "brume", "sepia", "polaire",
                              "lagune", "ardoise", "foret", "basalte", "encre", "aurore"}));
  int dark = 0;
  QSet<QString> palettes;
  for (const auto& t : themes) {
    SCOPED_TRACE(t.id.toStdString());
    dark += t.isDark();
    // Joins the names of all the colours, so two themes count as the same only when every colour
    // agrees. Fifteen different keys then mean that no palette is a copy of another.
    QString key;
    for (const QColor& c : colorsOf(t)) {
      EXPECT_TRUE(c.isValid());
      EXPECT_EQ(c.alpha(), 255);
      key += c.name();
    }
    palettes.insert(key);
    // Dark themes draw light ink on a dark background, light themes the reverse.
    EXPECT_EQ(t.isDark(), t.background.lightnessF() < t.ink.lightnessF());
  }
  EXPECT_EQ(dark, 9);
  EXPECT_EQ(palettes.size(), 15);
}

// Each cell names a field through a member pointer, so one loop can read a different colour from
// each theme.
TEST(AppThemesTest, SpotValuesAndInkAccentThemes) {
  struct Cell {
    const char* id;
    QColor VoColors::*field;
    quint32 rgb;
  };
  const Cell cells[] = {
      {"graphite", &VoColors::background, 0x131413}, {"papier", &VoColors::danger, 0xCD2B31},
      {"fjord", &VoColors::accent, 0x9CC4FF},        {"orchidee", &VoColors::onAccent, 0x1A0F17},
      {"sepia", &VoColors::raised, 0xFDF9F0},        {"lagune", &VoColors::warning, 0xA04E00},
      {"foret", &VoColors::success, 0x4FD98F},       {"basalte", &VoColors::danger, 0xFF6C6F},
      {"encre", &VoColors::line, 0x222B48},          {"aurore", &VoColors::inkMuted, 0xA79FBE},
      {"polaire", &VoColors::raised, 0xF7F8F9},      {"brume", &VoColors::accent, 0x2E5C8A},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.id);
    EXPECT_EQ(colorsForThemeId(cell.id, VoBrightness::dark).*cell.field, voHex(cell.rgb));
  }
  // In these themes the accent is the ink itself, so what is drawn on the accent must take the
  // background colour or white to be seen.
  for (const char* id : {"graphite", "papier", "minuit", "sable", "polaire"}) {
    const VoColors c = colorsForThemeId(id, VoBrightness::dark);
    EXPECT_EQ(c.accent, c.ink) << id;
    EXPECT_TRUE(c.onAccent == c.background || c.onAccent == QColor(Qt::white)) << id;
  }
}

// Only "system" follows the platform: dark gives graphite, light gives papier. Ids are matched
// with their case, and an unknown or empty one gives graphite even on a light platform, as
// "Papier" shows.
TEST(AppThemesTest, ColorsForThemeId) {
  struct Case {
    const char* id;
    VoBrightness platform;
    const char* expected;
  };
  for (const Case c : {Case{"system", VoBrightness::dark, "graphite"}, Case{"system", VoBrightness::light, "papier"},
                       Case{"Papier", VoBrightness::light, "graphite"}, Case{"", VoBrightness::light, "graphite"},
                       Case{"nope", VoBrightness::dark, "graphite"}, Case{"aurore", VoBrightness::light, "aurore"},
                       Case{"sable", VoBrightness::dark, "sable"}}) {
    EXPECT_EQ(colorsForThemeId(c.id, c.platform).id, c.expected) << c.id;
  }
}

// An unknown or empty id is labelled as following the system, although colorsForThemeId gives it
// graphite whatever the platform.
TEST(AppThemesTest, ThemeLabelsInBothLanguages) {
  struct Case {
    const char* id;
    const char* english;
    const char* french;
  };
  for (const Case c :
       {Case{"sable", "Sand", "Sable"}, Case{"orchidee", "Orchidée", "Orchidée"}, Case{"sepia", "Sepia", "Sépia"},
        Case{"foret", "Forest", "Forêt"}, Case{"encre", "Ink", "Encre"},
        Case{"system", "Follow system", "Suivre le système"}, Case{"", "Follow system", "Suivre le système"},
        Case{"Graphite", "Follow system", "Suivre le système"}}) {
    EXPECT_EQ(themeLabel(lookupAppLocalizations(QLocale("en")), c.id), QString::fromUtf8(c.english)) << c.id;
    EXPECT_EQ(themeLabel(lookupAppLocalizations(QLocale("fr")), c.id), QString::fromUtf8(c.french)) << c.id;
  }
  // The fallback label on a real theme would mean that its own label is missing.
  for (const auto& t : appThemes()) EXPECT_NE(themeLabel(lookupAppLocalizations(QLocale("en")), t.id), "Follow system");
}

// A family that is not offered for the interface resolves to Geist. That covers monospace
// families, an empty name and a wrong case, as with "inter".
TEST(VoFontsTest, CataloguesAndLookups) {
  EXPECT_EQ(uiFonts().size(), 4);
  EXPECT_EQ(monoFonts().first().family, "JetBrains Mono");
  EXPECT_EQ(systemMonoFonts().size(), 5);
  for (const auto& f : systemMonoFonts()) EXPECT_FALSE(f.builtIn) << f.family.toStdString();

  struct UiCase {
    QString given;
    const char* resolved;
  };
  for (const UiCase& c : {UiCase{"Inter", "Inter"}, UiCase{"Source Sans 3", "Source Sans 3"}, UiCase{"Menlo", "Geist"},
                          UiCase{"JetBrains Mono", "Geist"}, UiCase{QString(), "Geist"}, UiCase{"inter", "Geist"}}) {
    EXPECT_EQ(resolveUiFamily(c.given), c.resolved) << c.given.toStdString();
  }
  struct LigCase {
    const char* family;
    bool ligatures;
  };
  // Unknown and empty families count as having no ligatures.
  for (const LigCase c : {LigCase{"Fira Code", true}, LigCase{"JetBrains Mono", true}, LigCase{"Hack", false},
                          LigCase{"Menlo", false}, LigCase{"Comic Sans", false}, LigCase{"", false}}) {
    EXPECT_EQ(monoFontHasLigatures(c.family), c.ligatures) << c.family;
  }
}

TEST(FontRegistryTest, RegistersReadableFilesAndSkipsTheRest) {
  const QString hack = "/usr/share/fonts/truetype/hack/Hack-Regular.ttf";
  // Skipping returns from the test at once, so nothing below runs without the font.
  if (!QFile::exists(hack)) GTEST_SKIP() << "Hack is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(hack, dir.filePath("Hack-Regular.ttf")));
  // Has a font's extension but not its content, so it gets as far as loading and must be dropped
  // there without stopping the rest.
  QFile junk(dir.filePath("broken.ttf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a font");
  junk.close();
  QFile notes(dir.filePath("README.txt"));
  // Opening for writing creates the file; it stays empty, as only its presence among the fonts
  // matters.
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();

  EXPECT_EQ(registerFontsIn(dir.path()), QStringList{"Hack"});
  // A directory that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(registerFontsIn(dir.filePath("missing")).isEmpty());
}

// One family's files only, named after it without spaces: IBM Plex Sans is not IBM Plex Mono, and a
// family with no files gains nothing. The rest comes later, and what came first still counts.
TEST(FontRegistryTest, RegistersOneFamilyBeforeTheRest) {
  const QDir bundled(bundledFontsDir());
  QTemporaryDir dir;
  // The two IBM Plex files share the start of their names, so a match on "IBMPlex" alone would
  // load both.
  for (const char* file : {"Geist-Regular.ttf", "IBMPlexSans-Regular.woff", "IBMPlexMono-Regular.woff"}) {
    if (!bundled.exists(file)) GTEST_SKIP() << file << " is not in " << bundled.path().toStdString();
    ASSERT_TRUE(QFile::copy(bundled.filePath(file), dir.filePath(file)));
  }
  const struct {
    const char* family;
    QStringList gained;
  } cases[] = {
      {"IBM Plex Sans", {"IBM Plex Sans"}},
      {"Geist", {"Geist"}},
      {"Inter", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(registerFamilyIn(dir.path(), c.family), c.gained) << c.family;

  QStringList all = registerFontsIn(dir.path());
  // Sorted because the order in which the files are registered is not what is being checked.
  all.sort();
  EXPECT_EQ(all, (QStringList{"Geist", "IBM Plex Mono", "IBM Plex Sans"}));
  // Already registered by the call above, and still reported when asked for again.
  EXPECT_EQ(registerFamilyIn(dir.path(), "IBM Plex Mono"), QStringList{"IBM Plex Mono"});
}

// With weights, a family's other weights are left for later; a file whose name gives no weight
// (a variable font) may be the one wanted, so it is taken.
TEST(FontRegistryTest, RegistersOnlyTheWeightsAskedFor) {
  const QDir bundled(bundledFontsDir());
  QTemporaryDir dir;
  // The second copy gets a name without a weight, which is all the lookup needs to treat it like a
  // variable font. The font inside is still the regular one.
  const std::pair<const char*, const char*> copies[] = {
      {"Geist-Bold.ttf", "Geist-Bold.ttf"},
      {"IBMPlexSans-Regular.woff", "IBMPlexSans-Variable.woff"},
  };
  for (const auto& [from, to] : copies) {
    if (!bundled.exists(from)) GTEST_SKIP() << from << " is not in " << bundled.path().toStdString();
    ASSERT_TRUE(QFile::copy(bundled.filePath(from), dir.filePath(to)));
  }
  // The order matters: Geist is first asked for at 400 to 600, where its only file, the bold, must
  // stay unloaded. Asking for 700 at the end then gains it.
  const struct {
    const char* family;
    QList<int> weights;
    QStringList gained;
  } cases[] = {
      {"Geist", {400, 500, 600}, {}},
      {"IBM Plex Sans", {400}, {"IBM Plex Sans"}},
      {"Geist", {700}, {"Geist"}},
  };
  for (const auto& c : cases) EXPECT_EQ(registerFamilyIn(dir.path(), c.family, c.weights), c.gained) << c.family;
}

// Passes over the files that are missing, so a partial install is checked for what it has.
TEST(FontRegistryTest, BundledFamiliesLoadWhenInstalled) {
  // Each family whose files the install step fetched must register under its own name.
  const std::pair<const char*, const char*> files[] = {
      {"Geist-Regular.ttf", "Geist"},
      {"IBMPlexSans-Regular.woff", "IBM Plex Sans"},
      {"IBMPlexMono-Regular.woff", "IBM Plex Mono"},
      {"SourceSans3-Regular.ttf", "Source Sans 3"},
      {"SourceCodePro-Regular.ttf", "Source Code Pro"},
  };
  const QDir dir(bundledFontsDir());
  const QStringList families = registerBundledFonts();
  int present = 0;
  for (const auto& [file, family] : files) {
    if (!dir.exists(file)) continue;
    ++present;
    EXPECT_TRUE(families.contains(family)) << family << " in " << families.join(", ").toStdString();
  }
  // With no file at all the loop has proved nothing, so the test reports itself as skipped instead
  // of passed.
  if (present == 0) GTEST_SKIP() << "no bundled fonts in " << dir.path().toStdString();
}

}  // namespace
}  // namespace quorindal
