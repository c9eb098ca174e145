#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_platform.h"

#include "widget_test_support.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

TEST(VoInteractive, EnterAndSpaceActivateOnReleaseOnly) {
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    VoInteractive control;
    int taps = 0;
    control.setOnTap([&] { ++taps; });
    sendKey(&control, QEvent::KeyPress, key);
    EXPECT_TRUE(control.interactionState().pressed) << key;
    EXPECT_EQ(taps, 0) << "runs on release, not on press";
    // Auto-repeat while the key is held neither runs the action nor drops the pressed look.
    sendKey(&control, QEvent::KeyRelease, key, {}, true);
    sendKey(&control, QEvent::KeyPress, key, {}, true);
    EXPECT_TRUE(control.interactionState().pressed) << key;
    EXPECT_EQ(taps, 0);
    sendKey(&control, QEvent::KeyRelease, key);
    EXPECT_FALSE(control.interactionState().pressed) << key;
    EXPECT_EQ(taps, 1) << key;
  }
  VoInteractive control;
  int taps = 0;
  control.setOnTap([&] { ++taps; });
  stroke(&control, Qt::Key_X);
  sendKey(&control, QEvent::KeyRelease, Qt::Key_Space);  // a release whose press went elsewhere
  EXPECT_EQ(taps, 0);
}

