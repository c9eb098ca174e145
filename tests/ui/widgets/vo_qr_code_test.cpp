/*
 * Paints the QR widget into an image and judges it from outside. An external zbarimg process reads
 * the link back in one dark and one light theme, while single pixels are compared with the
 * widget's own dark and light colours. Where zbarimg cannot start, the decoded text is empty and
 * the decoding test fails; the pixel tests do not need it.
 */
#include "ui/widgets/vo_qr_code.h"
#include "ui/theme/app_themes.h"

#include "widget_test_support.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// The PNG is deleted with dir on return, so the process has to be waited for here; trimmed() drops
// the newline after the decoded text.
QString decodeWithZbar(const QImage& image) {
  QTemporaryDir dir;
  const QString path = dir.filePath("qr.png");
  image.save(path);
  QProcess zbar;
  zbar.start("zbarimg", {"--quiet", "--raw", path});
  zbar.waitForFinished(10000);
  return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_RGB32);
  widget.render(&image);
  return image;
}

TEST(VoQrCode, RendersACodeThatDecodesBackInEveryBrightness) {
  const QString link = "otpauth://totp/Quorindal:ada@example.net?secret=JBFHX9CSUMMI2IFV&issuer=Quorindal";
  for (bool dark : {true, false}) {
    QWidget host;
    Vo vo = Vo::of(&host);
    for (const VoColors& theme : appThemes()) {
      if (theme.isDark() == dark) {
        vo.colors = theme;
        break;
      }
    }
    // A theme list without this brightness would otherwise leave the default colours in place
    // unnoticed.
    ASSERT_EQ(vo.colors.isDark(), dark);
    VoThemeScope::install(&host, vo);
    auto* code = new VoQrCode(link, 168, "Authenticator link", &host);
    EXPECT_EQ(decodeWithZbar(render(*code)), link) << (dark ? "dark" : "light");
    EXPECT_LT(code->darkColor().lightness(), code->lightColor().lightness()) << "dark modules on a light ground";
  }
}

TEST(VoQrCode, ModulesStartFourModulesFromTheEdge) {
  VoQrCode code("hello", 168);
  ASSERT_EQ(code.matrix().size(), 21);
  // 21 modules and four light ones on each side make 29, about 5.79 pixels each.
  EXPECT_DOUBLE_EQ(code.moduleSize(), 168.0 / 29);
  const QImage image = render(code);
  // Adding half a module samples the centre: x = 26 is in the fifth module, x = 20 in the fourth.
  const qreal m = code.moduleSize();
  // The top-left finder pattern's corner module is dark; the quiet zone before it is light.
  EXPECT_EQ(image.pixelColor(int(4 * m + m / 2), int(4 * m + m / 2)), code.darkColor());
  EXPECT_EQ(image.pixelColor(int(3 * m + m / 2), int(4 * m + m / 2)), code.lightColor());
}

TEST(VoQrCode, TextTooLongGivesAnEmptySquare) {
  VoQrCode code(QString(8000, 'x'), 168);
  EXPECT_TRUE(code.matrix().isEmpty());
  const QImage image = render(code);
  EXPECT_EQ(image.size(), QSize(168, 168));
  EXPECT_EQ(image.pixelColor(84, 84), code.lightColor());
}

}  // namespace
