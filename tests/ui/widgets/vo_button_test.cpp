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

// A handler that sets a new one while it runs (About's "Check for updates" relabelling itself)
// runs to its end in a closure that still exists, however the control was activated.
TEST(VoInteractive, AHandlerThatReplacesItselfRunsToItsEnd) {
  using Make = std::function<std::unique_ptr<VoInteractive>()>;
  using Set = std::function<void(VoInteractive&, std::function<void()>)>;  // a handler that replaces itself
  struct Case {
    const char* name;
    Make make;
    Set set;
    std::function<void(VoInteractive&)> activate;
  };
  const Make plain = [] { return std::make_unique<VoInteractive>(); };
  const Make button = [] { return std::make_unique<VoButton>("Check for updates", [] {}); };
  const Make icon = [] { return std::make_unique<VoIconButton>(); };
  const auto click = [](VoInteractive& control) { QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 5)); };
  const auto key = [](VoInteractive& control) { stroke(&control, Qt::Key_Return); };
  const Set onTap = [](VoInteractive& control, std::function<void()> handler) {
    control.setOnTap([&control, handler] {
      control.setOnTap([] {});
      handler();
    });
  };
  const Set onPressed = [](VoInteractive& control, std::function<void()> handler) {
    auto& pressable = static_cast<VoButton&>(control);
    pressable.setOnPressed([&pressable, handler] {
      pressable.setOnPressed([] {});
      handler();
    });
  };
  const Set onIconPressed = [](VoInteractive& control, std::function<void()> handler) {
    auto& pressable = static_cast<VoIconButton&>(control);
    pressable.setOnPressed([&pressable, handler] {
      pressable.setOnPressed([] {});
      handler();
    });
  };
  const QList<Case> cases = {
      {"tap, clicked", plain, onTap, click},
      {"tap, by key", plain, onTap, key},
      {"tap, activated", plain, onTap, [](VoInteractive& control) { control.activate(); }},
      {"button, clicked", button, onPressed, click},
      {"button, by key", button, onPressed, key},
      {"icon button, clicked", icon, onIconPressed, click},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<VoInteractive> control = c.make();
    control->resize(40, 20);
    // The handler's closure holds the only reference: a closure destroyed while it runs says so.
    bool closureGone = false;
    bool ranInAGoneClosure = true;
    auto probe = std::shared_ptr<int>(new int(0), [&closureGone](int* p) {
      closureGone = true;
      delete p;
    });
    c.set(*control, [&ranInAGoneClosure, &closureGone, probe] { ranInAGoneClosure = closureGone; });
    probe.reset();
    c.activate(*control);
    EXPECT_FALSE(ranInAGoneClosure) << c.name;
    EXPECT_TRUE(closureGone) << c.name << ": the replaced handler is let go after its run";
  }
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

// A press through the window, as a person's: the control moves between press and release (the
// page laid out again under a still pointer). The click is the person's when the pointer stays
// where they pressed or follows the control, and not when it goes off both.
TEST(VoInteractive, AControlMovedUnderAHeldPressKeepsIt) {
  struct Case {
    const char* name;
    QPoint releaseAt;  // in the window; the press is at (30, 20)
    int taps;
  };
  const Case cases[] = {
      {"the pointer stays", {30, 20}, 1},
      {"the pointer follows the control", {30, 60}, 1},
      {"the pointer leaves both", {300, 200}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow window;
    auto* control = new VoInteractive(&window);
    control->setGeometry(10, 10, 80, 24);
    control->show();
    int taps = 0;
    control->setOnTap([&] { ++taps; });
    QTest::mouseMove(window.windowHandle(), QPoint(30, 20));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_TRUE(control->interactionState().pressed);
    control->move(10, 50);  // the press point is now 30 px above it
    if (c.releaseAt != QPoint(30, 20)) QTest::mouseMove(window.windowHandle(), c.releaseAt);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, c.releaseAt);
    EXPECT_EQ(taps, c.taps);
  }
}

// The ring marks where the keyboard is: a click focuses without it, the next key brings it.
TEST(VoInteractive, TheFocusRingShowsForKeyboardFocusOnly) {
  TestWindow window;
  VoInteractive* controls[2];
  for (int i = 0; i < 2; ++i) {
    controls[i] = new VoInteractive(&window);
    controls[i]->setOnTap([] {});
    controls[i]->setGeometry(20 + 120 * i, 20, 100, 32);
    controls[i]->show();
  }
  QApplication::processEvents();
  const QRgb accent = Vo::of(&window).colors.accent.rgb();
  const auto ringShown = [&](VoInteractive* control) {
    const QImage image = control->grab().toImage();
    return image.pixelColor(image.width() / 2, 1).rgb() == accent;
  };

  QTest::mouseClick(controls[0], Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(controls[0]->hasFocus());
  EXPECT_FALSE(ringShown(controls[0])) << "focused by a click";

  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_TRUE(controls[1]->hasFocus());
  EXPECT_TRUE(ringShown(controls[1])) << "reached with Tab";

  QTest::mouseClick(controls[1], Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(ringShown(controls[1])) << "the pointer again";
}

// A primary button is filled with the accent, the focus ring's colour: reached with Tab, it
// must still look different from one that is not focused.
TEST(VoButton, AFocusedPrimaryButtonShowsItsRing) {
  TestWindow window;
  auto* before = new VoButton(
      "Back", [] {}, VoButtonVariant::secondary, &window);
  auto* primary = new VoButton(
      "Continue", [] {}, VoButtonVariant::primary, &window);
  before->setGeometry(20, 20, 120, 32);
  primary->setGeometry(160, 20, 120, 32);
  before->show();
  primary->show();
  QApplication::processEvents();
  const QImage idle = primary->grab().toImage();

  before->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_TRUE(primary->hasFocus());
  const QImage focused = primary->grab().toImage();
  const QColor background = Vo::of(&window).colors.background;
  const int x = focused.width() / 2;
  EXPECT_EQ(focused.pixelColor(x, 1).rgb(), Vo::of(&window).colors.accent.rgb()) << "the ring";
  EXPECT_EQ(focused.pixelColor(x, 2).rgb(), background.rgb()) << "a gap inside it";
  EXPECT_NE(focused.pixelColor(x, 2).rgb(), idle.pixelColor(x, 2).rgb());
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
