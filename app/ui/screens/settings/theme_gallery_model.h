#pragma once

// The theme gallery's choices and layout: which cards the filter shows, which is selected, and
// how many fit in a row.

#include "ui/theme/vo_colors.h"

#include <QList>
#include <QString>

namespace quorindal {

enum class ThemeFilter { all, light, dark };

enum class ThemeTag { none, oled, dark, light };

struct ThemeCardModel {
  QString themeId;  // "system" for the card that follows the system
  ThemeTag tag = ThemeTag::none;
  bool selected = false;
  bool followsSystem = false;

  bool operator==(const ThemeCardModel&) const = default;
};

inline constexpr int kThemeCardGap = 12;

// 3 from 640 wide, 2 from 420, else 1.
int themeGalleryColumns(int width);
// (width − (columns − 1) × gap) ÷ columns.
double themeCardWidth(int width, int columns);

// "Follow system" first (only without a filter), then the app themes that pass the filter.
QList<ThemeCardModel> themeGalleryCards(ThemeFilter filter, const QString& storedThemeId);

}  // namespace quorindal
