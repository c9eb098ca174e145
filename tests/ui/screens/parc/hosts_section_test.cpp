// The hosts section and its editor in a window over a real vault: adding, saving, renaming,
// selecting, deleting, the empty states, and the access paths dragged into a new order.
#include "parc_fixture.h"
#include "shown_texts.h"
#include "ui/screens/parc/hosts/host_editor.h"
#include "ui/screens/parc/hosts/host_editor_controller.h"
#include "ui/screens/parc/hosts/host_kept_section.h"
#include "ui/screens/parc/hosts/host_paths_section.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/parc/reorder_column.h"
#include "ui/screens/parc/tag_chips_cell.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_secret_field.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "vault/live_session_item.h"

#include "l10n/localization_scope.h"
#include "ui/widgets/vo_interactive.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QToolTip>

namespace quorindal::test {
namespace {

using HostsSectionTest = ParcFixture;

// Editors that are hidden can still be in the widget tree, so the visible one is picked. Null
// means that no editor is on show, and callers assert on that before they use the result.
HostEditor* editorIn(QWidget* window) {
  for (HostEditor* editor : window->findChildren<HostEditor*>()) {
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

TEST_F(HostsSectionTest, InTheWideClassANewHostSavedRenamedAndSavedAgainIsOneHost) {
  mount(WidthClass::wide);
  EXPECT_EQ(section()->shownState(), "empty");
  click("new-host");
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(screen->inlineView(), editor);
  EXPECT_EQ(editor->inspector()->title(), "New host");
  type("host-name", "web");
  type("host-path-address-0", "10.0.0.5");
  click("editor-save");
  // Saving finishes later than the click, so the test waits twice: for the host to be in the
  // vault, and for the controller to stop treating it as new. The second state is what makes the
  // next save replace this host instead of adding another.
  ASSERT_TRUE(waitUntil([&] { return hosts().size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return !editor->controller()->isNew(); }));
  EXPECT_EQ(screen->inlineView(), editor) << "the editor stays open in the side panel";
  EXPECT_EQ(editor->inspector()->title(), "web");
  EXPECT_FALSE(find<VoButton>("editor-save")->isActionEnabled()) << "nothing more to save";

  type("host-name", "web-2");
  // The save button follows unsaved changes: it goes off after a save and comes back as soon as a
  // field differs.
  EXPECT_TRUE(find<VoButton>("editor-save")->isActionEnabled());
  click("editor-save");
  ASSERT_TRUE(waitUntil([&] { return hosts().first()->label() == "web-2"; }));
  EXPECT_EQ(hosts().size(), 1) << "the second save replaced the first";
  EXPECT_EQ(section()->shownState(), "list");
  EXPECT_EQ(section()->toolbar()->summaryView()->text(), "1 host");
}

// The switch shows the choice made on it, and the fields of that choice.
TEST_F(HostsSectionTest, TheCredentialSwitchHighlightsTheChoiceMade) {
  mount(WidthClass::wide);
  click("new-host");
  ASSERT_NE(editorIn(window.get()), nullptr);
  auto* choice = find<VoSegmentedBase>("host-identity-choice");
  ASSERT_NE(choice, nullptr);
  // The order 1, 0, 1 visits both segments and then returns to one already used, so a highlight
  // that failed to move back would show. With two segments, 1 - chosen is the other one.
  for (const int chosen : {1, 0, 1}) {
    QTest::mouseClick(choice->segment(chosen), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(choice->selectedIndex(), chosen);
    EXPECT_EQ(choice->segment(chosen)->isSelected(), true);
    EXPECT_EQ(choice->segment(1 - chosen)->isSelected(), false);
    // The user field belongs to choice 1, so it has to appear and disappear with the switch.
    EXPECT_EQ(window->findChild<VoTextField*>("host-user")->isVisibleTo(window.get()), chosen == 1);
  }
}

TEST_F(HostsSectionTest, InTheMediumClassATapSelectsAndSavingClosesTheSheet) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1"});
  state.addHost("b", {.label = "beta", .address = "10.0.0.2", .port = 2222});
  mount(WidthClass::medium, {900, 700});
  // Starts from an empty selection, so that what is selected afterwards comes from the tap alone.
  section()->list()->setSelected({});
  VoDenseList<HostRow>* list = section()->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(2).center());  // the header, alpha, beta
  QCoreApplication::processEvents();
  EXPECT_EQ(section()->selection(), QSet<QString>{"b"});
  EXPECT_EQ(window->route(), nullptr) << "no editor for a tap in the medium class";
  ASSERT_TRUE(section()->selectionBar()->isVisible());
  QStringList texts;
  for (VoText* text : section()->selectionBar()->findChildren<VoText*>()) texts << text->text();
  // The bar shows address and port joined. Beta has port 2222, so the text also proves that the
  // port is not dropped.
  EXPECT_TRUE(texts.contains("10.0.0.2:2222")) << texts.join('|').toStdString();

  // A tap does not open the editor in this class, so the test opens it directly. It then comes as
  // a route over the window, 420 pixels wide, and not in the side panel.
  section()->openEditor(state.vault().byId<HostItem>("b"));
  QCoreApplication::processEvents();
  ASSERT_NE(window->route(), nullptr);
  EXPECT_EQ(window->route()->page()->width(), 420);
  type("host-name", "beta-2");
  click("editor-save");
  // Saving closes the route here, whereas in the wide class the editor stays open after a save.
  ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  EXPECT_EQ(state.vault().byId<HostItem>("b")->label(), "beta-2");
}

TEST_F(HostsSectionTest, AQueryWithoutMatchSaysSoAndDeletingTheSelectionEmptiesThePanel) {
  // Four hosts, so that deleting three leaves one and a deletion that took too many would be
  // noticed.
  for (const char* id : {"a", "b", "c", "d"})
    state.addHost(id, {.label = QString("host-") + id, .address = "10.0.0.1"});
  mount(WidthClass::wide);
  // The blanks around the word are not part of the message below, which quotes "nomatch" alone.
  section()->setQuery("  nomatch  ");
  EXPECT_EQ(section()->shownState(), "no-result");
  QStringList texts;
  for (VoText* text : window->findChildren<VoText*>()) {
    if (text->isVisible()) texts << text->text();
  }
  EXPECT_TRUE(texts.contains("Nothing matches \"nomatch\".")) << texts.join('|').toStdString();
  // The rows have to be back before the clicks below, which aim at entries of the full list.
  section()->setQuery("");

  section()->list()->setSelected({});
  // An editor is put in the side panel first, so the empty panel at the end is a real change and
  // not the state the test began with.
  section()->openEditor(state.vault().byId<HostItem>("a"));
  ASSERT_NE(screen->inlineView(), nullptr);
  // Three selected as the list reports them.
  VoDenseList<HostRow>* list = section()->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(1).center());  // under the header
  // The shift click extends the selection from entry 1 to entry 3, which gives three hosts; entry
  // 0 is the group header.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, list->entryRect(3).center());
  ASSERT_EQ(section()->selection().size(), 3);
  EXPECT_EQ(section()->toolbar()->selectionView()->text(), "3 selected");
  // The deletion is started but not awaited, because it cannot finish before its dialog is
  // answered. The test finds the dialog as a route, reads and confirms it, then waits for the task
  // so that the vault and the selection are in their final state.
  QCoro::Task<void> deleting = section()->deleteSelection();
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  QStringList dialog;
  for (VoText* text : window->route()->findChildren<VoText*>()) dialog << text->text();
  EXPECT_TRUE(dialog.contains("Delete 3 items? Irreversible.")) << dialog.join('|').toStdString();
  ASSERT_TRUE(confirm());
  ASSERT_TRUE(waitUntil([&] { return deleting.isReady(); }));
  EXPECT_EQ(hosts().size(), 1);
  EXPECT_TRUE(section()->selection().isEmpty());
  EXPECT_EQ(screen->inlineView(), nullptr);
}

TEST_F(HostsSectionTest, TheNarrowClassListsNameAndAddressOnlyAndATapOpensAFullPage) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1", .tags = {"x", "y", "z", "u", "v"}});
  mount(WidthClass::narrow, {500, 800});
  VoDenseList<HostRow>* list = section()->list();
  // The narrow class drops the other columns, so the five tags of this host take no room in the
  // row.
  EXPECT_EQ(list->visibleColumns().size(), 3u) << "name, address and the link line";
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(1).center());
  QCoreApplication::processEvents();
  ASSERT_NE(window->route(), nullptr);
  // The page covers the whole 500 by 800 window, unlike the sheet of the medium class, and the tap
  // opens it without showing the selection bar.
  EXPECT_EQ(window->route()->page()->geometry(), QRect(0, 0, 500, 800));
  EXPECT_FALSE(section()->selectionBar()->isVisible());
}

