/*
 * Splits a recovery key into numbered groups for display, and copies it to the clipboard for a
 * limited time measured on a clock moved by hand.
 */
#include "ui/screens/vault/recovery_key_display.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "ui/widgets/widget_test_support.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QString kKey = QStringLiteral("0A1B-2C3D-4E5F-6G7H-8J9K-AMBN-CPDQ-ERSF-TVGW-HXYZ-0123-4567-89AB");

TEST(RecoveryKeyDisplay, NumbersEveryGroupOnTwoCharacters) {
  const QStringList groups = RecoveryKeyDisplay::groupTexts(kKey);
  ASSERT_EQ(groups.size(), 13);
  // A number below ten is padded with a space, so group 1 starts " 1" and group 13 starts "13",
  // and the keys line up.
  EXPECT_EQ(groups.first(), " 1 0A1B");
  EXPECT_EQ(groups[4], " 5 8J9K");
  EXPECT_EQ(groups[8], " 9 TVGW");
  EXPECT_EQ(groups.last(), "13 89AB");
}

TEST(RecoveryKeyDisplay, CopiesTheKeyAsShownAndClearsItUnlessSomethingElseWasCopied) {
  TestWindow window;
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale("en")));
  ManualClock clock;
  auto* display = new RecoveryKeyDisplay(kKey, clock, &window);
  display->copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), kKey) << "separators included";
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

  display->copy();
  QGuiApplication::clipboard()->setText("something else");
  // Only the key itself may be cleared: text copied in the meantime has to outlive the same 30
  // seconds.
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "something else");
}

}  // namespace
}  // namespace quorindal::test
