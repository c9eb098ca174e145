/*
 * Opens dialogs, confirmations and sheets as modal routes over a window and checks how they close,
 * where they sit and who holds the keyboard focus. Each show function puts up its route at once
 * and returns a task; a test acts on the open route, then runs the task to read the popped value,
 * or nullopt when the route was dismissed or its window destroyed. Confirmations narrow that to
 * true or false. The topmost route keeps the focus inside itself and hands it back when it closes,
 * which is why the window starts with a focused field of its own.
 */
#include "l10n/localization_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_sheet.h"
#include "ui/widgets/vo_text.h"

#include "support/run_task.h"
#include "widget_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// A window whose tokens ask for reduced motion, so routes open and close at once.
struct StillWindow : TestWindow {
  // Passing false for reduced keeps the transition, for the one test that needs a route to take
  // time to close.
  explicit StillWindow(QSize size = {800, 600}, bool reduced = true) : TestWindow(size) {
    Vo vo = Vo::of(this);
    vo.motion.reduced = reduced;
    VoThemeScope::install(this, vo);
    // Holds the focus before any route opens, so a test can tell whether closing gives it back.
    opener = new QLineEdit(this);
    opener->show();
    opener->setFocus();
  }
  // The last open route is the topmost one. A route that is closing is no longer counted, so this
  // can be null before its task has finished.
  VoModalRoute* route() const {
    const auto routes = VoModalRoute::openRoutes(this);
    return routes.isEmpty() ? nullptr : routes.last();
  }
  // Two pixels from the corner lies outside a centred dialog, and outside a right sheet, which
  // leaves at least 24 pixels free on the left.
  void clickBarrier() { QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(2, 2)); }
  QLineEdit* opener;
};

// Content of a given height with two focusable fields and a button that pops "done".
QWidget* formContent(VoModalRoute& route, int height = 120) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* first = new QLineEdit;
  first->setObjectName("first");
  auto* second = new QLineEdit;
  second->setObjectName("second");
  column->addWidget(first);
  column->addWidget(second);
  // Captures the route by reference, which holds because the content is placed under that route.
  // The popped type has to match the one the caller named, as in showVoDialog<QString>.
  auto* done = new VoButton("Done", [&route] { route.pop(QString("done")); });
  done->setObjectName("done");
  column->addWidget(done);
  // A minimum, not a fixed height: tests pass 2000 or 3000 to ask for more than the window can
  // give.
  content->setMinimumHeight(height);
  return content;
}

TEST(VoDialog, NonDismissibleIgnoresBarrierAndEscapeUntilPopped) {
  StillWindow window;
  // The false makes the dialog non-dismissible and 480 is its width. Popping from the content
  // still closes it, as the Done click below shows.
  auto task = showVoDialog<QString>(&window, [](VoModalRoute& r) { return formContent(r); }, {false, 480});
  ASSERT_NE(window.route(), nullptr);
  window.clickBarrier();
  stroke(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_NE(window.route(), nullptr) << "still open";
  auto* done = window.route()->findChild<VoButton*>("done");
  QTest::mouseClick(done, Qt::LeftButton);
  EXPECT_EQ(runTask(std::move(task), 2s), std::optional<QString>("done"));
  EXPECT_EQ(window.route(), nullptr);
}

TEST(VoDialog, BarrierClickDismissesWithNoneAndFocusReturns) {
  StillWindow window;
  auto task = showVoDialog<QString>(&window, [](VoModalRoute& r) { return formContent(r); });
  // "first" is the first field that can take the focus, in the order the content was laid out.
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "first") << "focus moves into the dialog";
  window.clickBarrier();
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt);
  EXPECT_EQ(QApplication::focusWidget(), window.opener);
}

TEST(VoDialog, TabStaysInsideTheDialog) {
  StillWindow window;
  auto task = showVoDialog<QString>(&window, [](VoModalRoute& r) { return formContent(r); });
  QStringList visited;
  // Three stops and four Tabs: the third Tab wraps from done to first, the fourth reaches second
  // again. Backtab then steps back to first.
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, (QStringList{"second", "done", "first", "second"}));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "first");
  stroke(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt);
}

// A dialog of two steps, as a wizard: "next" hides its own step while it holds the focus.
QWidget* stepsContent(VoModalRoute& route) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* first = new QWidget;
  auto* next = new QPushButton("Next", first);
  next->setObjectName("next");
  (new QVBoxLayout(first))->addWidget(next);
  auto* second = new QWidget;
  auto* rows = new QVBoxLayout(second);
  for (const char* name : {"code-1", "code-2"}) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    rows->addWidget(field);
  }
  auto* done = new QPushButton("Done");
  done->setObjectName("done");
  rows->addWidget(done);
  // Hidden before the route shows the content, so its fields cannot take the initial focus and
  // "next" gets it.
  second->hide();
  column->addWidget(first);
  column->addWidget(second);
  // The step that holds the focus is hidden before the other appears, so for a moment the content
  // has no visible field to receive it. This is the state the focus test needs.
  QObject::connect(next, &QPushButton::clicked, first, [first, second] {
    first->hide();
    second->show();
  });
  QObject::connect(done, &QPushButton::clicked, content, [&route] { route.pop(QString("done")); });
  content->setMinimumHeight(160);
  return content;
}