TEST_F(HostsSectionTest, AnOpenEditorAndTheListTakeANewLanguageKeepingWhatWasTyped) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1"});
  mount(WidthClass::wide);
  click("new-host");
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  // Typed but not saved, so the text exists in the field alone. It would be lost if the change of
  // language built the editor anew.
  type("host-name", "web");
  // Static, so that the texts outlive the window they are installed on.
  static const AppLocalizationsFr french;
  LocalizationScope::install(window.get(), french);
  QCoreApplication::processEvents();

  // Comparing the pointers proves that the editor was not replaced; the texts read afterwards
  // therefore come from the widgets that held the English ones.
  ASSERT_EQ(editorIn(window.get()), editor) << "the same editor, texts changed in place";
  const QStringList texts = shownTexts(editor);
  for (const char* text : {"Nouvel hôte", "Nom", "Groupe", "Étiquettes", "Enregistrer", "Annuler"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join(" | ").toStdString();
  EXPECT_FALSE(texts.contains("New host"));
  EXPECT_EQ(find<VoTextField>("host-name")->text(), "web");
  EXPECT_TRUE(shownTexts(section()->list()->header()).contains("Nom"));
  EXPECT_EQ(section()->toolbar()->summaryView()->text(), QString::fromUtf8("1 hôte"));
}

// The tooltip the list shows at a point of its viewport.
QString tipAt(VoDenseList<HostRow>* list, QPoint at) {
  // The event goes straight to the viewport, so there is no hover delay to wait for. The result is
  // empty when the point has no tooltip.
  QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(list->viewport(), &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(HostsSectionTest, SessionsOpenHereAndKeptOnTheHostMarkTheNameAndTheLastLinkEndsTheRow) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1"});
  state.addHost("b", {.label = "beta", .address = "10.0.0.2"});
  state.open("s1", "a", "alpha one")->setState(LinkState::connected);
  // Kept in a variable because the test closes this session later, to see the count fall while the
  // list is on show.
  const auto reconnecting = state.open("s2", "a", "alpha two");
  reconnecting->setState(LinkState::reconnecting);
  state.open("s3", "b")->setState(LinkState::closed);
  // Kept on the host: three detached shells, one of them attached again from another device.
  const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
  // A record with a detach time was last seen 600 seconds ago; one without it was seen 10 seconds
  // ago and stands for a shell that is still attached.
  const auto live = [&](const QString& id, const QString& sessionId, std::optional<Timestamp> detachedAt) {
    runTask(state.vault().upsert(std::make_shared<const LiveSessionItem>(
        id, Timestamp(),
        LiveSessionItem::Fields{.hostId = "b",
                                .sessionId = sessionId,
                                .deviceName = "laptop",
                                .lastSeenAt = detachedAt ? now.addSecs(-600) : now.addSecs(-10),
                                .detachedAt = detachedAt})));
  };
  live("live-1", "aaaabbbbcccc", now.addSecs(-300));
  live("live-2", "gggghhhhiiii", now.addSecs(-300));
  live("live-3", "ddddeeeeffff", now.addSecs(-300));
  // Shares its session id with "live-3" but is not detached, so that session is in use and not
  // kept. Four records therefore give a count of 2: "live-1" and "live-2".
  live("live-4", "ddddeeeeffff", std::nullopt);
  mount(WidthClass::wide);
  VoDenseList<HostRow>* list = section()->list();
  // Nothing is selected from here on, which lets the test see later that a click on the marker
  // leaves the selection alone.
  section()->list()->setSelected({});

  const std::optional<QRect> open = list->spotRect("a", "host-open-a");
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(list->spotRect("b", "host-open-b"), std::nullopt) << "a closed session is not open here";
  EXPECT_EQ(list->spotRect("a", "kept-count-a"), std::nullopt);
  const std::optional<QRect> kept = list->spotRect("b", "kept-count-b");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(section()->keptCountOf("b"), 2);
  EXPECT_EQ(tipAt(list, open->center()), "2 sessions open here");
  EXPECT_EQ(tipAt(list, kept->center()), "2 kept sessions");
  const QRect name = list->cellRect(1, 0);  // under the header
  EXPECT_TRUE(name.contains(*open)) << "the marker is inside the name cell";

  // The row's end shows the last listed session's link: alpha's reconnecting one.
  const QImage shot = list->viewport()->grab().toImage();
  const QRect link = list->cellRect(1, int(list->visibleColumns().size()) - 1);
  const QColor warning = Vo::of(list).colors.warning;
  bool warned = false;
  // Looks along the middle line of the last column, over its first 20 pixels. One pixel in the
  // warning colour is enough, so gaps in the drawn line do not matter.
  for (int x = link.left(); x < link.left() + 20; ++x)
    warned = warned || shot.pixelColor(x, link.center().y()) == warning;
  EXPECT_TRUE(warned) << "a reconnecting line";

  // Two sessions: a menu of them at the marker; the row's selection stays as it was.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, open->center());
  QCoreApplication::processEvents();
  EXPECT_TRUE(section()->selection().isEmpty());
  ASSERT_NE(window->route(), nullptr);
  // Entries count from 0, so this picks the second of alpha's sessions, "s2".
  chooseInMenu(1);
  EXPECT_EQ(state.shown(), "s2");

  // A session that closes leaves the count at once; with one, the marker shows it directly.
  reconnecting->setState(LinkState::closed);
  EXPECT_EQ(section()->openSessionsOf("a").size(), 1);
  EXPECT_EQ(tipAt(list, list->spotRect("a", "host-open-a")->center()), "1 session open here");
  // Another session is brought up first. Otherwise "s1" could be on show already and the click
  // would prove nothing.
  state.nav().openSession("s3");
  // The marker's place is asked for again, because the row has changed since the first click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->spotRect("a", "host-open-a")->center());
  QCoreApplication::processEvents();
  EXPECT_EQ(state.shown(), "s1");
}

TEST_F(HostsSectionTest, TagsShowAsChipsUpToThreeThenHowManyMoreAndACutRowNamesThemAll) {
  const QStringList five{"nginx", "eu", "tls", "front", "cdn"};
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1", .tags = five});
  state.addHost("b", {.label = "beta", .address = "10.0.0.2", .tags = {"sql"}});
  mount(WidthClass::wide);
  VoDenseList<HostRow>* list = section()->list();
  list->setSelected({});
  QCoreApplication::processEvents();

  // A row whose tags are all shown has no tooltip spot; the spot exists where some tags are left
  // out.
  EXPECT_EQ(list->spotRect("b", "host-tags-b"), std::nullopt) << "one whole chip names itself";
  const std::optional<QRect> cut = list->spotRect("a", "host-tags-a");
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(tipAt(list, cut->center()), "nginx, eu, tls, front, cdn");

  // The chips are drawn where the cell's layout puts them: a border at each one's left edge.
  const Vo vo = Vo::of(list);
  // The layout is computed again from the left edge of the drawn cell, with 1000 pixels of width
  // so that the limit of three is what cuts the row. Five tags then give three chips and two
  // hidden ones.
  const TagChipsLayout layout = tagChipsLayout(five, 3, QRectF(cut->left(), cut->top(), 1000, cut->height()), vo);
  ASSERT_EQ(layout.chips.size(), 3u);
  EXPECT_EQ(layout.hidden.size(), 2);
  // One pixel is allowed for rounding between the layout's fractional coordinates and the whole
  // ones of the spot.
  EXPECT_LE(layout.more.right(), cut->right() + 1) << "the cut row ends with the count";
  const QImage shot = list->viewport()->grab().toImage();
  for (const TagChipsLayout::Chip& chip : layout.chips) {
    // Compares the pixel on the chip's left edge with one 3 pixels in from its top left corner.
    // They differ when a border is drawn there, so a chip painted at another place than the layout
    // says would be noticed.
    const QPoint edge(int(chip.rect.left()), int(chip.rect.center().y()));
    const QPoint inside(int(chip.rect.left()) + 3, int(chip.rect.top()) + 3);
    EXPECT_NE(shot.pixelColor(edge), shot.pixelColor(inside)) << chip.tag.toStdString();
  }
}

TEST_F(HostsSectionTest, DraggingTheThirdPathToTheTopAndSavingStoresThatOrder) {
  // The paths differ in label and address, and the relay one also in its port. This way the test
  // can tell whether the whole path moved or just one of its fields.
  state.addHost("h", {.label = "web",
                      .address = "10.0.0.5",
                      .paths = {HostPath("lan", "10.0.0.5", 22), HostPath("vpn", "100.64.0.5", 22),
                                HostPath("relay", "relay:pc-1", 2222)}});
  mount(WidthClass::wide);
  section()->openEditor(state.vault().byId<HostItem>("h"));
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  ReorderColumn* rows = editor->paths()->list();
  ASSERT_EQ(rows->rows().size(), 3);
  QWidget* handle = find("host-path-handle-2");
  ASSERT_NE(handle, nullptr);
  // The drop point is 2 pixels below the top of the column, which puts it in the upper part of the
  // first row, so the dragged path lands before it. The point is mapped to the window, as the drag
  // works in window coordinates.
  drag(handle, rows->mapTo(window.get(), QPoint(10, 2)));
  EXPECT_EQ(editor->paths()->addressField(0)->text(), "relay:pc-1");
  EXPECT_NE(find<VoBadge>("host-path-primary"), nullptr);
  click("editor-save");
  // The host's own address and port follow its first path. After the move they are those of the
  // relay path, "relay:pc-1" and 2222.
  ASSERT_TRUE(waitUntil([&] { return state.vault().byId<HostItem>("h")->address() == "relay:pc-1"; }));
  QStringList order;
  for (const HostPath& path : state.vault().byId<HostItem>("h")->paths()) order << path.label();
  EXPECT_EQ(order, (QStringList{"relay", "lan", "vpn"}));
  EXPECT_EQ(state.vault().byId<HostItem>("h")->port(), 2222);
}

TEST_F(HostsSectionTest, OnePathIsAnAddressFormAndAddingOneTurnsItIntoTheList) {
  mount(WidthClass::wide);
  click("new-host");
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  // With one path there is nothing to reorder, so neither a label field nor a drag handle exists,
  // and the lookups below give null.
  EXPECT_FALSE(editor->paths()->isListForm());
  EXPECT_EQ(editor->paths()->labelField(0), nullptr);
  EXPECT_EQ(find("host-path-handle-0"), nullptr);
  click("host-add-path");
  EXPECT_TRUE(editor->paths()->isListForm());
  EXPECT_NE(find("host-path-handle-0"), nullptr);
  EXPECT_NE(find("host-path-remove-1"), nullptr);
  // The added path gets the index 1 and starts with port 22 while its address is empty.
  EXPECT_EQ(editor->paths()->portField(1)->text(), "22");
  // The port takes digits only.
  type("host-path-port-1", "2a2");
  EXPECT_EQ(editor->paths()->portField(1)->text(), "22");
  // The save is refused: the name and the added path's address are both empty, and each gets its
  // own error. The empty vault at the end shows that nothing was stored.
  click("editor-save");
  EXPECT_EQ(editor->controller()->paths()[1].addressError, "Required");
  EXPECT_EQ(editor->controller()->nameError(), "Required");
  // Removing the second path leaves one, and the list turns back into the plain form.
  click("host-path-remove-1");
  EXPECT_FALSE(editor->paths()->isListForm());
  EXPECT_TRUE(hosts().isEmpty());
}

TEST_F(HostsSectionTest, TheEditorListsTheHostsKeptSessionsAndOffersTerminateAllFromTwo) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1"});
  state.addHost("b", {.label = "beta", .address = "10.0.0.2"});
  state.addHost("c", {.label = "gamma", .address = "10.0.0.3"});
  const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
  // Every record made here is detached and has its own session id, so each counts as one kept
  // session of its host: two for beta, one for alpha and none for gamma.
  const auto detached = [&](const QString& id, const QString& hostId, const QString& sessionId) {
    runTask(state.vault().upsert(
        std::make_shared<const LiveSessionItem>(id, Timestamp(),
                                                LiveSessionItem::Fields{.hostId = hostId,
                                                                        .sessionId = sessionId,
                                                                        .deviceName = "laptop",
                                                                        .lastSeenAt = now.addSecs(-600),
                                                                        .detachedAt = now.addSecs(-300)})));
  };
  detached("live-1", "b", "aaaabbbbcccc");
  detached("live-2", "b", "ddddeeeeffff");
  detached("live-3", "a", "gggghhhhiiii");
  mount(WidthClass::wide);

  struct Case {
    const char* host;
    int rows;
    const char* title;
    bool terminateAll;
  };
  // The hosts are opened one after another in the same window, from two sessions down to none, so
  // rows left over from the host before would break the count.
  const Case cases[] = {{"b", 2, "2 kept sessions", true}, {"a", 1, "1 kept session", false}, {"c", 0, "", false}};
  for (const Case& c : cases) {
    section()->openEditor(state.vault().byId<HostItem>(c.host));
    QCoreApplication::processEvents();
    HostEditor* editor = editorIn(window.get());
    ASSERT_NE(editor, nullptr) << c.host;
    auto* kept = editor->findChild<HostKeptSection*>();
    ASSERT_NE(kept, nullptr) << c.host;
    EXPECT_EQ(kept->title()->isVisibleTo(editor), c.rows > 0) << c.host;
    EXPECT_EQ(int(kept->findChildren<KeptSessionRow*>().size()), c.rows) << c.host;
    // Without sessions the title is hidden, so its text and the button are not checked.
    if (c.rows == 0) continue;
    EXPECT_EQ(kept->title()->title(), c.title);
    EXPECT_EQ(kept->terminateAll()->isVisibleTo(editor), c.terminateAll) << c.host;
    EXPECT_EQ(kept->findChild<VoText*>("host-kept-note")->text(),
              "Closing a tab keeps the session on the host. Resume it here or terminate it.");
  }

  // "Terminate all" asks first, naming the host and how many; cancelling ends nothing.
  section()->openEditor(state.vault().byId<HostItem>("b"));
  QCoreApplication::processEvents();
  click("kept-terminate-all");
  // Waits for the cancel button itself and not just for a route, because it is what the test
  // clicks next.
  ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoButton*>("confirm-cancel"); }));
  QStringList asked;
  for (VoText* text : window->route()->findChildren<VoText*>()) asked << text->text();
  EXPECT_TRUE(asked.contains("Terminate the 2 kept sessions of beta?")) << asked.join('|').toStdString();
  QTest::mouseClick(window->route()->findChild<VoButton*>("confirm-cancel"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() == nullptr; }));
  // All three records are still in the vault, alpha's included.
  EXPECT_EQ(state.vault().allOf<LiveSessionItem>().size(), 3);

  // A record attached again elsewhere leaves the open editor's list at once.
  runTask(state.vault().upsert(std::make_shared<const LiveSessionItem>(
      "live-2", Timestamp(),
      LiveSessionItem::Fields{.hostId = "b", .sessionId = "ddddeeeeffff", .deviceName = "laptop", .lastSeenAt = now})));
  // Without a detach time "live-2" counts as attached, which leaves beta one kept session. That is
  // below the two needed for "Terminate all", so the button goes away too.
  auto* kept = editorIn(window.get())->findChild<HostKeptSection*>();
  EXPECT_EQ(kept->title()->title(), "1 kept session");
  EXPECT_FALSE(kept->terminateAll()->isVisibleTo(kept));

  // A new host has none.
  click("new-host");
  EXPECT_EQ(editorIn(window.get())->findChild<HostKeptSection*>(), nullptr);
}

