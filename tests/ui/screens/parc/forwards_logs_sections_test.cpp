// The forwards and logs sections in a window: grouping by host, the columns by width, the
// editor in the inspector, the newest 500 log entries, and clearing the log.
#include "ui/screens/parc/forwards/forward_editor.h"
#include "ui/screens/parc/forwards/forward_editor_controller.h"
#include "ui/screens/parc/forwards/forwards_section.h"
#include "ui/screens/parc/logs/log_entry_inspector.h"
#include "ui/screens/parc/logs/logs_section.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Mounts the forwards or logs section in a ShellWindow over seeded vault and log data, then drives
// it with mouse clicks and typed text. mount() gives the section an InspectorHost whose callback
// keeps the view it last received in inlineView, and the tests cast that pointer to see which
// inspector a click opened. Rows are put in the vault or log before mounting, and their order
// decides the entry indexes that the clicks use. Deleting and clearing go through confirm(), after
// which the test waits for the store to change before it looks at the widgets.
class SectionTest : public ::testing::Test {
 protected:
  template <class Section>
  Section* mount(QSize size = {1000, 700}) {
    // Assigning the new window destroys the previous one, so widget pointers taken from an earlier
    // mount must not be used after a second call.
    window = std::make_unique<ShellWindow>(*state.container, size);
    // The callback owns the swap: it deletes the old view before it takes the new one. A null view
    // just leaves the inspector empty, and a view that is already gone reads as null through the
    // QPointer, so it is not deleted twice.
    return window->put(new Section(InspectorHost(WidthClass::wide, [this](QWidget* view) {
      delete inlineView.data();
      inlineView = view;
      if (view) view->setParent(window.get());
    })));
  }
  // The list reports visible columns as indexes, so ids must name all the list's columns in the
  // list's own order.
  template <class T>
  QStringList columnsShown(VoDenseList<T>* list, const QStringList& ids) {
    QStringList shown;
    for (int c : list->visibleColumns()) shown << ids[c];
    return shown;
  }
  // The dialog is waited for because it may not be on the route yet when the click returns. A
  // failed ASSERT here leaves only this helper, and the calling test goes on.
  void confirm() {
    ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoButton*>("confirm-ok"); }));
    QTest::mouseClick(window->route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
  }

  ShellState state;
  // Declared after state so that it is destroyed first, while the container it was built on still
  // exists.
  std::unique_ptr<ShellWindow> window;
  // Turns null by itself when the view is destroyed, which is how a test sees that the inspector
  // has closed.
  QPointer<QWidget> inlineView;
};

PortForwardItemPtr sectionForward(const QString& id, const QString& label, const QString& hostId) {
  return std::make_shared<const PortForwardItem>(
      id, Timestamp::epoch(),
      PortForwardItem::Fields{.label = label, .hostId = hostId, .bindPort = 15432, .destinationPort = 5432});
}

TEST_F(SectionTest, ForwardsAreGroupedUnderTheirHostsAndOpenInTheEditor) {
  state.addHost("h1", {.label = "db", .address = "10.0.0.2"});
  state.addHost("h2", {.label = "web", .address = "10.0.0.3"});
  // The order matters: h2 comes first, then h1, then the unknown host, and the groups are expected
  // in that order, not in the order the hosts were added.
  for (const auto& f : {sectionForward("f1", "Postgres", "h2"), sectionForward("f2", "Redis", "h1"),
                        sectionForward("f3", "Admin", "h2"), sectionForward("f4", "Orphan", "gone")}) {
    runTask(state.vault().upsert(f));
  }
  auto* section = mount<ForwardsSection>();
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "4 items");
  QStringList shape;
  // Group headers are entries too and take up an index. The list is h2 at 0, f1 at 1, f3 at 2, h1
  // at 3, f2 at 4, gone at 5 and f4 at 6.
  for (const VoListEntry& e : section->list()->entries()) shape << (e.isGroup ? "# " : "") + e.id;
  EXPECT_EQ(shape, (QStringList{"# h2", "f1", "f3", "# h1", "f2", "# gone", "f4"}));
  EXPECT_EQ(columnsShown(section->list(), {"name", "kind", "bind", "dest"}),
            (QStringList{"name", "kind", "bind", "dest"}));

  QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, section->list()->entryRect(6).center());
  auto* editor = qobject_cast<ForwardEditor*>(inlineView.data());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->inspector()->title(), "Orphan");
  EXPECT_EQ(editor->hostSelect()->displayText(), "Choose") << "its host is gone";
  // The select has no host to show, but the id stays in the editor's state, so opening the forward
  // does not lose it.
  EXPECT_EQ(editor->controller().current().hostId, "gone");

  // Entry 4 is f2. The editor has to be fetched again afterwards, because opening another row
  // replaces the view that the old pointer named.
  QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, section->list()->entryRect(4).center());
  editor = qobject_cast<ForwardEditor*>(inlineView.data());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->hostSelect()->displayText(), "db  10.0.0.2");
  QTest::mouseClick(editor->findChild<VoButton*>("editor-delete"), Qt::LeftButton);
  confirm();
  ASSERT_TRUE(waitUntil([&] { return state.vault().byId<PortForwardItem>("f2") == nullptr; }));
  // Deleting the open forward has to close its inspector and drop the selection, so that nothing
  // still points at the removed record.
  EXPECT_TRUE(waitUntil([&] { return inlineView.isNull(); }));
  EXPECT_TRUE(section->list()->selected().isEmpty());

  // At a width of 639 the destination column is dropped, while the 1000 wide window above showed
  // all four.
  auto* narrow = mount<ForwardsSection>({639, 600});
  EXPECT_EQ(columnsShown(narrow->list(), {"name", "kind", "bind", "dest"}), (QStringList{"name", "kind", "bind"}));
}

