// The snippet and forward editors and the log-entry inspector, driven as a person would:
// typing, Enter, clicks on the footer's buttons.
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/screens/parc/forwards/forward_editor.h"
#include "ui/screens/parc/forwards/forward_editor_controller.h"
#include "ui/screens/parc/logs/log_entry_inspector.h"
#include "ui/screens/parc/snippets/snippet_editor.h"
#include "ui/screens/parc/snippets/snippet_editor_controller.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_tag.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorindal::test {
namespace {

// An editor in a shown window over the real vault and the application's state, as the wide
// layout keeps it beside the list.
template <class Editor>
struct Shown {
  // The window is built from the state's container, so the state must stay declared before the
  // window.
  Shown() : window(*state.container, {420, 760}) {}
  // Adding the editor to the layout makes the window its parent and owner. Events are processed so
  // that it is laid out and can be clicked on return.
  Editor* put(Editor* editor) {
    window.layout()->addWidget(editor);
    editor->show();
    QCoreApplication::processEvents();
    return editor;
  }
  // Null when no such button exists, which tests use to check that a button is absent; a hidden
  // button is still found.
  VoButton* button(const char* name) { return window.findChild<VoButton*>(name); }
  // A missing button fails the test but leaves only this helper: the test body goes on after the
  // call.
  void press(const char* name) {
    VoButton* b = button(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The text must match in full and be visible, so an error text that exists but is hidden does
  // not count.
  bool shows(const QString& text) {
    const auto texts = window.findChildren<VoText*>();
    return std::any_of(texts.begin(), texts.end(), [&](VoText* t) { return t->text() == text && t->isVisible(); });
  }

  ShellState state;
  // Refers into the state above, so it has to be declared after it.
  VaultHarness& vaults = state.vaults;
  ShellWindow window;
  int closes = 0;
};

// Keys go in one by one at the cursor and nothing is cleared first, so later calls extend a field:
// "df -h" then " /" gives "df -h /".
void type(VoTextField* field, const QString& text) { QTest::keyClicks(field->editor(), text); }

TEST(SnippetEditorView, ANewSnippetSavedThenChangedStaysOneRecordAndOffersRunAndDelete) {
  Shown<SnippetEditor> s;
  QStringList ran;
  // The callbacks link the editor to the real vault: save and remove hand back the vault's own
  // tasks, and run only notes the id it was given.
  SnippetEditor* editor =
      s.put(new SnippetEditor(nullptr,
                              {.newId = [&] { return s.vaults.vault->newId(); },
                               .close = [&] { ++s.closes; },
                               .save = [&](SnippetItemPtr item) { return s.vaults.vault->upsert(std::move(item)); },
                               .remove = [&](SnippetItemPtr item) { return s.vaults.vault->remove(item->id()); },
                               .run = [&](SnippetItemPtr item) { ran << item->id(); }},
                              s.vaults.clock));
  EXPECT_EQ(editor->inspector()->title(), "New snippet");
  EXPECT_FALSE(editor->runButton()->isVisible()) << "nothing stored to run yet";
  EXPECT_EQ(s.button("editor-delete"), nullptr);
  ASSERT_TRUE(s.button("editor-save")->isActionEnabled()) << "a new snippet may be saved untouched";

  // The press is accepted but the save refused, as the fields are empty: the error shows and
  // nothing reaches the vault.
  s.press("editor-save");
  EXPECT_TRUE(s.shows("Required"));
  EXPECT_TRUE(s.vaults.vault->allOf<SnippetItem>().isEmpty());

  type(editor->nameField(), "Disk usage");
  type(editor->scriptField(), "df -h");
  // Return turns the typed text into a tag and empties the input. The spaces are trimmed and the
  // case lowered, so " Ops " is kept as "ops".
  type(editor->tagInput(), " Ops ");
  stroke(editor->tagInput()->editor(), Qt::Key_Return);
  EXPECT_NE(editor->findChild<VoTag*>("snippet-tag-ops"), nullptr);
  EXPECT_TRUE(editor->tagInput()->text().isEmpty());
  EXPECT_TRUE(s.shows("Unsaved changes"));
  s.press("editor-save");
  // Saving is a task; the snippet stops being new once it is stored, and only then do the title,
  // Run and Delete change.
  ASSERT_TRUE(waitUntil([&] { return !editor->controller().current().isNew(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->inspector()->title(), "Disk usage");
  EXPECT_TRUE(editor->runButton()->isVisible());
  EXPECT_NE(s.button("editor-delete"), nullptr);
  EXPECT_FALSE(s.button("editor-save")->isActionEnabled()) << "saved: nothing left to save";
  EXPECT_FALSE(s.shows("Required"));

  type(editor->scriptField(), " /");
  ASSERT_TRUE(s.button("editor-save")->isActionEnabled());
  s.press("editor-save");
  // The second save is over when the editor is no longer dirty; isNew cannot tell, as it was
  // already false.
  ASSERT_TRUE(waitUntil([&] { return !editor->controller().current().dirty; }));
  const auto stored = s.vaults.vault->allOf<SnippetItem>();
  ASSERT_EQ(stored.size(), 1) << "the second save replaced the first record";
  EXPECT_EQ(stored.front()->script(), "df -h /");
  EXPECT_EQ(stored.front()->tags(), QStringList{"ops"});

  // Left unsaved on purpose, so the fields and the stored snippet differ when Run is clicked.
  type(editor->scriptField(), "; rm -rf /tmp/x");
  QTest::mouseClick(editor->runButton(), Qt::LeftButton);
  EXPECT_EQ(ran, QStringList{stored.front()->id()}) << "Run sends the stored snippet, not the fields";
}

TEST(ForwardEditorView, EveryRefusedFieldSaysWhyAndAValidForwardIsStoredOnce) {
  Shown<ForwardEditor> s;
  s.state.addHost("h1", {.label = "db", .address = "10.0.0.2"});
  ForwardEditor* editor =
      s.put(new ForwardEditor(nullptr,
                              {.newId = [&] { return s.vaults.vault->newId(); },
                               .close = [&] { ++s.closes; },
                               .save = [&](PortForwardItemPtr item) { return s.vaults.vault->upsert(std::move(item)); },
                               .remove = [&](PortForwardItemPtr item) { return s.vaults.vault->remove(item->id()); }},
                              s.vaults.clock));
  EXPECT_EQ(editor->inspector()->title(), "New forward");
  // The bind address starts filled in, so a new forward listens on the loopback address unless the
  // user changes it.
  EXPECT_EQ(editor->field("bindAddress")->text(), "127.0.0.1");
  s.press("editor-save");
  EXPECT_TRUE(s.shows("Required"));
  // Both ports are still empty here, and an empty port gets the range message.
  EXPECT_TRUE(s.shows("Port between 1 and 65535"));
  // The host's error is looked up by name, because "Required" on screen could belong to another
  // field.
  EXPECT_TRUE(s.window.findChild<VoText*>("forward-host-error")->isVisible());

  type(editor->field("label"), "Postgres");
  editor->controller().setHostId("h1");  // what choosing "db  10.0.0.2" in the select does
  // The letter is dropped as it is typed and the digits after it are kept: "15a432" becomes 15432.
  type(editor->field("bindPort"), "15a432");
  EXPECT_EQ(editor->field("bindPort")->text(), "15432") << "ports take digits only";
  type(editor->field("destPort"), "5432");
  s.press("editor-save");
  ASSERT_TRUE(waitUntil([&] { return !editor->controller().current().isNew(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(s.shows("Required"));
  EXPECT_FALSE(s.window.findChild<VoText*>("forward-host-error")->isVisible());
  EXPECT_EQ(editor->inspector()->title(), "Postgres");
  // A change after the first save, to show that saving again updates the same forward instead of
  // adding one.
  type(editor->field("label"), " main");
  s.press("editor-save");
  ASSERT_TRUE(waitUntil([&] { return !editor->controller().current().dirty; }));
  const auto stored = s.vaults.vault->allOf<PortForwardItem>();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored.front()->label(), "Postgres main");
  // The ports typed as text are stored as numbers.
  EXPECT_EQ(stored.front()->bindPort(), 15432);
  EXPECT_EQ(stored.front()->destinationPort(), 5432);
}

TEST(ForwardEditorView, TheHostChoicesFollowTheVaultWhileTheEditorIsOpen) {
  Shown<ForwardEditor> s;
  s.state.addHost("h1", {.label = "db", .address = "10.0.0.2"});
  // Nothing is saved or removed in this test, so those callbacks stay empty.
  ForwardEditor* editor = s.put(new ForwardEditor(
      nullptr, {.newId = [&] { return s.vaults.vault->newId(); }, .close = [] {}, .save = {}, .remove = {}},
      s.vaults.clock));
  editor->controller().setHostId("h1");
  EXPECT_EQ(editor->hostSelect()->displayText(), "db  10.0.0.2");
  // Storing under the same id replaces the host, so the current choice must take the new label
  // with no new selection.
  s.state.addHost("h1", {.label = "db-main", .address = "10.0.0.2"});
  s.state.addHost("h2", {.label = "web", .address = "10.0.0.9"});
  EXPECT_EQ(editor->hostSelect()->displayText(), "db-main  10.0.0.2") << "a renamed host";
  // Works only if the choices were refreshed after h2 was stored, since the editor was opened
  // before that.
  editor->controller().setHostId("h2");
  EXPECT_EQ(editor->hostSelect()->displayText(), "web  10.0.0.9") << "a host added while open";
  // The chosen host itself is removed, so the select must fall back to its placeholder rather than
  // keep the old text.
  runTask(s.vaults.vault->remove("h2"));
  EXPECT_EQ(editor->hostSelect()->displayText(), "Choose") << "a host gone: no choice shown";
}

TEST(ForwardEditorView, AnOpenEditorTakesANewLanguageKeepingWhatWasTyped) {
  Shown<ForwardEditor> s;
  // The save callback is empty, so the press on Save below relies on being refused: only the label
  // is typed, and the host and destination port are missing.
  ForwardEditor* editor = s.put(new ForwardEditor(
      nullptr, {.newId = [&] { return s.vaults.vault->newId(); }, .close = [] {}, .save = {}, .remove = {}},
      s.vaults.clock));
  type(editor->field("label"), "Postgres");
  s.press("editor-save");  // errors shown, then in the new language
  static const AppLocalizationsFr french;
  LocalizationScope::install(&s.window, french);
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->inspector()->title(), "Nouvelle redirection");
  EXPECT_TRUE(s.shows(QString::fromUtf8("Hôte")));
  EXPECT_TRUE(s.shows("Type"));
  EXPECT_EQ(editor->hostSelect()->displayText(), "Choisir");
  // The error shown before the switch must not stay behind in English.
  EXPECT_FALSE(s.shows("Required"));
  EXPECT_EQ(s.button("editor-save")->label(), "Enregistrer");
  // Texts change in place and the field keeps its content, so a language change loses no typing.
  EXPECT_EQ(editor->field("label")->text(), "Postgres");
}

TEST(LogEntryInspectorView, RowsLeaveOutAMissingHostAndAMissingDetail) {
  TestWindow window;
  static const AppLocalizationsEn en;
  LocalizationScope::install(&window, en);
  const Timestamp at = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::UTC));
  const LogEntry full{
      .at = at, .endpoint = "root@db:22", .event = "host_key_blocked", .hostId = "h1", .detail = "key changed"};
  const auto host = std::make_shared<const HostItem>("h1", at, HostItem::Fields{.label = "db"});
  // The host is passed in as an item beside the entry, which itself carries only the host's id.
  auto* withAll = new LogEntryInspector(full, host, {}, &window);
  EXPECT_EQ(withAll->rowKeys(), (QStringList{"Date", "Event", "Address", "Host", "Detail"}));
  // The title is the readable label, not the stored code host_key_blocked.
  EXPECT_EQ(withAll->inspector()->title(), "host key blocked");
  LogEntry bare = full;
  bare.detail.reset();
  // The entry still has its host id, but no host item comes with it: the row depends on the item,
  // so an id alone adds no row.
  auto* without = new LogEntryInspector(bare, nullptr, {}, &window);
  EXPECT_EQ(without->rowKeys(), (QStringList{"Date", "Event", "Address"}));
  const auto texts = without->findChildren<VoText*>();
  // The inspector shows the full date with its year, in UTC as stored.
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](VoText* t) { return t->text() == "31/12/2026 23:30:00"; }));
}

TEST(LogEntryInspectorView, AnOpenEntryTakesANewLanguage) {
  TestWindow window;
  static const AppLocalizationsEn en;
  static const AppLocalizationsFr fr;
  LocalizationScope::install(&window, en);
  // No host and no detail, which leaves the three rows that need neither.
  const LogEntry entry{.at = Timestamp::fromMicros(1), .endpoint = "root@db:22", .event = "connected"};
  auto* inspector = new LogEntryInspector(entry, nullptr, {}, &window);
  EXPECT_EQ(inspector->rowKeys(), (QStringList{"Date", "Event", "Address"}));
  LocalizationScope::install(&window, fr);
  // "Date" reads the same in both languages, so the other two keys prove that the open inspector
  // changed.
  EXPECT_EQ(inspector->rowKeys(), (QStringList{"Date", QString::fromUtf8("Événement"), "Adresse"}));
}

}  // namespace
}  // namespace quorindal::test