// Gives a name even when nothing has the focus, so a lost focus shows up as a failed comparison
// and not as a null pointer access.
QString focusName() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "(none)"; }

TEST(VoDialog, TheTopmostRouteKeepsTheFocusUntilItClosesThenGivesItBack) {
  StillWindow window;
  // A focusable field of the window itself, not of a route, to catch focus that leaks out from
  // under the dialog.
  auto* behind = new QLineEdit(&window);
  behind->setObjectName("behind");
  behind->move(0, 500);
  behind->show();
  window.opener->setObjectName("opener");
  auto task = showVoDialog<QString>(&window, stepsContent, {false, 480});
  ASSERT_EQ(focusName(), "next");
  // Keys go through the window, as the user's do: with the focused button hidden, nothing in the
  // window holds the focus and the window's own Tab chain leads behind the barrier.
  QTest::keyClick(window.windowHandle(), Qt::Key_Space);
  ASSERT_TRUE(window.route()->findChild<QWidget*>("done")->isVisible());
  QStringList visited;
  // Six Tabs go twice round the three fields of the second step, enough to run past the end of any
  // chain. The exact order is left open.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    visited << focusName();
  }
  QTest::keyClick(window.windowHandle(), Qt::Key_Backtab);
  visited << focusName();
  for (const QString& name : visited)
    EXPECT_TRUE(QStringList({"code-1", "code-2", "done"}).contains(name)) << name.toStdString();
  // The loop above rules out fields from elsewhere; this rules out a focus that is stuck and never
  // reaches some of the three.
  EXPECT_EQ(QSet<QString>(visited.begin(), visited.end()), (QSet<QString>{"code-1", "code-2", "done"}));

  // Focus set behind it, by a program or a click, comes back to the dialog's field that had it.
  QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
  // Kept as a pointer so the checks below demand this very field, not just any field of the
  // dialog.
  QWidget* had = QApplication::focusWidget();
  ASSERT_TRUE(window.route()->isAncestorOf(had));
  struct Stray {
    const char* name;
    std::function<void()> take;
  };
  const Stray strays[] = {
      {"a program", [&] { behind->setFocus(Qt::OtherFocusReason); }},
      {"a click", [&] { QTest::mouseClick(behind, Qt::LeftButton); }},
      {"the window itself", [&] { window.setFocus(Qt::OtherFocusReason); }},
  };
  // The focus must be back as soon as each attempt returns: no events are processed before the
  // check.
  for (const Stray& stray : strays) {
    stray.take();
    EXPECT_EQ(QApplication::focusWidget(), had) << stray.name;
  }

  // A route opened over it is the one that holds the focus; closing it gives the field back.
  auto over = showVoDialog<QString>(&window, [](VoModalRoute& r) { return formContent(r); });
  ASSERT_EQ(focusName(), "first");
  // Moves the focus within the upper dialog first, to show that closing it restores the lower
  // dialog's field whatever happened above.
  QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
  EXPECT_EQ(focusName(), "second");
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(runTask(std::move(over), 2s), std::nullopt);
  EXPECT_EQ(QApplication::focusWidget(), had);

  // Closed, the dialog no longer holds anything: focus is back on the opener and may go anywhere.
  window.route()->findChild<QPushButton*>("done")->click();
  EXPECT_EQ(runTask(std::move(task), 2s), std::optional<QString>("done"));
  EXPECT_EQ(focusName(), "opener");
  behind->setFocus(Qt::OtherFocusReason);
  EXPECT_EQ(focusName(), "behind");
}

TEST(VoDialog, PlacementIsCentredAndConstrained) {
  // Centred: (800 - 480) / 2 is 160 and (600 - 200) / 2 is 200. Width is limited to the window's
  // less 32, height to the window's less 48, and neither drops below 0, so 20 by 30 gives an empty
  // size.
  EXPECT_EQ(voDialogRect({800, 600}, 480, 200), QRect(160, 200, 480, 200));
  EXPECT_EQ(voDialogRect({300, 600}, 480, 200).width(), 268) << "16 pixels of margin each side";
  EXPECT_EQ(voDialogRect({800, 400}, 480, 5000).height(), 352) << "window height minus 48";
  EXPECT_EQ(voDialogRect({20, 30}, 480, 100).size(), QSize(0, 0)) << "tiny windows never go negative";

  StillWindow window({800, 400});
  auto task = showVoDialog<QString>(&window, [](VoModalRoute& r) { return formContent(r, 2000); });
  // The same limits on a real route: content asking for 2000 gets 400 - 48 = 352, centred at y 24.
  EXPECT_EQ(window.route()->page()->geometry(), QRect(160, 24, 480, 352));
  window.clickBarrier();
  // The answer does not matter here; running the task lets it finish before the window is
  // destroyed.
  runTask(std::move(task), 2s);
}