TEST_F(HostsSectionTest, TheHostsPasswordIsShownAndEditedOnlyWhileTheVaultIsUnlocked) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1", .username = "root", .password = "s3cret"});
  mount(WidthClass::wide);
  section()->openEditor(state.vault().byId<HostItem>("a"));
  QCoreApplication::processEvents();
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  // There are two widgets for the password: one shows the stored value, the other takes a new one.
  // The lock has to act on both.
  auto* stored = editor->findChild<VoSecretField*>("host-stored-password");
  auto* field = editor->findChild<VoTextField*>("host-password");
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(stored->isActive());
  EXPECT_TRUE(field->isEnabled());
  // Both are revealed before the lock, so the checks after it prove that locking hides a password
  // already on show, and not just that it prevents a later reveal.
  stored->toggleReveal();
  field->toggleReveal();
  EXPECT_EQ(stored->shownText(), "s3cret");
  EXPECT_TRUE(field->isRevealed());

  // The open editor follows a lock: nothing shows or copies, the field takes no input.
  state.vaults.lock();
  EXPECT_FALSE(stored->isActive());
  EXPECT_NE(stored->shownText(), "s3cret");
  // Asking for a reveal while the vault is locked has no effect; the stored value stays hidden.
  stored->toggleReveal();
  EXPECT_NE(stored->shownText(), "s3cret") << "no reveal while locked";
  EXPECT_FALSE(field->isEnabled());
  EXPECT_FALSE(field->isRevealed());
  EXPECT_FALSE(stored->copyButton()->isActionEnabled());

  // The same widgets work again after the unlock, without the editor being opened anew.
  state.vaults.unlock();
  EXPECT_TRUE(stored->isActive());
  EXPECT_TRUE(field->isEnabled());
}

