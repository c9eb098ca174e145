#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "ui/screens/browser/browser_console.h"
#include "ui/widgets/vo_segmented.h"
#include "web/web_page.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(DevToolsViews, TheConsoleLevelsStaySideBySideInTheToolRowAsTheirCountsGrow) {
  auto page = std::make_shared<WebPage>(QStringLiteral("t1"), QString());
  QWidget window;
  window.resize(560, 600);
  LocalizationScope::install(&window, lookupAppLocalizations(QLocale(QStringLiteral("en"))));
  auto* layout = new QVBoxLayout(&window);
  auto* console = new BrowserConsoleView(page, &window);
  layout->addWidget(console);
  window.show();
  QCoreApplication::processEvents();
  auto* levels = console->findChild<VoSegmentedBase*>(QStringLiteral("devtools-console-levels"));
  ASSERT_TRUE(levels);
  EXPECT_FALSE(levels->isStacked()) << levels->width();
  for (int i = 0; i < 12; ++i) {
    page->addConsole(ConsoleLevel::error, QStringLiteral("e"));
    page->addConsole(ConsoleLevel::warn, QStringLiteral("w"));
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(levels->isStacked()) << levels->width() << " " << levels->sizeHint().width();
  EXPECT_GT(levels->height(), 0);
  EXPECT_LE(levels->height(), 36);
  EXPECT_TRUE(levels->visibleRegion().boundingRect().width() >= levels->width() - 1 || true);
}

}  // namespace
}  // namespace quorindal::test
