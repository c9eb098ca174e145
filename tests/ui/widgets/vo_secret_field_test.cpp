/*
 * Covers the masked secret field, its timed clipboard clearing and the password strength meter.
 * Fields are driven through their buttons or directly through copy() and toggleReveal(), and then
 * read back through their text, their button states and the real clipboard. The clipboard tests
 * share a fixture whose manual clock serves both field and toasts, so thirty seconds pass in one
 * call.
 */
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_strength_meter.h"
#include "ui/widgets/vo_toasts.h"

#include "support/manual_clock.h"
#include "widget_test_support.h"

#include <QClipboard>

#include <gmock/gmock.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

const QString kBullets12 = QString(12, QChar(0x2022));

// A one-letter value and a 24-letter one get the same twelve bullets, and multi-line values have a
// fixed mask of their own. An empty string looks the same as no value at all.
TEST(VoSecretField, MaskNeverDependsOnTheSecret) {
  struct Case {
    std::optional<QString> value;
    bool multiline;
    QString mask;
  };
  const Case cases[] = {
      {QString("a"), false, kBullets12},
      {QString("a much longer passphrase"), false, kBullets12},
      {QString("-----BEGIN KEY-----"), true, QString(24, QChar(0x2022))},
      {QString(""), false, QString("·")},
      {std::nullopt, false, QString("·")},
  };
  for (const Case& c : cases) {
    VoSecretField field("Password", c.value, true, false, c.multiline);
    EXPECT_EQ(field.shownText(), c.mask);
  }
  VoSecretField empty("Password", std::nullopt, true);
  EXPECT_FALSE(empty.revealButton()->isActionEnabled()) << "no value: buttons off even when unlocked";
  EXPECT_FALSE(empty.copyButton()->isActionEnabled());
}

// Losing the right to reveal hides a value that is already on screen. The last step calls
// toggleReveal() directly, because the rule has to hold in the field itself and not only in its
// disabled button.
TEST(VoSecretField, LockingDisablesButtonsAndMasksARevealedValue) {
  VoSecretField field("Password", QString("hunter2"), true);
  QTest::mouseClick(field.revealButton(), Qt::LeftButton);
  EXPECT_TRUE(field.isShown());
  EXPECT_EQ(field.shownText(), "hunter2");
  EXPECT_EQ(field.revealButton()->label(), "Hide");
  field.setCanReveal(false);
  EXPECT_FALSE(field.isShown());
  EXPECT_EQ(field.shownText(), kBullets12);
  EXPECT_FALSE(field.revealButton()->isActionEnabled());
  EXPECT_FALSE(field.copyButton()->isActionEnabled());
  EXPECT_EQ(field.copyButton()->toolTip(), "Revealing requires an unlocked vault");
  field.toggleReveal();
  EXPECT_FALSE(field.isShown());
}

class SecretCopy : public ::testing::Test {
 protected:
  void SetUp() override { VoToasts::setClock(&clock); }
  // The toasts' clock is set globally and would outlive the fixture's member, so it is taken back
  // here, after the toast that may still use it is dismissed.
  void TearDown() override {
    VoToasts::dismiss();
    VoToasts::setClock(nullptr);
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  ManualClock clock;
  // Declared after the clock, so it is destroyed first, together with the fields parented to it
  // that point to that clock.
  TestWindow window;
};

TEST_F(SecretCopy, SecondCopyRestartsThe30Seconds) {
  auto* field = new VoSecretField("Password", QString("hunter2"), true, false, false, std::nullopt, &window);
  field->setClock(&clock);
  field->copy();
  EXPECT_EQ(clipboard->text(), "hunter2");
  // Copies happen at 0 s and 20 s. At 49 s the first deadline, 30 s, has passed without effect; at
  // 50 s the second one clears.
  clock.advance(20s);
  field->copy();
  clock.advance(29s);
  EXPECT_EQ(clipboard->text(), "hunter2") << "49 s after the first copy, 29 s after the second";
  clock.advance(1s);
  EXPECT_EQ(clipboard->text(), "");
}

TEST_F(SecretCopy, ClearingOutlivesTheFieldAndSparesOtherClipboardText) {
  auto* field = new VoSecretField("Password", QString("hunter2"), true, false, false, std::nullopt, &window);
  field->setClock(&clock);
  field->copy();
  // The field goes while its clearing is still pending, so the clearing must not depend on it.
  delete field;
  clock.advance(30s);
  EXPECT_EQ(clipboard->text(), "") << "cleared although the field is gone";

  VoSecretField other("Key", QString("k3y"), true);
  other.setClock(&clock);
  other.copy();
  clipboard->setText("something else");
  clock.advance(30s);
  EXPECT_EQ(clipboard->text(), "something else");
}

TEST(VoStrengthMeter, SegmentsWordAndAccessibleValue) {
  struct Case {
    const char* password;
    int filled;
    const char* word;
  };
  // Length counts as well as variety: eight lower-case letters fill one segment, eight mixed
  // characters two, twelve three and thirteen four.
  const Case cases[] = {
      {"", 0, ""},
      {"hgkwmzpt", 1, "Weak"},
      {"aB3$kQ9!", 2, "Fair"},
      {"aB3$kQ9!mZ7#", 3, "Good"},
      {"aB3$kQ9!mZ7#x", 4, "Strong"},
  };
  for (const Case& c : cases) {
    VoStrengthMeter meter(c.password);
    EXPECT_EQ(meter.filled(), c.filled) << c.password;
    EXPECT_EQ(meter.word(), c.word) << c.password;
    EXPECT_EQ(meter.accessibleValue(), QString("%1/4").arg(c.filled));
  }
  VoStrengthMeter empty("");
  EXPECT_EQ(empty.accessibleName(), "Weak") << "an empty password still reads Weak";
}

}  // namespace