TEST_F(HostsSectionTest, DuplicateFromTheContextMenuSelectsTheCopyAndOpensItAsNew) {
  // A port other than 22 and a tag, so that a copy made from default values would be told apart
  // from a real one.
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1", .port = 2200, .tags = {"prod"}});
  state.addHost("b", {.label = "beta", .address = "10.0.0.2"});
  mount(WidthClass::wide);
  VoDenseList<HostRow>* list = section()->list();
  list->setSelected({});
  QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->entryRect(1).center());  // the header, alpha
  QCoreApplication::processEvents();
  ASSERT_NE(window->route(), nullptr);
  EXPECT_EQ(section()->selection(), QSet<QString>{"a"}) << "a secondary click selects the row";
  chooseInMenu(3);  // Connect, New session, Edit, Duplicate
  ASSERT_TRUE(waitUntil([&] { return hosts().size() == 3; }));
  HostItemPtr copy;
  // The copy's id is made by the section and not known to the test, so it is found as the one host
  // that is neither "a" nor "b".
  for (const HostItemPtr& host : hosts()) {
    if (host->id() != "a" && host->id() != "b") copy = host;
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->label(), "alpha (copy)");
  EXPECT_EQ(copy->address(), "10.0.0.1");
  EXPECT_EQ(copy->port(), 2200);
  EXPECT_EQ(section()->selection(), QSet<QString>{copy->id()}) << "the copy alone is selected";
  HostEditor* editor = editorIn(window.get());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->controller()->host()->id(), copy->id());
  // The copy is already in the vault, yet its editor treats it as new. Code that reads isNew()
  // must therefore not conclude that the host is not stored.
  EXPECT_TRUE(editor->controller()->isNew()) << "opened as a new host";
  EXPECT_EQ(find("host-editor-connect"), nullptr) << "a new host offers no Connect";
}

