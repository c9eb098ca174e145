#include "control_gallery.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/font_registry.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_toasts.h"

#include "support/run_task.h"
#include "widget_test_support.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

QString shotsDir() {
  const QString dir = QStringLiteral(QUORINDAL_SOURCE_DIR) + "/gallery-shots";
  QDir().mkpath(dir);
  return dir;
}

Vo themeVo(const VoColors& colors) {
  return buildAppTheme(colors, VoDensity::desktop, true, true, VoType().fontFamily).vo;
}

QImage grab(QWidget* widget) {
  QApplication::processEvents();
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget->render(&image);
  return image;
}

TEST(ControlGallery, RendersEveryControlInEveryTheme) {
  registerBundledFonts();
  ASSERT_EQ(appThemes().size(), 15);
  for (const VoColors& colors : appThemes()) {
    std::unique_ptr<QWidget> gallery(buildControlGallery());
    VoThemeScope::install(gallery.get(), themeVo(colors));
    gallery->resize(gallery->sizeHint().expandedTo(QSize(1500, 1000)));
    gallery->show();
    const QImage image = grab(gallery.get());
    const QString path = shotsDir() + "/" + colors.id + ".png";
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    EXPECT_EQ(image.pixelColor(2, 2), colors.background)
        << colors.id.toStdString() << ": drawn with the theme's tokens";
  }
}

TEST(ControlGallery, RendersTheOverlaysInEveryTheme) {
  registerBundledFonts();
  for (const VoColors& colors : appThemes()) {
    std::unique_ptr<QWidget> window(buildOverlayGallery());
    VoThemeScope::install(window.get(), themeVo(colors));
    window->show();
    auto dialog =
        confirmVo(window.get(), {sameWords("Cancel"), sameWords("Delete"), sameWords("Delete web-1 & its keys?"),
                                 sameWords("The host and its saved passwords are removed from this vault.")});
    VoToasts::show(window.get(), "Copied, cleared in 30 s");
    auto menu = showVoMenu<int>(window.get(),
                                {VoMenuItem<int>{1, "Open"}, VoMenuItem<int>{2, "Rename", VoGlyph::more}, std::nullopt,
                                 VoMenuItem<int>{3, "Delete", VoGlyph::close, std::nullopt, true}},
                                window->mapToGlobal(QPoint(40, 60)));
    const QImage image = grab(window.get());
    ASSERT_TRUE(image.save(shotsDir() + "/" + colors.id + "-overlays.png"));
    VoToasts::dismiss();
    for (VoModalRoute* route : VoModalRoute::openRoutes(window.get())) route->dismiss();
    EXPECT_EQ(runTask(std::move(menu), 2s), std::nullopt);
    EXPECT_FALSE(runTask(std::move(dialog), 2s));
  }
}

}  // namespace
