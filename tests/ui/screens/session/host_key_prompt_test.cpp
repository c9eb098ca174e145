/*
 * Checks the question asked about a server's host key, first as text and then as a dialog over a
 * window. The text tests call hostKeyTargetText and hostKeyBodyText directly. The dialog tests go
 * through the fixture: open() starts showHostKeyPrompt as a coroutine and returns its view, the
 * test presses keys or clicks, and answered() waits for the result and for the dialog to close. A
 * new key can be accepted at once, while a changed key first needs its risk box ticked. Several
 * tests ask more than once and must reset the answer in between.
 */
#include "ui/screens/session/host_key_prompt_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace quorindal::test {
namespace {

const AppLocalizationsEn en;
const AppLocalizationsFr fr;

// A key seen for the first time: no previous fingerprint is set, which sets it apart from
// changedKey().
HostKeyPrompt newKey(int port = 22) {
  return {.address = "10.0.0.7", .port = port, .keyType = "ssh-ed25519", .fingerprint = "SHA256:presented"};
}

// The same key with another fingerprint on record. Port 2200 makes the port appear in the texts,
// and an empty firstSeen stands for a record without a date.
HostKeyPrompt changedKey(std::optional<Timestamp> firstSeen) {
  HostKeyPrompt prompt = newKey(2200);
  prompt.previousFingerprint = "SHA256:recorded";
  prompt.previousFirstSeenAt = firstSeen;
  return prompt;
}

TEST(HostKeyPromptTextTest, TargetAndBodyName) {
  EXPECT_EQ(hostKeyTargetText(newKey(22)), "10.0.0.7");
  EXPECT_EQ(hostKeyTargetText(newKey(2200)), "10.0.0.7:2200");
  EXPECT_EQ(hostKeyBodyText(en, newKey(2200)),
            "First connection to 10.0.0.7:2200. Check the fingerprint with the administrator before continuing.");
  // 10:00 UTC falls on 9 March in time zones from UTC-10 to UTC+13, so the expected day holds
  // there whether the text uses UTC or local time.
  const Timestamp seen = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
  EXPECT_TRUE(hostKeyBodyText(en, changedKey(seen))
                  .startsWith("The key of 10.0.0.7:2200 does not match the one "
                              "recorded on 09/03/2026. "));
  // Without a recorded date the sentence keeps its shape and shows a question mark in the date's
  // place.
  EXPECT_TRUE(hostKeyBodyText(fr, changedKey(std::nullopt))
                  .startsWith("La clé de 10.0.0.7:2200 ne correspond pas à "
                              "celle enregistrée le ?. "));
  // Host texts stay text: an address with markup is not interpreted anywhere it is shown.
  HostKeyPrompt markup = newKey();
  markup.address = "<b>x</b>";
  EXPECT_TRUE(hostKeyBodyText(en, markup).contains("<b>x</b>"));
}

// The dialog over a window, as the engine's question opens it.
class HostKeyDialogTest : public ::testing::Test {
 protected:
  // The language is in place before a dialog opens, since the tests compare English labels.
  HostKeyDialogTest() { LocalizationScope::install(&window, en); }

  // Opens the prompt; `answer` is set when the dialog answers.
  HostKeyPromptView* open(HostKeyPrompt prompt) {
    // The answer's box goes with the coroutine: a dialog still open when the test ends answers
    // after the fixture went, as its window closes.
    asking_ = [](QWidget* over, HostKeyPrompt p, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
      // The lambda captures nothing and takes everything as parameters. Parameters are copied into
      // the coroutine's frame, while captures would go with the temporary lambda at the end of
      // this statement, before the dialog answers.
      QCoro::Task<bool> task = showHostKeyPrompt(over, std::move(p));
      *out = co_await std::move(task);
    }(&window, std::move(prompt), answerBox_);
    QCoreApplication::processEvents();
    return window.findChild<HostKeyPromptView*>();
  }
  // Waits for an answer first, so the dereference is valid, then for the route to close. Without
  // the second wait the next open() could find the old view, as findChild returns just one.
  bool answered(bool value) {
    return waitUntil([&] { return answer.has_value(); }) && *answer == value &&
           waitUntil([&] { return VoModalRoute::openRoutes(&window).isEmpty(); });
  }
  // Clicks near the route's corner, outside the dialog itself. value(0) gives null when no route
  // is open, and the ASSERT then leaves this helper only, not the test that called it.
  void clickBarrier() {
    VoModalRoute* route = VoModalRoute::openRoutes(&window).value(0);
    ASSERT_NE(route, nullptr);
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(2, 2));
  }

  TestWindow window{{900, 700}};
  std::shared_ptr<std::optional<bool>> answerBox_ = std::make_shared<std::optional<bool>>();
  // Refers into the box above, so the box must be declared first. reset() empties the optional but
  // keeps the box, which lets the next open() write to the same place.
  std::optional<bool>& answer = *answerBox_;
  std::optional<QCoro::Task<void>> asking_;
};

TEST_F(HostKeyDialogTest, ANewKeyFocusesRefuseSoAKeyTypedAsItOpensRefuses) {
  // Return and Enter are different keys in Qt, the main one and the one on the keypad, so both are
  // tried besides the space bar.
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    // Otherwise answered() would accept the answer left by the previous key without waiting for
    // the new one.
    answer.reset();
    HostKeyPromptView* view = open(newKey());
    ASSERT_NE(view, nullptr);
    // An ASSERT, because the key below goes to whichever widget has the focus and would test
    // nothing if that were another one.
    ASSERT_EQ(QApplication::focusWidget(), view->refuseButton());
    EXPECT_FALSE(view->trustButton()->hasFocus());
    stroke(QApplication::focusWidget(), key);
    EXPECT_TRUE(answered(false)) << key;
  }
}