// Below 440 pixels the access paths put the label on its own line above address and port, and
// no field carries a label.
TEST_F(HostsSectionTest, TheAccessPathsStackBelow440) {
  state.addHost("a", {.label = "alpha",
                      .address = "10.0.0.1",
                      .paths = {HostPath{"LAN", "10.0.0.1", 22}, HostPath{"VPN", "100.64.0.1", 2222}}});
  // The limit is at 440, so 600 gives the wide form and 400 the stacked one.
  for (const int width : {600, 400}) {
    // Replaces the window of the previous round, and with it the widgets and the controller it
    // owned. The section is mounted alone, without the screen around it.
    window = std::make_unique<ShellWindow>(*state.container, QSize(width, 500));
    auto* controller = new HostEditorController(state.vault().byId<HostItem>("a"), false, window.get());
    HostPathsSection* paths = window->put(new HostPathsSection(controller));
    // The form is chosen from the width the section gets in the layout, so the test waits until it
    // has a width and the matching form before it measures anything.
    ASSERT_TRUE(waitUntil([&] { return paths->width() > 0 && paths->isNarrow() == (width < 440); }))
        << width << ": " << paths->width();
    ASSERT_TRUE(paths->isListForm());
    QStringList labels;
    for (VoTextField* field : {paths->labelField(0), paths->addressField(0), paths->portField(0)}) {
      for (VoText* text : field->findChildren<VoText*>()) {
        if (text->isVisibleTo(field) && !text->text().isEmpty()) labels << text->text();
      }
    }
    // Positions are taken from the second row, mapped to the section so that they can be compared;
    // the first row of the wide form also carries the labels.
    const QPoint labelAt = paths->labelField(1)->mapTo(paths, QPoint());
    const QPoint addressAt = paths->addressField(1)->mapTo(paths, QPoint());
    const QPoint portAt = paths->portField(1)->mapTo(paths, QPoint());
    if (width < 440) {
      EXPECT_TRUE(labels.isEmpty()) << labels.join('|').toStdString();
      EXPECT_GE(addressAt.y(), labelAt.y() + paths->labelField(1)->height()) << "the label on its own line";
      EXPECT_EQ(portAt.y(), addressAt.y()) << "address and port share a line";
      // Without labels the stacked fields name themselves through their hint.
      EXPECT_EQ(paths->addressField(0)->hintView()->text(), "Address");
    } else {
      EXPECT_EQ(labels, QStringList({"Label", "Address", "Port"})) << "the first row of a wide list is labelled";
      EXPECT_EQ(addressAt.y(), labelAt.y()) << "one line";
    }
    // Holds in both forms: the port starts to the right of the address field's end.
    EXPECT_GE(portAt.x(), addressAt.x() + paths->addressField(1)->width());
  }
}