TEST_F(SectionTest, NoForwardShowsTheEmptyStateWhoseActionOpensANewForward) {
  auto* section = mount<ForwardsSection>();
  ASSERT_TRUE(section->emptyState()->isVisible());
  // The empty state's button opens the same editor as a row does, only without an item, hence the
  // title for a new forward.
  QTest::mouseClick(section->emptyState()->primaryButton(), Qt::LeftButton);
  auto* editor = qobject_cast<ForwardEditor*>(inlineView.data());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->inspector()->title(), "New forward");
}

TEST_F(SectionTest, ALogOf1000EntriesShowsTheNewest500AndTheSearchKeepsTheCount) {
  for (int i = 0; i < 1000; ++i) {
    state.log.add({.endpoint = QString("root@h%1:22").arg(i), .event = i % 2 ? "connected" : "host_key_added"});
    // Moving the clock after each add gives the entries different times, so newest first has one
    // possible answer.
    state.vaults.clock.advance(1ms);
  }
  state.log.add({.endpoint = "root@db:22", .event = "forward_failed", .detail = "bind 127.0.0.1:5432: in use"});
  auto* section = mount<LogsSection>();
  // 1001 entries were added, and the count covers only the 500 that are loaded.
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "500 items");
  ASSERT_EQ(section->list()->entries().size(), 500u);
  // section('-', 1) drops the id's text up to the first dash and keeps the rest, which is the
  // endpoint.
  EXPECT_EQ(section->list()->entries().front().id.section('-', 1), "root@db:22") << "newest first";
  // The last add takes one of the 500 places, which leaves 499 for the loop: h999 down to h501.
  EXPECT_EQ(section->list()->entries().back().id.section('-', 1), "root@h501:22");

  QTest::keyClicks(section->toolbar()->search()->editor(), "forward_failed");
  ASSERT_EQ(section->list()->entries().size(), 1u);
  // The search narrows the rows to one, but the summary still counts the loaded entries.
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "500 items");
  QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, section->list()->entryRect(0).center());
  auto* inspector = qobject_cast<LogEntryInspector*>(inlineView.data());
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->inspector()->title(), "forward_failed") << "an unknown code is its own label";

  ASSERT_TRUE(section->clearButton()->isActionEnabled());
  QTest::mouseClick(section->clearButton(), Qt::LeftButton);
  confirm();
  ASSERT_TRUE(waitUntil([&] { return state.log.recent().isEmpty(); }));
  // The log is already empty here; this lets the section handle pending events before its widgets
  // are checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(section->emptyState()->isVisible());
  EXPECT_FALSE(section->clearButton()->isActionEnabled());
  EXPECT_EQ(section->toolbar()->summaryView()->text(), "0 items");
  EXPECT_FALSE(inlineView.isNull()) << "an open entry stays open after clearing";
}

TEST_F(SectionTest, TheDetailColumnNeeds700PixelsAndAnEntryOfADeletedHostHasNoHostRow) {
  state.addHost("h1", {.label = "db", .address = "10.0.0.2"});
  state.log.add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1"});
  // Makes the entry of the deleted host the newer one, so it is row 0 and the entry of h1 is row
  // 1.
  state.vaults.clock.advance(1ms);
  state.log.add({.endpoint = "root@old:22", .event = "failed", .hostId = "deleted"});
  const QStringList ids = {"date", "event", "endpoint", "detail"};
  // 699 and 700 are the two sides of the width limit. This section lives only until the next mount
  // replaces its window.
  EXPECT_EQ(columnsShown(mount<LogsSection>({699, 600})->list(), ids), (QStringList{"date", "event", "endpoint"}));
  auto* section = mount<LogsSection>({700, 600});
  EXPECT_EQ(columnsShown(section->list(), ids), ids);
  // Returns null when the click opened nothing or a view of another type, so the callers can
  // assert on the result.
  auto openRow = [&](int index) {
    QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, section->list()->entryRect(index).center());
    return qobject_cast<LogEntryInspector*>(inlineView.data());
  };
  ASSERT_NE(openRow(1), nullptr);
  EXPECT_TRUE(qobject_cast<LogEntryInspector*>(inlineView.data())->rowKeys().contains("Host"));
  ASSERT_NE(openRow(0), nullptr);
  // The exact list shows that the Host row is left out, not shown blank, when the host id finds no
  // host.
  EXPECT_EQ(qobject_cast<LogEntryInspector*>(inlineView.data())->rowKeys(), (QStringList{"Date", "Event", "Address"}));
}

}  // namespace
}  // namespace quorindal::test
