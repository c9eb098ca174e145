#pragma once

// The application's look follows the settings: the chosen app theme (the platform's light or
// dark one for "system"), the interface font and the ligature choice, at the desktop density.

#include "core/notifier.h"
#include "ui/app/app_settings.h"
#include "ui/theme/app_theme.h"

#include <QObject>

namespace quorindal {

class VoThemeService;

AppTheme appThemeFor(const AppSettings& settings, VoBrightness platform, bool reducedMotion);

// Whether the desktop is light or dark, read from the platform's palette the first time it is
// asked, before our own theme replaces that palette. Linux desktops give no other signal here.
VoBrightness platformBrightness();

class AppThemeFollower : public QObject {
  Q_OBJECT

 public:
  // Applies the settings' theme at once, then on every change of the settings.
  AppThemeFollower(const Notifier<AppSettings>& settings, VoThemeService& service, VoBrightness platform,
                   bool reducedMotion = false, QObject* parent = nullptr);

 private:
  void apply();

  const Notifier<AppSettings>& settings_;
  VoThemeService& service_;
  VoBrightness platform_;
  bool reducedMotion_;
};

}  // namespace quorindal
