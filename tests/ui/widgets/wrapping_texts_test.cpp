// Texts that wrap inside the controls' box layouts get the height of all their lines in a shown
// window, not the one line a fixed-height text would keep.
#include "ui/theme/font_registry.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include "widget_test_support.h"

#include <QDir>
#include <QFontDatabase>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace quorindal::test {
namespace {

const QString kLong = QStringLiteral(
    "Add a host or import your ssh_config. You can also type user@host:port in the command field, "
    "and this sentence goes on long enough to need several lines in a narrow column.");

// The text of `root` that says `text`.
VoText* textSaying(QWidget* root, const QString& text) {
  for (VoText* shown : root->findChildren<VoText*>()) {
    if (shown->text() == text) return shown;
  }
  return nullptr;
}

TEST(WrappingTexts, TakeTheLinesTheyNeedInsideTheControls) {
  struct Case {
    const char* control;
    std::function<QWidget*()> make;
  } cases[] = {
      {"empty state body", [] { return new VoEmptyState({.title = "No hosts", .body = kLong}); }},
      {"switch description",
       [] {
         return new VoSwitch(
             false, [](bool) {}, "Ephemeral links", kLong);
       }},
      {"text field help", [] { return new VoTextField({.help = kLong}); }},
      {"field hint", [] { return new VoField("Group", new QWidget, kLong); }},
      {"secret field note",
       [] {
         auto* field = new VoSecretField("Password", QStringLiteral("hunter2"), true, false, false, kLong);
         field->toggleReveal();
         return field;
       }},
  };
  for (const Case& c : cases) {
    TestWindow window({260, 600});
    auto* column = new QVBoxLayout(&window);
    QWidget* control = c.make();
    column->addWidget(control);
    column->addStretch(1);
    QApplication::processEvents();
    VoText* text = textSaying(control, kLong);
    ASSERT_NE(text, nullptr) << c.control;
    ASSERT_TRUE(text->isVisible()) << c.control;
    const int lineHeight = int(voLineHeight(text->style()));
    EXPECT_GT(text->shownLineCount(), 2) << c.control;
    EXPECT_GE(text->height(), text->shownLineCount() * lineHeight) << c.control;
  }
}

// A text keeps its wrapped lines between its layout and its paint: whatever changes the lines
// (its text, its style, its limit, a font registered meanwhile) is measured anew.
TEST(WrappingTexts, MeasureAnewWhenWhatMakesTheirLinesChanges) {
  constexpr int kWidth = 220;
  const auto body = [](int size) { return [size](const Vo& v) { return v.type.ui(size); }; };
  struct Case {
    const char* change;
    std::function<void(VoText&)> apply;
  } cases[] = {
      {"a shorter text", [](VoText& t) { t.setText(QStringLiteral("Two words")); }},
      {"a larger size", [&](VoText& t) { t.setStyleOf(body(22)); }},
      {"a limit of two lines", [](VoText& t) { t.setMaxLines(2); }},
  };
  for (const Case& c : cases) {
    VoText text(kLong, body(13));
    voWrapping(&text);
    const int before = text.heightForWidth(kWidth);
    c.apply(text);
    const VoTextStyle style = text.style();
    const int lines = int(voWrapLines(text.text(), style, kWidth, text.maxLines()).size());
    EXPECT_NE(text.heightForWidth(kWidth), before) << c.change;
    EXPECT_EQ(text.heightForWidth(kWidth), std::max(1, lines) * int(voLineHeight(style))) << c.change;
  }
}

TEST(WrappingTexts, MeasureAnewOnceTheirFamilyIsRegistered) {
  const QString plex = QDir(bundledFontsDir()).filePath(QStringLiteral("IBMPlexSans-Regular.woff"));
  if (!QFile::exists(plex)) GTEST_SKIP() << "needs the bundled IBM Plex Sans";
  constexpr int kWidth = 230;
  TestWindow window({kWidth, 400});
  auto* text = new VoText(kLong, [](const Vo& v) {
    VoTextStyle style = v.type.ui(13);
    style.fontFamily = QStringLiteral("IBM Plex Sans");
    return style;
  });
  voWrapping(text)->setParent(&window);
  // The family is missing (as before the start registers it): a stand-in draws the text.
  QFontDatabase::removeAllApplicationFonts();
  text->setGeometry(0, 0, kWidth, text->heightForWidth(kWidth));
  const QStringList standIn = voWrapLines(kLong, text->style(), kWidth);
  ASSERT_GE(QFontDatabase::addApplicationFont(plex), 0);
  const QStringList own = voWrapLines(kLong, text->style(), kWidth);
  const bool breaksElsewhere = own != standIn;
  if (breaksElsewhere) {
    EXPECT_EQ(text->heightForWidth(kWidth), int(own.size() * voLineHeight(text->style())));
    EXPECT_EQ(text->shownLineCount(), own.size());
  }
  QFontDatabase::removeAllApplicationFonts();
  registerBundledFonts();
  if (!breaksElsewhere) GTEST_SKIP() << "the stand-in breaks the lines where the family does";
}

}  // namespace
}  // namespace quorindal::test