TEST(VoDialog, AnimatedRouteCompletesAfterItsTransition) {
  StillWindow window({800, 600}, false);
  auto task = showVoDialog<int>(&window, [](VoModalRoute& r) {
    auto* b = new VoButton("x", [&r] { r.pop(7); });
    b->setObjectName("x");
    return b;
  });
  QTest::mouseClick(window.route()->findChild<VoButton*>("x"), Qt::LeftButton);
  // Checked straight after the click, while the transition may still be running. The route leaves
  // the open list when popped, but the answer arrives later.
  EXPECT_TRUE(VoModalRoute::openRoutes(&window).isEmpty()) << "closing routes no longer count as open";
  EXPECT_EQ(runTask(std::move(task), 2s), 7);
}

TEST(ConfirmVo, AnswersTrueOnlyForTheConfirmButton) {
  struct Case {
    const char* what;
    // Runs between opening the dialog and collecting the answer, so each act finds the route in
    // place and the confirm button focused.
    std::function<void(StillWindow&)> act;
    bool expected;
  };
  const Case cases[] = {
      {"confirm",
       [](StillWindow& w) { QTest::mouseClick(w.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton); }, true},
      {"cancel",
       [](StillWindow& w) { QTest::mouseClick(w.route()->findChild<VoButton*>("confirm-cancel"), Qt::LeftButton); },
       false},
      {"barrier", [](StillWindow& w) { w.clickBarrier(); }, false},
      {"enter on the focused confirm", [](StillWindow&) { stroke(QApplication::focusWidget(), Qt::Key_Return); }, true},
  };
  for (const Case& c : cases) {
    StillWindow window;
    // The texts are, in order, cancel, confirm, title and body. Cancel and a barrier click both
    // come back as false, so a caller cannot tell them apart.
    auto task = confirmVo(
        &window, {sameWords("Cancel"), sameWords("Delete"), sameWords("Delete host?"), sameWords("It goes for good.")});
    c.act(window);
    EXPECT_EQ(runTask(std::move(task), 2s), c.expected) << c.what;
  }
}

TEST(ConfirmVo, ConfirmButtonIsDangerUnlessToldOtherwise) {
  for (bool danger : {true, false}) {
    StillWindow window;
    // Three texts are enough: the body can be left out.
    auto task = confirmVo(&window, {sameWords("No"), sameWords("Yes"), sameWords("Sure?")}, danger);
    auto* ok = window.route()->findChild<VoButton*>("confirm-ok");
    EXPECT_EQ(ok->variant(), danger ? VoButtonVariant::danger : VoButtonVariant::primary);
    EXPECT_EQ(QApplication::focusWidget(), ok) << "confirm takes the focus";
    window.clickBarrier();
    EXPECT_FALSE(runTask(std::move(task), 2s));
  }
}

TEST(ConfirmVo, AnOpenConfirmationTakesAnotherLanguageKeepingTheFocus) {
  StillWindow window;
  const AppLocalizations& english = AppLocalizations::ofLocale(QLocale(QLocale::English));
  const AppLocalizations& french = AppLocalizations::ofLocale(QLocale(QLocale::French));
  LocalizationScope::install(&window, english);
  // Produces a function of the localization instead of a finished string, so an open dialog can
  // ask for its text again after a switch. The captured pointers refer to string literals, which
  // outlive the dialog.
  const auto words = [](const char* en, const char* fr) -> Words {
    return [en, fr](const AppLocalizations& t) { return QString::fromUtf8(t.isFrench() ? fr : en); };
  };
  // The French body takes several lines: the dialog grows to show them.
  const char* longer = "Il part avec ses mots de passe enregistrés, ses clés et ses redirections, et rien ne le rend.";
  auto task = confirmVo(&window, {words("Cancel", "Annuler"), words("Delete", "Supprimer"),
                                  words("Delete host?", "Supprimer l'hôte ?"), words("It goes.", longer)});
  auto* ok = window.route()->findChild<VoButton*>("confirm-ok");
  ASSERT_EQ(ok->label(), "Delete");
  LocalizationScope::install(&window, french);
  // The same button object must remain. Rebuilding the content would leave ok dangling and lose
  // the focus checked further down.
  EXPECT_EQ(window.route()->findChild<VoButton*>("confirm-ok"), ok);
  EXPECT_EQ(ok->label(), "Supprimer");
  EXPECT_EQ(window.route()->findChild<VoButton*>("confirm-cancel")->label(), "Annuler");
  QStringList texts;
  for (VoText* text : window.route()->findChildren<VoText*>()) texts << text->text();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Supprimer l'hôte ?"))) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8(longer)));
  // The body is found by its French text, so this search has to come after the switch.
  VoText* body = nullptr;
  for (VoText* text : window.route()->findChildren<VoText*>()) {
    if (text->text() == QString::fromUtf8(longer)) body = text;
  }
  // A layout change is handled through posted events, and one may post another, so several rounds
  // are run before measuring.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // Makes sure the text really needs more than its hinted height at this width; otherwise the next
  // check would prove nothing.
  ASSERT_GT(body->heightForWidth(body->width()), body->sizeHint().height()) << "it wraps";
  EXPECT_GE(body->height(), body->heightForWidth(body->width())) << "and is shown whole";
  EXPECT_EQ(QApplication::focusWidget(), ok);
  stroke(ok, Qt::Key_Return);
  EXPECT_TRUE(runTask(std::move(task), 2s));
}

