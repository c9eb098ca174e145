/*
 * Works out the gallery's columns, card widths and list of cards from plain values, without
 * touching a widget.
 */
#include "ui/screens/settings/theme_gallery_model.h"

#include "ui/theme/app_themes.h"

namespace quorindal {

int themeGalleryColumns(int width) {
  if (width >= 640) return 3;
  if (width >= 420) return 2;
  return 1;
}

// For 640 and 3 columns: (640 - 24) / 3, about 205.33. The fraction is kept for the caller to
// round.
double themeCardWidth(int width, int columns) { return double(width - (columns - 1) * kThemeCardGap) / columns; }

// When the stored theme is filtered out, no card in the list is selected.
QList<ThemeCardModel> themeGalleryCards(ThemeFilter filter, const QString& storedThemeId) {
  QList<ThemeCardModel> cards;
  if (filter == ThemeFilter::all) {
    cards << ThemeCardModel{QStringLiteral("system"), ThemeTag::none, storedThemeId == QLatin1String("system"), true};
  }
  for (const VoColors& colors : appThemes()) {
    if (filter == ThemeFilter::light && colors.isDark()) continue;
    if (filter == ThemeFilter::dark && !colors.isDark()) continue;
    // "minuit" is tested first, or a dark theme by that id would get the plain dark tag.
    const ThemeTag tag = colors.id == QLatin1String("minuit") ? ThemeTag::oled
                         : colors.isDark()                    ? ThemeTag::dark
                                                              : ThemeTag::light;
    cards << ThemeCardModel{colors.id, tag, colors.id == storedThemeId, false};
  }
  return cards;
}

}  // namespace quorindal
