/*
 * Checks the session context menu entries, the question asked before terminating a session, and
 * the rename dialog. The menu part is a table: facts about a session go in, and the entries come
 * back as plain strings to compare. The dialog part runs a coroutine in the background: open()
 * starts it, a click or key ends it, and done() waits for the result that the coroutine stores in
 * saved. The tests then read the name back from the session itself, not from the dialog.
 */
#include "ui/screens/session/rename_session_dialog.h"
#include "ui/screens/session/session_context_menu.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/app/fake_terminal_session.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace quorindal::test {
namespace {

const AppLocalizationsEn menuEn;

// An empty entry is a divider and becomes "—", so a single list comparison covers order, grouping
// and the danger mark.
QStringList labels(const VoMenuEntries<SessionMenuAction>& items) {
  QStringList out;
  for (const auto& item : items) out << (item ? item->label + (item->danger ? " (danger)" : "") : QString("—"));
  return out;
}

TEST(SessionContextMenuTest, EntriesFollowTheKindOfSession) {
  // Facts left out of a row keep their defaults. The first row expects no "Connect via…" without
  // naming severalPaths, so that default has to be false.
  const struct {
    SessionMenuFacts facts;
    QStringList labels;
  } cases[] = {
      {{.local = false, .hasHost = true, .persistent = true},
       {"Rename session…", "New session on this host", "Edit host", "Copy SSH command", "—", "Close",
        "Terminate session (danger)"}},
      {{.local = false, .hasHost = true, .persistent = false, .severalPaths = true},
       {"Rename session…", "New session on this host", "Connect via…", "Edit host", "Copy SSH command", "—",
        "Close (danger)"}},
      // A direct session, or one whose host left the vault, keeps only what needs no host.
      {{.local = false, .hasHost = false, .persistent = false, .severalPaths = true},
       {"Rename session…", "Connect via…", "—", "Close (danger)"}},
      {{.local = false, .hasHost = false, .persistent = false}, {"Rename session…", "—", "Close (danger)"}},
      {{.local = true, .hasHost = false, .persistent = false},
       {"Rename session…", "Local terminal", "—", "Close (danger)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(labels(sessionMenuEntries(menuEn, c.facts)), c.labels);
  EXPECT_EQ(terminateSessionQuestion(menuEn, {"laptop", "phone"}),
            "Also open on laptop, phone: it will not be killed, this tab only closes.");
}

class RenameSessionTest : public ::testing::Test {
 protected:
  RenameSessionTest() { LocalizationScope::install(&window, menuEn); }

  VoTextField* open() {
    // The lambda captures nothing and gets all it needs as arguments. Arguments are kept in the
    // coroutine's frame, whereas captures would vanish with the temporary lambda while the dialog
    // is still waiting.
    asking_ = [](QWidget* over, std::shared_ptr<TerminalSession> s, std::optional<bool>* out) -> QCoro::Task<void> {
      QCoro::Task<bool> task = showRenameSessionDialog(over, std::move(s), nullptr);
      *out = co_await std::move(task);
    }(&window, session, &saved);
    QCoreApplication::processEvents();
    return window.findChild<VoTextField*>("session-name");
  }
  void save() { QTest::mouseClick(window.findChild<VoButton*>("session-name-save"), Qt::LeftButton); }
  // The coroutine writes saved on cancel as well as on save, so this waits for an answer of either
  // kind. The caller still has to check which one it was.
  bool done() {
    return waitUntil([&] { return saved.has_value(); });
  }

  TestWindow window{{800, 600}};
  std::shared_ptr<FakeTerminalSession> session =
      std::make_shared<FakeTerminalSession>("s1", std::nullopt, "root@10.0.0.5");
  std::optional<bool> saved;
  // Being the last member, it is destroyed first, before the window and saved whose addresses the
  // coroutine holds.
  std::optional<QCoro::Task<void>> asking_;
};

TEST_F(RenameSessionTest, APastedNameLosesItsControlsAndBlanksRestoreTheDefault) {
  VoTextField* field = open();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->editor()->hasFocus());
  EXPECT_EQ(field->hintView()->text(), "Empty: default name “root@10.0.0.5”");
  // The newline, the escape character and the line separator each turn into one space, while
  // "[31m" is ordinary text and stays: "a b [31m c".
  qobject_cast<QLineEdit*>(field->editor())->setText(QString("a\nb") + QChar(0x1b) + "[31m" + QChar(0x2028) + "c");
  save();
  ASSERT_TRUE(done());
  EXPECT_TRUE(*saved);
  EXPECT_EQ(session->customName(), QString("a b [31m c"));
  EXPECT_EQ(session->title(), "a b [31m c");

  // Without the reset, done() would return at once with the answer from the first dialog.
  saved.reset();
  field = open();
  EXPECT_EQ(field->text(), "a b [31m c") << "the current name to edit";
  EXPECT_EQ(field->hintView()->text(), "Empty: default name “root@10.0.0.5:22”") << "the endpoint without a host";
  field->setText("   ");
  QTest::keyClick(field->editor(), Qt::Key_Return);
  ASSERT_TRUE(done());
  EXPECT_TRUE(*saved);
  EXPECT_EQ(session->customName(), std::nullopt);
  EXPECT_EQ(session->title(), "root@10.0.0.5");
}

TEST_F(RenameSessionTest, CancelChangesNothing) {
  // Gives the session a name first, so that a cancel which wrote or cleared anything would show.
  session->rename(QString("db"));
  open();
  QTest::mouseClick(window.findChild<VoButton*>("session-name-cancel"), Qt::LeftButton);
  ASSERT_TRUE(done());
  EXPECT_FALSE(*saved);
  EXPECT_EQ(session->customName(), QString("db"));
}

TEST_F(RenameSessionTest, AnOpenDialogTakesAnotherLanguageKeepingTheTypedName) {
  VoTextField* field = open();
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field->editor(), "prod shell");
  // Selects "prod", the first four characters. Focus and selection would be lost if the language
  // change rebuilt the editor instead of relabelling it.
  qobject_cast<QLineEdit*>(field->editor())->setSelection(0, 4);
  // Static, so it outlives the fixture's window, which is destroyed only after the locals of the
  // test body.
  static const AppLocalizationsFr menuFr;
  LocalizationScope::install(&window, menuFr);
  EXPECT_EQ(window.findChild<VoButton*>("session-name-save")->label(), "Enregistrer");
  EXPECT_EQ(field->hintView()->text(), QString::fromUtf8("Vide : nom par défaut « root@10.0.0.5 »"));
  EXPECT_EQ(field->text(), "prod shell");
  EXPECT_EQ(qobject_cast<QLineEdit*>(field->editor())->selectedText(), "prod");
  EXPECT_TRUE(field->editor()->hasFocus());
  save();
  ASSERT_TRUE(done());
  EXPECT_EQ(session->customName(), QString("prod shell"));
}

}  // namespace
}  // namespace quorindal::test
