// Keyboard first: on each main screen, every stop of Tab round the window is a control a person
// can see take the focus, never the shell itself or the frame of a scrolled page or strip.
#include "shell_window.h"
#include "support/engine_fixture.h"
#include "ui/app/nav_controller.h"
#include "ui/shell/adaptive_shell.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <functional>

namespace quorindal::test {
namespace {

class TabChainEngineTest : public EngineWindowTest<ShellWindow> {
 protected:
  TabChainEngineTest() {
    window->put(new AdaptiveShell);
    QCoreApplication::processEvents();
  }

  // The stops met from the command field round to it again.
  QList<QWidget*> stopsRoundTheWindow() const {
    window->findChild<QWidget*>(QStringLiteral("command-field"))->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget* first = QApplication::focusWidget();
    QList<QWidget*> stops;
    for (int step = 0; step < 200 && first; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCoreApplication::processEvents();
      QWidget* focused = QApplication::focusWidget();
      if (!focused || focused == first) break;
      stops << focused;
    }
    return stops;
  }
};

// A page or strip that only scrolls what it holds; a list (also a scroll area) is a stop.
bool isABareFrame(QWidget* widget) {
  return qobject_cast<AdaptiveShell*>(widget) || qobject_cast<QScrollArea*>(widget);
}

TEST_F(TabChainEngineTest, EveryStopOnTheMainScreensShowsTheFocus) {
  struct Case {
    const char* screen;
    std::function<void(NavController&)> open;
    const char* aStop;  // a control the round must reach
  };
  const Case cases[] = {
      {"library", [](NavController& nav) { nav.openParc(ParcSection::hosts); }, "new-host"},
      {"settings", [](NavController& nav) { nav.openSettings(); }, "settings-language"},
      {"vault", [](NavController& nav) { nav.openVault(); }, nullptr},
      {"browser", [](NavController& nav) { nav.openBrowser(); }, "browser-new-tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.open(nav());
    QTest::qWait(50);
    const QList<QWidget*> stops = stopsRoundTheWindow();
    ASSERT_FALSE(stops.isEmpty());
    QStringList names;
    for (QWidget* stop : stops) {
      names << stop->objectName();
      EXPECT_FALSE(isABareFrame(stop)) << stop->metaObject()->className() << " #" << stop->objectName().toStdString()
                                       << " took the focus";
    }
    if (c.aStop) {
      EXPECT_TRUE(names.contains(c.aStop)) << names.join(", ").toStdString();
    }
  }
}

}  // namespace
}  // namespace quorindal::test
