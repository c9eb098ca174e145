// The snippets section in a window: the list and its search, opening and saving through the
// inspector, Run from a row, and what happens without a usable session.
#include "ui/screens/parc/snippets/snippets_section.h"
#include "support/manual_clock.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/parc/snippets/snippet_editor.h"
#include "ui/screens/parc/snippets/snippet_editor_controller.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Notes the ids it is asked to run and sends nothing. The coroutine never suspends, so a test can
// read `ran` straight after the click that caused it.
class SectionRecordingSession : public SessionWithTerminal {
 public:
  using SessionWithTerminal::SessionWithTerminal;
  QCoro::Task<void> runSnippet(QString id) override {
    ran << id;
    co_return;
  }
  QStringList ran;
};

class SnippetsSectionTest : public ::testing::Test {
 protected:
  // The section alone; in the wide class the inspector's view lands in `inlineView`.
  SnippetsSection* mount(WidthClass widthClass = WidthClass::wide, QSize size = {1000, 700}) {
    // Mounting again replaces the window, and the earlier section goes with it. Pointers from an
    // earlier mount() must not be used afterwards.
    window = std::make_unique<ShellWindow>(*state.container, size);
    auto* section = window->put(new SnippetsSection(InspectorHost(widthClass, [this](QWidget* view) {
      // Only one view is kept: the old one is deleted before the new one is remembered. The window
      // becomes the new view's parent and so deletes it if it is still open at the end, and the
      // QPointer turns null however the view goes.
      delete inlineView.data();
      inlineView = view;
      if (view) view->setParent(window.get());
    })));
    // Two clicks make a double click however slow the machine is between them.
    section->list()->setClock(&tapClock);
    return section;
  }
  SnippetItemPtr addSnippet(const QString& label, const QString& script, QStringList tags = {}) {
    auto item = std::make_shared<const SnippetItem>(
        state.vault().newId(), Timestamp::epoch(), SnippetItem::Fields{.label = label, .script = script, .tags = tags});
    // The write has finished before the events are processed, so updates queued by it reach a
    // mounted section before the test looks at it.
    runTask(state.vault().upsert(item));
    QCoreApplication::processEvents();
    return item;
  }
  QStringList shownIds(SnippetsSection* section) {
    QStringList ids;
    for (const auto& entry : section->list()->entries()) ids << entry.id;
    return ids;
  }
  // `column` is the column's fixed index, not its place among the visible ones: 0 is the name and
  // 3 the Run button.
  void clickRow(SnippetsSection* section, int index, int column = 0) {
    QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {},
                      section->list()->cellRect(index, column).center());
    QCoreApplication::processEvents();
  }
  // Null when no view is open, and also when the open view is not a snippet editor.
  SnippetEditor* editor() { return qobject_cast<SnippetEditor*>(inlineView.data()); }

  // The order of these members matters, as they are destroyed from the last to the first: the
  // window goes before the clock its list points to and before the state whose container it uses.
  ShellState state;
  ManualClock tapClock;
  std::unique_ptr<ShellWindow> window;
  QPointer<QWidget> inlineView;
};

TEST_F(SnippetsSectionTest, AnEmptyVaultOffersTheFirstSnippetAndTheSearchKeepsTheCount) {
  SnippetsSection* section = mount();
  EXPECT_TRUE(section->emptyState()->isVisible());
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "0 items");
  QTest::mouseClick(section->emptyState()->primaryButton(), Qt::LeftButton);
  ASSERT_NE(editor(), nullptr);
  // The empty state's button opens an editor that has no stored record behind it yet.
  EXPECT_TRUE(editor()->controller().current().isNew());

  addSnippet("Disk usage", "df -h");
  addSnippet("Restart nginx", "systemctl restart nginx", {"web", "production"});
  EXPECT_TRUE(section->list()->isVisible());
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "2 items");
  // Of the two snippets only "Restart nginx" matches, and only through its tag "production":
  // "produc" is in neither label nor script.
  QTest::keyClicks(section->toolbar()->search()->editor(), "produc");
  EXPECT_EQ(shownIds(section).size(), 1) << "part of a tag finds the snippet";
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "2 items") << "the count is of all snippets";
  // The keys are added to what the field already holds, so the search is now "produczzz".
  QTest::keyClicks(section->toolbar()->search()->editor(), "zzz");
  EXPECT_TRUE(shownIds(section).isEmpty());
  EXPECT_TRUE(section->list()->isVisible()) << "a search without match shows the table, not the empty state";
}

