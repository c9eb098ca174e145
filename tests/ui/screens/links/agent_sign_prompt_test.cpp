// The "Signature requested" dialog the link agent asks through.
#include "ui/screens/links/agent_sign_prompt_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace quorindal::test {
namespace {

// Checks how the signature question is worded and how its dialog turns a key press or click into a
// yes or no. The wording is compared as plain text in both languages; the dialog runs over a test
// window in English. open() starts the prompt as a coroutine and returns while it still waits, the
// test then acts on the view, and answered() runs the event loop until the coroutine has stored
// its result and the route is gone.
const AppLocalizationsEn en;
const AppLocalizationsFr fr;
const AgentSignPrompt kPrompt{"Host A", "db", "deploy key", "SHA256:abc"};

TEST(AgentSignPromptTextTest, NamesTheAskingHostTheKeyAndTheAliasInBothLanguages) {
  EXPECT_EQ(agentSignBodyText(en, kPrompt), "Host A asks for a signature with the key deploy key (SHA256:abc) for db.");
  EXPECT_EQ(agentSignBodyText(fr, kPrompt),
            "Host A demande une signature avec la clé deploy key (SHA256:abc) pour db.");
}

class AgentSignDialogTest : public ::testing::Test {
 protected:
  AgentSignDialogTest() { LocalizationScope::install(&window, en); }

  AgentSignPromptView* open() {
    // The lambda captures nothing: parameters are copied into the coroutine frame, while captures
    // would die with the temporary lambda at the end of this statement.
    asking_ = [](QWidget* over, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<void> {
      QCoro::Task<bool> task = showAgentSignPrompt(over, kPrompt);
      *out = co_await std::move(task);
    }(&window, answerBox_);
    QCoreApplication::processEvents();
    return window.findChild<AgentSignPromptView*>();
  }
  // A wrong answer ends the check before the second wait. Waiting for the route to go keeps the
  // next open() from finding the old view.
  bool answered(bool value) {
    return waitUntil([&] { return answer.has_value(); }) && *answer == value &&
           waitUntil([&] { return VoModalRoute::openRoutes(&window).isEmpty(); });
  }

  TestWindow window{{900, 700}};
  std::shared_ptr<std::optional<bool>> answerBox_ = std::make_shared<std::optional<bool>>();
  // Refers into answerBox_, which must therefore be declared first.
  std::optional<bool>& answer = *answerBox_;
  std::optional<QCoro::Task<void>> asking_;
};

TEST_F(AgentSignDialogTest, AKeyTypedForTheTerminalAsItOpensRefuses) {
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    // Without this, answered() would accept the previous key's answer at once.
    answer.reset();
    AgentSignPromptView* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->refuseButton()->label(), "Refuse");
    EXPECT_EQ(view->allowButton()->label(), "Allow");
    ASSERT_EQ(QApplication::focusWidget(), view->refuseButton());
    stroke(QApplication::focusWidget(), key);
    EXPECT_TRUE(answered(false)) << key;
  }
}

TEST_F(AgentSignDialogTest, OnlyAllowSignsAndAClickOutsideDoesNotClose) {
  AgentSignPromptView* view = open();
  ASSERT_NE(view, nullptr);
  VoModalRoute* route = VoModalRoute::openRoutes(&window).value(0);
  ASSERT_NE(route, nullptr);
  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(2, 2));
  QCoreApplication::processEvents();
  // Events ran first, so a click that closed the dialog would have left an answer here.
  EXPECT_FALSE(answer.has_value());
  QTest::mouseClick(view->allowButton(), Qt::LeftButton);
  EXPECT_TRUE(answered(true));
}

}  // namespace
}  // namespace quorindal::test
