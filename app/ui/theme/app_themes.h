#pragma once

#include "ui/theme/vo_colors.h"

#include <QList>
#include <QString>

namespace quorindal {

class AppLocalizations;

// The fifteen app themes, nine dark and six light, in the order of the settings list.
const QList<VoColors>& appThemes();

// "system" follows the platform; other ids compare exactly; unknown ids give "graphite".
VoColors colorsForThemeId(const QString& themeId, VoBrightness platformBrightness);

// Displayed name of a theme id; "system" and unknown ids read "Follow system".
QString themeLabel(const AppLocalizations& t, const QString& themeId);

}  // namespace quorindal