TEST(VoSheet, RightSheetWidthNeverCrossesItsBounds) {
  // The width is kept between 280 and the window's less 24, and the window's limit wins: 400 in
  // 300 gives 276, below the usual minimum. In a window of 10 the result is 0, not -14.
  const struct {
    int asked, window, expected;
  } cases[] = {{1000, 700, 676}, {100, 700, 280}, {400, 1200, 400}, {400, 300, 276}, {400, 200, 176}, {400, 10, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(voRightSheetWidth(c.asked, c.window), c.expected) << c.asked << " in " << c.window;
  }
  StillWindow window({700, 500});
  auto task = showVoSheet<QString>(&window, [](VoModalRoute& r) { return formContent(r); }, {VoSheetSide::right, 1000});
  EXPECT_EQ(window.route()->page()->geometry(), QRect(24, 0, 676, 500));
  // The sheet still wants 1000, so its width becomes 250 - 24 = 226 and the 24 pixel gap stays.
  // The geometry is read right after the resize.
  window.resize(250, 500);
  EXPECT_EQ(window.route()->page()->geometry(), QRect(24, 0, 226, 500)) << "follows the window";
  window.clickBarrier();
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt) << "a barrier click always closes a sheet";
}

TEST(VoSheet, BottomSheetCoversAtMost92Percent) {
  StillWindow window({600, 500});
  auto task =
      showVoSheet<QString>(&window, [](VoModalRoute& r) { return formContent(r, 3000); }, {VoSheetSide::bottom, 400});
  // 92 percent of 500 is 460, which leaves 40 above. The sheet spans all 600 pixels, so the 400
  // passed in does not narrow it.
  EXPECT_EQ(window.route()->page()->geometry(), QRect(0, 40, 600, 460));
  QTest::mouseClick(window.route()->findChild<VoButton*>("done"), Qt::LeftButton);
  EXPECT_EQ(runTask(std::move(task), 2s), std::optional<QString>("done"));
}

TEST(VoSheetHeader, CloseButtonIsDisabledWithoutAction) {
  int closed = 0;
  VoSheetHeader with("Title", QString("sub"), [&] { ++closed; });
  // Without an action the button is still there, but it is not interactive.
  VoSheetHeader without("Title");
  EXPECT_EQ(with.sizeHint().height(), 48);
  QTest::mouseClick(with.findChild<VoInteractive*>("sheet-close"), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(without.findChild<VoInteractive*>("sheet-close")->isInteractive());
}

TEST(VoModal, NoWindowMeansNoRoute) {
  EXPECT_EQ(openVoDialog(nullptr, [](VoModalRoute& r) { return formContent(r); }), nullptr);
  // The task must finish by itself with nullopt, as there is no route that could ever pop it.
  EXPECT_EQ(runTask(showVoSheet<int>(nullptr, [](VoModalRoute& r) { return formContent(r); }), 1s), std::nullopt);
}

}  // namespace

TEST(VoDialog, AWindowClosedUnderAnOpenDialogGivesItsWaiterNone) {
  // Held by pointer so the window can be destroyed while the task is still waiting.
  auto window = std::make_unique<StillWindow>();
  auto task = showVoDialog<QString>(window.get(), [](VoModalRoute& r) { return formContent(r); });
  ASSERT_NE(window->route(), nullptr);
  window.reset();  // the route goes with it, never popped
  // The two-second limit matters here: the waiter has to be released by the route's destruction,
  // since no pop will come.
  EXPECT_EQ(runTask(std::move(task), 2s), std::nullopt);
}