TEST_F(SnippetsSectionTest, TheTagsColumnNeeds700PixelsOfList) {
  addSnippet("Disk usage", "df -h", {"ops"});
  auto visibleIds = [](SnippetsSection* section) {
    QStringList ids;
    const auto& list = *section->list();
    // visibleColumns() gives fixed indexes, so with the tags hidden it yields 0, 1 and 3, and Run
    // is still looked up as 3.
    for (int c : list.visibleColumns()) ids << QStringList{"name", "script", "tags", "run"}[c];
    return ids;
  };
  // The limit includes 700 itself: a list of 700 pixels shows the tags, one of 699 drops that
  // column and keeps the other three.
  EXPECT_EQ(visibleIds(mount(WidthClass::wide, {700, 600})), (QStringList{"name", "script", "tags", "run"}));
  EXPECT_EQ(visibleIds(mount(WidthClass::wide, {699, 600})), (QStringList{"name", "script", "run"}));
}

TEST_F(SnippetsSectionTest, AClickOpensTheSnippetAndADoubleClickRunsItInTheSessionShownLast) {
  auto session = std::make_shared<SectionRecordingSession>("s1", std::nullopt, "web");
  state.manager.add(session);
  session->setState(LinkState::connected);
  // The session is opened before the parc, which makes it the session shown last once the snippets
  // are in front.
  state.nav().openSession("s1");
  state.nav().openParc(ParcSection::snippets);
  const SnippetItemPtr uptime = addSnippet("Uptime", "uptime");
  SnippetsSection* section = mount();
  clickRow(section, 0);
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->controller().current().stored->id(), uptime->id());
  // The first click of a double click already opens the editor, but must not run anything.
  EXPECT_TRUE(session->ran.isEmpty());
  // Nothing moves `tapClock` between the two clicks, so the list takes this one as the second half
  // of a double click.
  clickRow(section, 0);
  EXPECT_EQ(session->ran, QStringList{uptime->id()});
  EXPECT_EQ(state.shown(), "s1") << "the session comes to the front";

  // The run brought the session to the front, so the test goes back to the snippets before it
  // tries the button.
  state.nav().openParc(ParcSection::snippets);
  clickRow(section, 0, 3);  // the row's Run button
  // The button adds exactly one run from a single click, giving two in all with the double click
  // before it.
  EXPECT_EQ(session->ran, (QStringList{uptime->id(), uptime->id()}));
}

TEST_F(SnippetsSectionTest, WithoutAConnectedSessionRunSaysSoAndSendsNothing) {
  auto session = std::make_shared<SectionRecordingSession>("s1", std::nullopt, "web");
  state.manager.add(session);
  // The session is known and was shown last. Only its link state stands in the way of the run.
  session->setState(LinkState::reconnecting);
  state.nav().openSession("s1");
  state.nav().openParc(ParcSection::snippets);
  addSnippet("Uptime", "uptime");
  SnippetsSection* section = mount();
  clickRow(section, 0, 3);
  EXPECT_EQ(window->toast(), "Open a session on the target host first.");
  EXPECT_TRUE(session->ran.isEmpty());
  // A refused run also leaves the navigation alone: the snippets stay in front.
  EXPECT_EQ(state.nav().current().target, WorkspaceTarget(ParcTarget{ParcSection::snippets}));
}