TEST(VoInteractive, SecondaryTapOnlyIsEnabledButIgnoresActivationKeys) {
  VoInteractive control;
  std::optional<QPoint> secondary;
  control.setOnSecondaryTap([&](QPoint p) { secondary = p; });
  EXPECT_TRUE(control.isInteractive());
  EXPECT_EQ(control.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, {});
  QApplication::sendEvent(&control, &press);
  EXPECT_FALSE(press.isAccepted());
  EXPECT_FALSE(control.interactionState().pressed);
  control.resize(40, 20);
  QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(secondary.has_value());

  VoInteractive inert;
  EXPECT_FALSE(inert.isInteractive());
  EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
  hoverEnter(&inert);
  EXPECT_TRUE(inert.interactionState().hovered) << "hover is tracked on disabled controls";
  QTest::mousePress(&inert, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_FALSE(inert.interactionState().pressed);
}

TEST(VoInteractive, KeyHandlerAnswersBeforeActivation) {
  VoInteractive control;
  int taps = 0;
  control.setOnTap([&] { ++taps; });
  control.setOnKey(
      [](QKeyEvent* e) { return e->key() == Qt::Key_Return ? VoKeyResult::handled : VoKeyResult::ignored; });
  stroke(&control, Qt::Key_Return);
  EXPECT_EQ(taps, 0);
  stroke(&control, Qt::Key_Space);
  EXPECT_EQ(taps, 1);
}

TEST(VoInteractive, LeavingWhileHeldClearsHoverAndPress) {
  TestWindow window;
  auto* control = new VoInteractive(&window);
  control->setGeometry(10, 10, 80, 30);
  control->show();
  int taps = 0;
  control->setOnTap([&] { ++taps; });
  hoverEnter(control);
  QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(control->interactionState().pressed);
  QMouseEvent move(QEvent::MouseMove, QPointF(200, 10), control->mapToGlobal(QPointF(200, 10)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(control, &move);
  EXPECT_FALSE(control->interactionState().pressed);
  EXPECT_FALSE(control->interactionState().hovered);
  QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_EQ(taps, 0);
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(taps, 1);
}

TEST(VoButton, BusyPrimaryIsDisabledAndDimmed) {
  VoButton button(
      "Save", [] {}, VoButtonVariant::primary);
  int taps = 0;
  button.setOnPressed([&] { ++taps; });
  button.setBusy(true);
  button.resize(button.sizeHint());
  const VoColors c = Vo::of(&button).colors;
  EXPECT_EQ(button.shownLabel(), QString("Save…"));
  EXPECT_EQ(button.look().fill, voWithAlpha(c.accent, 0.45));
  EXPECT_EQ(button.look().text, voWithAlpha(c.onAccent, 0.6));
  QTest::mouseClick(&button, Qt::LeftButton);
  stroke(&button, Qt::Key_Return);
  stroke(&button, Qt::Key_Space);
  EXPECT_EQ(taps, 0);
  button.setBusy(false);
  stroke(&button, Qt::Key_Space);
  EXPECT_EQ(taps, 1);
}

TEST(VoButton, LooksByVariantAndState) {
  VoButton probe;
  const VoColors c = Vo::of(&probe).colors;
  struct Case {
    VoButtonVariant variant;
    bool enabled;
    bool hovered;
    bool pressed;
    QColor fill;
    QColor text;
    QColor border;
  };
  const QColor none(Qt::transparent);
  const Case cases[] = {
      {VoButtonVariant::primary, true, false, false, c.accent, c.onAccent, QColor()},
      {VoButtonVariant::primary, true, true, false, voLerpColor(c.accent, c.background, 0.08), c.onAccent, QColor()},
      {VoButtonVariant::primary, true, true, true, voLerpColor(c.accent, c.background, 0.18), c.onAccent, QColor()},
      {VoButtonVariant::secondary, true, false, false, none, c.ink, c.lineStrong()},
      {VoButtonVariant::secondary, false, true, false, c.hover(), voWithAlpha(c.inkMuted, 0.55), c.line},
      {VoButtonVariant::ghost, true, true, true, c.pressed(), c.ink, QColor()},
      {VoButtonVariant::danger, true, true, false, voWithAlpha(c.danger, 0.10), c.danger, voWithAlpha(c.danger, 0.6)},
      {VoButtonVariant::danger, false, false, false, none, voWithAlpha(c.inkMuted, 0.55), c.line},
  };
  for (const Case& k : cases) {
    VoButton button("Go", k.enabled ? std::function<void()>([] {}) : std::function<void()>(), k.variant);
    button.resize(button.sizeHint());
    if (k.hovered) hoverEnter(&button);
    if (k.pressed) sendKey(&button, QEvent::KeyPress, Qt::Key_Space);
    const auto look = button.look();
    EXPECT_EQ(look.fill, k.fill) << int(k.variant);
    EXPECT_EQ(look.text, k.text) << int(k.variant);
    EXPECT_EQ(look.border, k.border) << int(k.variant);
  }
}

TEST(VoButton, SizesFollowDensity) {
  for (VoDensity density : {VoDensity::desktop, VoDensity::touch}) {
    QWidget host;
    VoThemeScope::install(&host, voWithDensity(&host, density));
    const bool touch = density == VoDensity::touch;
    auto* icon = new VoIconButton(
        VoGlyph::close, "Close", [] {}, &host);
    EXPECT_EQ(icon->sizeHint(), touch ? QSize(44, 44) : QSize(30, 30));
    EXPECT_EQ(icon->glyphSize(), touch ? 20 : 17);
    auto* small = new VoButton(
        "A", [] {}, VoButtonVariant::ghost, &host);
    small->setSmall(true);
    EXPECT_EQ(small->sizeHint().height(), touch ? 36 : 24);
    EXPECT_GE(small->sizeHint().width(), small->sizeHint().height()) << "never narrower than tall";
  }
}

TEST(VoIconButton, GlyphAndFillFollowState) {
  VoIconButton button(VoGlyph::copy, "Copy");
  const VoColors c = Vo::of(&button).colors;
  EXPECT_EQ(button.glyphColor(), voWithAlpha(c.inkMuted, 0.55)) << "no action: dimmed";
  button.setOnPressed([] {});
  EXPECT_EQ(button.glyphColor(), c.inkMuted);
  hoverEnter(&button);
  EXPECT_EQ(button.glyphColor(), c.ink);
  EXPECT_EQ(button.fillColor(), c.hover());
  button.setActive(true);
  EXPECT_EQ(button.fillColor(), c.selection());
  button.setDanger(true);
  EXPECT_EQ(button.glyphColor(), c.danger);
  EXPECT_EQ(button.accessibleName(), "Copy");
}

TEST(PrimaryModifier, NamesCommandOnApplePlatformsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"macos", "Cmd"}, {"ios", "Cmd"}, {"windows", "Ctrl"}, {"linux", "Ctrl"}, {"android", "Ctrl"}};
  for (const auto& [platform, label] : cases) EXPECT_EQ(primaryModifierLabelFor(platform), label) << platform;
  EXPECT_EQ(primaryModifierLabel(), "Ctrl");  // this machine
}

}  // namespace
