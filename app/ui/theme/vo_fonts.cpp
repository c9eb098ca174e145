#include "ui/theme/vo_fonts.h"

namespace quorindal {

const QList<VoFont>& uiFonts() {
  static const QList<VoFont> fonts{
      {"Geist", false, false, true},
      {"Inter", false, false, true},
      {"IBM Plex Sans", false, false, true},
      {"Source Sans 3", false, false, true},
  };
  return fonts;
}

const QList<VoFont>& monoFonts() {
  static const QList<VoFont> fonts{
      {"JetBrains Mono", true, true, true}, {"Fira Code", true, true, true}, {"Source Code Pro", true, false, true},
      {"IBM Plex Mono", true, false, true}, {"Hack", true, false, true},
  };
  return fonts;
}

const QList<VoFont>& systemMonoFonts() {
  static const QList<VoFont> fonts{
      {"Menlo", true, false, false},         {"SF Mono", true, false, false},          {"Consolas", true, false, false},
      {"Cascadia Mono", true, false, false}, {"DejaVu Sans Mono", true, false, false},
  };
  return fonts;
}

QString resolveUiFamily(const QString& family) {
  for (const auto& font : uiFonts()) {
    if (font.family == family) return family;
  }
  return uiFonts().first().family;
}

bool monoFontHasLigatures(const QString& family) {
  for (const auto& font : monoFonts()) {
    if (font.family == family) return font.ligatures;
  }
  return false;
}

}  // namespace quorindal
