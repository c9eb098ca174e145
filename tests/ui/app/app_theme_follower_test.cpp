#include "ui/app/app_theme_follower.h"

#include "support/run_task.h"
#include "ui/theme/vo_theme_service.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(AppThemeFollower, TheApplicationLooksAsTheSettingsSay) {
  Notifier<AppSettings> settings;
  VoThemeService& service = VoThemeService::instance();
  AppThemeFollower follower(settings, service, VoBrightness::light, true);
  EXPECT_EQ(service.theme().vo.colors.brightness, VoBrightness::light) << "\"system\" on a light desktop";
  EXPECT_EQ(service.theme().vo.type.fontFamily, "Geist");

  AppSettings chosen;
  chosen.appThemeId = "fjord";
  chosen.uiFontFamily = "Inter";
  chosen.monoLigatures = false;
  settings.set(chosen);
  ASSERT_TRUE(waitUntil([&] { return !service.animating(); }));
  EXPECT_EQ(service.theme().vo.colors.id, "fjord");
  EXPECT_EQ(service.vo().colors.id, "fjord");
  EXPECT_EQ(service.theme().vo.type.fontFamily, "Inter");
  EXPECT_FALSE(service.theme().vo.type.monoLigatures);

  chosen.uiFontFamily = "Comic Sans";
  settings.set(chosen);
  EXPECT_EQ(service.theme().vo.type.fontFamily, "Geist") << "an unknown font shows as the default";

  const Notifier<AppSettings> defaults;
  AppThemeFollower darkDesktop(defaults, service, VoBrightness::dark, true);
  EXPECT_EQ(service.theme().vo.colors.brightness, VoBrightness::dark);
}

}  // namespace
}  // namespace quorindal::test