TEST_F(SnippetsSectionTest, InTheWideLayoutANewSnippetSavedTwiceStaysOneAndDeletingItClosesTheEditor) {
  SnippetsSection* section = mount();
  QTest::mouseClick(section->toolbar()->findChild<VoButton*>("snippets-new"), Qt::LeftButton);
  ASSERT_NE(editor(), nullptr);
  QTest::keyClicks(editor()->nameField()->editor(), "Uptime");
  QTest::keyClicks(editor()->scriptField()->editor(), "uptime");
  QTest::mouseClick(editor()->findChild<VoButton*>("editor-save"), Qt::LeftButton);
  // The click only starts the save, so the test waits for the record to appear in the vault.
  ASSERT_TRUE(waitUntil([&] { return state.vault().allOf<SnippetItem>().size() == 1; }));
  ASSERT_NE(editor(), nullptr) << "the wide layout keeps the editor open";
  // The name field still holds "Uptime", and typing goes on from there to make "Uptime and load".
  QTest::keyClicks(editor()->nameField()->editor(), " and load");
  QTest::mouseClick(editor()->findChild<VoButton*>("editor-save"), Qt::LeftButton);
  // The vault already holds one snippet from the first save, so its size can't show that the
  // second has finished. The cleared dirty flag does.
  ASSERT_TRUE(waitUntil([&] { return !editor()->controller().current().dirty; }));
  const auto stored = state.vault().allOf<SnippetItem>();
  // Had the second save been stored under a new id, there would be two records here.
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.front()->label(), "Uptime and load");

  // Clicking the row selects it, which gives the last check of this test a selection that the
  // deletion has to clear.
  clickRow(section, 0);
  EXPECT_EQ(section->list()->selected(), QSet<QString>{stored.front()->id()});
  QTest::mouseClick(editor()->findChild<VoButton*>("editor-delete"), Qt::LeftButton);
  // The confirmation opens as a route of its own after the click, so the test waits for its button
  // and not merely for a route.
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoButton*>("confirm-ok"); }));
  const auto texts = window->route()->findChildren<VoText*>();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](VoText* t) { return t->text() == "Delete \"Uptime and load\"? Irreversible."; }));
  QTest::mouseClick(window->route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return state.vault().allOf<SnippetItem>().isEmpty(); }));
  // The fixture's callback deletes the view when the section hands it null, which is what turns
  // `inlineView` null.
  EXPECT_TRUE(waitUntil([&] { return inlineView.isNull(); })) << "the inspector closed";
  EXPECT_TRUE(section->list()->selected().isEmpty());
}

TEST_F(SnippetsSectionTest, InAMediumWindowSavingClosesTheSheet) {
  // mount() is not used here, since it puts in the section alone. The medium layout is tested
  // through the whole ParcScreen, where the editor opens in a route over the window.
  window = std::make_unique<ShellWindow>(*state.container, QSize(800, 700));
  state.nav().openParc(ParcSection::snippets);
  auto* screen = window->put(new ParcScreen(WidthClass::medium));
  auto* section = qobject_cast<SnippetsSection*>(screen->sectionView());
  ASSERT_NE(section, nullptr);
  QTest::mouseClick(section->toolbar()->findChild<VoButton*>("snippets-new"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  // The editor is looked up inside the route because `inlineView` is only filled by mount(). The
  // pointer must not be used once the sheet has closed.
  auto* sheetEditor = window->route()->findChild<SnippetEditor*>();
  ASSERT_NE(sheetEditor, nullptr);
  QTest::keyClicks(sheetEditor->nameField()->editor(), "Uptime");
  QTest::keyClicks(sheetEditor->scriptField()->editor(), "uptime");
  QTest::mouseClick(sheetEditor->findChild<VoButton*>("editor-save"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  EXPECT_EQ(state.vault().allOf<SnippetItem>().size(), 1);
}

}  // namespace
}  // namespace quorindal::test
