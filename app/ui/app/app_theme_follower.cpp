#include "ui/app/app_theme_follower.h"

#include "ui/theme/app_themes.h"
#include "ui/theme/vo_fonts.h"
#include "ui/theme/vo_theme_service.h"

#include <QGuiApplication>
#include <QPalette>

namespace quorindal {

AppTheme appThemeFor(const AppSettings& settings, VoBrightness platform, bool reducedMotion) {
  return buildAppTheme(colorsForThemeId(settings.appThemeId, platform), VoDensity::desktop, settings.monoLigatures,
                       reducedMotion, resolveUiFamily(settings.uiFontFamily));
}

VoBrightness platformBrightness() {
  static const VoBrightness brightness =
      QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? VoBrightness::dark : VoBrightness::light;
  return brightness;
}

AppThemeFollower::AppThemeFollower(const Notifier<AppSettings>& settings, VoThemeService& service,
                                   VoBrightness platform, bool reducedMotion, QObject* parent)
    : QObject(parent), settings_(settings), service_(service), platform_(platform), reducedMotion_(reducedMotion) {
  connect(&settings_, &NotifierSignals::changed, this, &AppThemeFollower::apply);
  apply();
}

void AppThemeFollower::apply() { service_.setTheme(appThemeFor(settings_.value(), platform_, reducedMotion_)); }

}  // namespace quorindal
