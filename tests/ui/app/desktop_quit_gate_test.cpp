/*
 * Drives the quit confirmation in a real window and checks what the user is told and what the
 * desktop is asked to do. The fixture opens one session without persistence, so a quit request has
 * something to warn about. A test asks the lifecycle to quit, waits for the gate's dialog, answers
 * it by mouse or key, then reads the calls the harness's desktop recorded. The request has to come
 * first, because the button lookup only finds buttons that are visible.
 */
#include "ui/app/desktop_quit_gate.h"
#include "desktop_harness.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

const AppLocalizationsEn en;
const AppLocalizationsFr fr;

TEST(QuitMessage, LinesAndCountsInBothLanguages) {
  // The first number counts modified files, the second sessions. A zero count gives no line, so
  // {2, 0} yields one line and {1, 3} two, with the files first and a count of one spelled out.
  EXPECT_EQ(quitMessageLines(en, {2, 0, false}), QStringList{"2 modified files are not saved."});
  EXPECT_EQ(quitMessageLines(en, {1, 3, true}),
            (QStringList{"One modified file is not saved.", "3 sessions without a multiplexer will be cut."}));
  EXPECT_EQ(quitMessageLines(fr, {0, 1, false}), QStringList{"Une session sans multiplexeur sera coupée."});
  EXPECT_EQ(quitMessageLines(fr, {4, 2, false}), (QStringList{"4 fichiers modifiés ne sont pas enregistrés.",
                                                              "2 sessions sans multiplexeur seront coupées."}));
}

class QuitGateTest : public ::testing::Test {
 protected:
  // The scopes are installed on the window before the gate is built under it, so providers,
  // language and theme are in place when its constructor runs.
  QuitGateTest() {
    ProviderScope::install(&window, *h.container);
    LocalizationScope::install(&window, en);
    Vo vo = Vo::of(&window);
    vo.motion.reduced = true;
    VoThemeScope::install(&window, vo);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    gate = new DesktopQuitGate(new QWidget, &window);
    layout->addWidget(gate);
    h.install();
    h.open("plain", ActivePersistence::none);
  }
  // Runs before the members are destroyed, so the toasts go while the window and the harness still
  // exist.
  ~QuitGateTest() override { VoToasts::dismiss(); }

  // Polls until a visible button has this name and gives null when the wait runs out. If several
  // are visible, the last one found wins.
  VoButton* button(const char* name) {
    VoButton* found = nullptr;
    // The buttons of an earlier dialog may still wait for their deletion.
    waitUntil([&] {
      for (VoButton* b : window.findChildren<VoButton*>(name)) {
        if (b->isVisible()) found = b;
      }
      return found != nullptr;
    });
    return found;
  }
  // A failed ASSERT here leaves only this helper, not the calling test.
  void answer(const char* name) {
    VoButton* b = button(name);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !gate->dialogOpen(); }));
  }

  // Members are destroyed in reverse order: the window, which owns the gate as a child widget,
  // goes before the harness whose container it uses.
  DesktopHarness h;
  TestWindow window{QSize(1024, 700)};
  DesktopQuitGate* gate = nullptr;
};

TEST_F(QuitGateTest, CancelKeepsTheProgramAndTheNextQuitAsksAgain) {
  // With true, a cancel must reach the desktop as "replyQuit false"; with false, as further down,
  // a confirmation ends in "quit" and no "replyQuit true".
  runTask(h.lifecycle().requestQuit(true));
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); }));
  EXPECT_EQ(button("quit-cancel")->label(), "Cancel");
  EXPECT_EQ(button("quit-confirm")->label(), "Quit Quorindal");
  auto* message = window.findChild<VoText*>("quit-message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), "One session without a multiplexer will be cut.");
  if (const QString shot = qEnvironmentVariable("QUORINDAL_SHOTS"); !shot.isEmpty()) {
    window.grab().save(shot + "/quit-dialog.png");
  }
  answer("quit-cancel");
  EXPECT_TRUE(waitUntil([&] { return h.desktop.calls.contains("replyQuit false"); }));
  EXPECT_FALSE(h.lifecycle().quitting());

  // A dialog appears again only if the cancelled request left nothing pending.
  runTask(h.lifecycle().requestQuit(false));
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); }));
  answer("quit-confirm");
  EXPECT_TRUE(waitUntil([&] { return h.desktop.calls.contains("quit"); }));
  EXPECT_FALSE(h.desktop.calls.contains("replyQuit true")) << "a quit of the tray answers no system";
}

TEST_F(QuitGateTest, AnOpenDialogTakesAnotherLanguageKeepingTheFocus) {
  runTask(h.lifecycle().requestQuit(false));
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); }));
  VoButton* cancel = button("quit-cancel");
  ASSERT_EQ(QApplication::focusWidget(), cancel);
  // Installing the scope again changes the language under the open dialog. The unchanged button
  // pointer shows that labels are replaced in place, which is what lets the focus stay.
  LocalizationScope::install(&window, fr);
  EXPECT_EQ(button("quit-cancel"), cancel) << "the same dialog";
  EXPECT_EQ(cancel->label(), "Annuler");
  EXPECT_EQ(button("quit-confirm")->label(), "Quitter Quorindal");
  EXPECT_EQ(window.findChild<VoText*>("quit-message")->text(), "Une session sans multiplexeur sera coupée.");
  EXPECT_EQ(QApplication::focusWidget(), cancel);
  answer("quit-cancel");
}

TEST_F(QuitGateTest, EscapeAnswersNo) {
  runTask(h.lifecycle().requestQuit(false));
  ASSERT_TRUE(waitUntil([&] { return gate->dialogOpen(); }));
  VoButton* cancel = button("quit-cancel");
  ASSERT_NE(cancel, nullptr);
  stroke(cancel, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !gate->dialogOpen(); }));
  EXPECT_FALSE(h.pending());
  EXPECT_FALSE(h.desktop.calls.contains("quit"));
}

}  // namespace