TEST_F(HostsSectionTest, EveryRowReadsItsLabelAndAddressToAScreenReader) {
  state.addHost("a", {.label = "alpha", .address = "10.0.0.1", .port = 2200, .username = "root"});
  state.addHost("b", {.label = "beta", .address = "db.example"});
  mount(WidthClass::wide);
  VoDenseList<HostRow>* list = section()->list();
  list->setSelected({});
  QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->role(), QAccessible::List);
  // Collects the children that are list items and skips the others, such as any that are not rows.
  // It asks the reader anew on each call, so it reflects the rows at that moment.
  const auto items = [&] {
    QList<QAccessibleInterface*> found;
    for (int i = 0; i < reader->childCount(); ++i) {
      QAccessibleInterface* child = reader->child(i);
      if (child && child->role() == QAccessible::ListItem) found << child;
    }
    return found;
  };
  QStringList names;
  for (QAccessibleInterface* item : items()) {
    names << item->text(QAccessible::Name);
    EXPECT_EQ(item->parent(), reader);
    // The items are the last children of the list, in order. The name was added just before, hence
    // the -1: with three items the first must be at childCount - 3 and the last at childCount - 1.
    EXPECT_EQ(reader->indexOfChild(item), reader->childCount() - int(items().size()) + int(names.size()) - 1);
  }
  // The group header is read as an item too, so alpha is item 1 and beta item 2, the same numbers
  // entryRect uses. Alpha's port 2200 and its user are not read out.
  EXPECT_EQ(names, QStringList({"Ungrouped", "alpha, 10.0.0.1", "beta, db.example"}));

  list->setSelected({"b"});
  EXPECT_TRUE(items().value(2)->state().selected);
  EXPECT_FALSE(items().value(1)->state().selected);
  EXPECT_EQ(items().value(2)->rect().size(), list->entryRect(2).size());

  // A host that goes leaves the list the reader walks.
  runTask(state.vault().remove("a"));
  names.clear();
  for (QAccessibleInterface* item : items()) names << item->text(QAccessible::Name);
  EXPECT_EQ(names, QStringList({"Ungrouped", "beta, db.example"}));
}

}  // namespace
}  // namespace quorindal::test