TEST_F(HostKeyDialogTest, ANewKeyIsTrustedOnlyByItsButtonAndAClickOutsideRefuses) {
  HostKeyPromptView* view = open(newKey());
  EXPECT_EQ(view->findChild<QLabel*>("host-key-fingerprint")->text(), "SHA256:presented");
  // Plain text format keeps QLabel from guessing that a text is markup, which its default format
  // does.
  EXPECT_EQ(view->findChild<QLabel*>("host-key-fingerprint")->textFormat(), Qt::PlainText);
  QTest::mouseClick(view->trustButton(), Qt::LeftButton);
  EXPECT_TRUE(answered(true));

  answer.reset();
  open(newKey());
  clickBarrier();
  EXPECT_TRUE(answered(false));
}

TEST_F(HostKeyDialogTest, AChangedKeyStaysBlockedUntilTheRiskIsAcknowledged) {
  HostKeyPromptView* view = open(changedKey(std::nullopt));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), view->refuseButton()) << "Keep blocked";
  EXPECT_EQ(view->refuseButton()->label(), "Keep blocked");
  VoButton* replace = view->trustButton();
  EXPECT_EQ(replace->label(), "Forget the old key and accept the new one");
  EXPECT_FALSE(replace->isActionEnabled());
  QTest::mouseClick(replace, Qt::LeftButton);
  clickBarrier();
  // That nothing happens cannot be waited for, so a late answer gets 50 ms to arrive before the
  // check.
  QTest::qWait(50);
  EXPECT_FALSE(answer.has_value()) << "neither the disabled button nor a click outside answers";

  QTest::mouseClick(view->riskCheckbox(), Qt::LeftButton);
  EXPECT_TRUE(view->riskCheckbox()->value());
  EXPECT_TRUE(replace->isActionEnabled());
  // Ticked, unticked and ticked again: the button must follow the box both ways, and the box has
  // to end ticked for the click that accepts.
  QTest::mouseClick(view->riskCheckbox(), Qt::LeftButton);
  EXPECT_FALSE(replace->isActionEnabled()) << "unticked again";
  QTest::mouseClick(view->riskCheckbox(), Qt::LeftButton);
  QTest::mouseClick(replace, Qt::LeftButton);
  EXPECT_TRUE(answered(true));

  answer.reset();
  // The same changed key as before, although it was just accepted with the box ticked: the tick
  // belongs to one prompt and is not carried into the next.
  view = open(changedKey(std::nullopt));
  EXPECT_FALSE(view->riskCheckbox()->value()) << "each prompt starts unticked";
  stroke(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(answered(false));
}

TEST_F(HostKeyDialogTest, AnOpenPromptTakesAnotherLanguageKeepingTheTickAndTheFocus) {
  HostKeyPromptView* view = open(changedKey(std::nullopt));
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(view->riskCheckbox(), Qt::LeftButton);
  // The click on the box may have moved the focus, so it is put on a known button before the
  // language changes.
  view->refuseButton()->setFocus();
  LocalizationScope::install(&window, fr);
  EXPECT_EQ(view->refuseButton()->label(), QString::fromUtf8("Laisser bloquée"));
  EXPECT_EQ(view->trustButton()->label(), QString::fromUtf8("Oublier l'ancienne clé et accepter la nouvelle"));
  EXPECT_EQ(view->riskCheckbox()->semanticLabel(), "Je comprends le risque");
  EXPECT_TRUE(view->riskCheckbox()->value());
  EXPECT_TRUE(view->trustButton()->isActionEnabled()) << "the risk still acknowledged";
  EXPECT_EQ(QApplication::focusWidget(), view->refuseButton());
  // Gathers the texts of the whole view, so the checks below do not depend on where a line stands.
  const QStringList shown = [&] {
    QStringList texts;
    for (VoText* text : view->findChildren<VoText*>()) texts << text->text();
    return texts;
  }();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("Présentée · ssh-ed25519"))) << shown.join(" | ").toStdString();
  EXPECT_TRUE(shown.contains(hostKeyBodyText(fr, changedKey(std::nullopt))));
  QTest::mouseClick(view->trustButton(), Qt::LeftButton);
  EXPECT_TRUE(answered(true));
}

TEST_F(HostKeyDialogTest, AChangedKeyStacksItsButtonsInANarrowDialog) {
  HostKeyPromptView* view = open(changedKey(std::nullopt));
  EXPECT_FALSE(view->buttonsStacked()) << "512 pixels of content";
  EXPECT_LT(view->refuseButton()->x(), view->trustButton()->x());
  // Narrowing the open dialog must stack its buttons without opening it again.
  window.resize(420, 900);
  ASSERT_TRUE(waitUntil([&] { return view->buttonsStacked(); }));
  QCoreApplication::processEvents();
  EXPECT_LT(view->refuseButton()->y(), view->trustButton()->y()) << "Keep blocked on top";
  EXPECT_EQ(view->refuseButton()->width(), view->trustButton()->width());
  // Closes the dialog so that none is left open when the fixture goes; the answer does not matter
  // here.
  VoModalRoute::openRoutes(&window).value(0)->dismiss();
}

}  // namespace
}  // namespace quorindal::test
