// The file manager pane driven as a person would, over the memory tree.
#include "ui/screens/files/drop_confirm_dialog.h"
#include "ui/screens/files/files_columns.h"
#include "ui/screens/files/files_drop_area.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/files/files_list.h"
#include "ui/screens/files/trash_view.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <ctime>

namespace quorindal::test {
namespace {

// Checks what the pane shows, and what ends up in the tree, after clicks, keys, menus, language
// changes and drags. The driver acts on the widgets, the controller holds the path, the listing
// and the selection, and the service works on the shared tree, which the tests also read directly.
// Answers come later than the clicks, so a step that needs a listing, a dialog or a toast waits
// for it first. FilesDragTest adds hand-made drag events, and the last test asks the drop dialog
// alone for its answer.
class FilesPaneTest : public ::testing::Test {
 protected:
  FilesPaneTest() {
    harness.mount();
    EXPECT_TRUE(harness.listed());
  }
  // What the last step started (a reload, the trash count) ends before the tree goes.
  ~FilesPaneTest() override {
    // The window goes while the service and the tree still exist. Members are destroyed only after
    // this body, so waiting here keeps the tree alive until its last answer is out.
    harness.window.reset();
    EXPECT_TRUE(waitUntil([&] { return tree->pendingAnswers() == 0; }));
  }
  FilesPaneController& controller() { return driver.controller(); }
  FilesList* list() { return driver.list(); }
  void goTo(const QString& path) { driver.goTo(path); }
  bool wait(const std::function<bool()>& condition) { return waitUntil(condition); }
  void click(QWidget* widget) { driver.click(widget); }
  void click(const QString& name) { driver.click(name); }
  QPoint rowCenter(const QString& path) { return driver.rowCenter(path); }
  void menu(const QString& path, const QString& id) { driver.menu(path, id); }
  QString toast() { return driver.toast(); }
  VoModalRoute* route() { return driver.route(); }
  void typeInto(const QString& name, const QString& text) { driver.typeInto(name, text); }
  // Asks the tree and not the pane, so a listing that is out of date cannot hide the real outcome.
  // A missing path gives an empty optional.
  bool exists(const QString& path) { return runTask(tree->stat(path, false)).has_value(); }

  // Each member is built from the one above it, so this order must stay: tree, service, harness,
  // driver.
  std::shared_ptr<MemorySftpBrowser> tree = memoryTree();
  std::shared_ptr<EngineSftpBrowser> service = serviceOver(tree);
  PaneHarness harness{service};
  PaneDriver driver{harness};
};

TEST_F(FilesPaneTest, ListsHomeWithCrumbsColumnsByWidthAndEmptyStates) {
  EXPECT_TRUE(textsIn(harness.pane).contains("root@10.0.0.5:22"));
  auto* current = harness.find("crumb-/home/demo");
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->property("current").toBool());
  EXPECT_FALSE(harness.find("crumb-/home")->property("current").toBool());
  ASSERT_EQ(list()->entries().size(), 2u) << "the hidden .profile is not listed";

  // The widths grow so that columns join one at a time: Mode is there by 450 and Owner by 520,
  // while Name, Size and Modified already show at 400.
  const struct {
    int width;
    QStringList columns;
  } widths[] = {{400, {"Name", "Size", "Modified"}},
                {450, {"Name", "Size", "Mode", "Modified"}},
                {520, {"Name", "Size", "Mode", "Owner", "Modified"}}};
  for (const auto& w : widths) {
    harness.window->resize(w.width, 640);
    QCoreApplication::processEvents();
    QStringList shown;
    // visibleColumns() gives fixed indexes and not positions: Modified is 4 even when Mode and
    // Owner are hidden, so 0, 1, 4 reads Name, Size, Modified.
    for (const int column : list()->visibleColumns()) {
      shown.append(QStringList({"Name", "Size", "Mode", "Owner", "Modified"})[column]);
    }
    EXPECT_EQ(shown, w.columns) << w.width;
  }

  // Up to the root: one crumb, "/", and no parent.
  click("files-up");
  // The pane starts in /home/demo, so the first click leads to /home and this one to the root.
  click("files-up");
  ASSERT_TRUE(wait([&] { return controller().current().path == "/" && controller().current().entries; }));
  QCoreApplication::processEvents();
  QStringList crumbs;
  // Collects crumbs by prefix instead of asking for one by name, so a crumb left over from
  // /home/demo would fail the comparison.
  for (QWidget* w : harness.pane->findChildren<QWidget*>()) {
    if (w->objectName().startsWith("crumb-")) crumbs.append(w->objectName());
  }
  EXPECT_EQ(crumbs, QStringList({"crumb-/"}));
  EXPECT_TRUE(harness.find("crumb-/")->property("current").toBool());
  EXPECT_FALSE(harness.find<VoIconButton>("files-up")->isInteractive());

  typeInto("files-filter", "zzz");
  // A filter that matches nothing and a folder that holds nothing give different messages; /empty
  // below shows the second.
  EXPECT_TRUE(textsIn(harness.find("files-empty")).contains("No result"));
  click("files-filter-clear");
  EXPECT_EQ(harness.find<VoTextField>("files-filter")->text(), "");
  goTo("/empty");
  EXPECT_TRUE(textsIn(harness.find("files-empty")).contains("Empty folder"));

  // The path field: a relative path from here.
  goTo("/srv");
  click("files-path-edit");
  typeInto("files-path-field", "app");
  // The key goes to the inner QLineEdit, which handles Return, and "app" resolves against /srv to
  // /srv/app.
  QTest::keyClick(qobject_cast<QLineEdit*>(harness.find<VoTextField>("files-path-field")->editor()), Qt::Key_Return);
  ASSERT_TRUE(wait([&] { return controller().current().path == "/srv/app" && controller().current().entries; }));
}

TEST_F(FilesPaneTest, HiddenEntriesStayCountedInTheSelection) {
  click("files-hidden");
  ASSERT_EQ(list()->entries().size(), 3u);
  list()->setFocus();
  // Select all runs while .profile is listed, so it takes three entries. Hiding .profile again
  // leaves two rows but must still report three selected, or an action would touch more than the
  // count says.
  QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
  click("files-hidden");
  EXPECT_EQ(list()->entries().size(), 2u);
  EXPECT_TRUE(harness.find("files-selection")->isVisible());
  EXPECT_TRUE(textsIn(harness.find("files-selection")).contains("3 selected"));
  click("files-selection-clear");
  EXPECT_FALSE(harness.find("files-selection")->isVisible());
}

// Typing in the filter hides rows of the sorted list: the order and the selection stay, a new
// sort or a new listing applies under the filter, and clearing it brings every row back in place.
TEST_F(FilesPaneTest, TheFilterKeepsTheSortedOrderAndTheSelection) {
  // The sizes are chosen so that the order by size (b 10, c 20, a 30, d 40) differs from the order
  // by name; a lost sort would show at once.
  const struct {
    const char* name;
    int bytes;
  } files[] = {{"a-log.txt", 30}, {"b.txt", 10}, {"c-log.txt", 20}, {"d.txt", 40}};
  const QDateTime at = MemorySftpBrowser::defaultTime();
  tree->addDir("/data", at);
  for (const auto& f : files) tree->addFile(QString("/data/") + f.name, QByteArray(f.bytes, 'x'), at);
  goTo("/data");
  const auto rows = [&] {
    QStringList names;
    // The entry id is the full path; section -1 is the part after the last slash.
    for (const VoListEntry& e : list()->entries()) names << e.id.section('/', -1);
    return names;
  };
  // The first click on the Size header sorts upwards, and a second click on it, further down,
  // turns the order around.
  click(list()->header()->findChild<QWidget*>("list-header-size"));
  ASSERT_EQ(rows(), QStringList({"b.txt", "c-log.txt", "a-log.txt", "d.txt"}));
  controller().setSelection({"/data/b.txt", "/data/a-log.txt"});

  // Capitals and a trailing space still match "log": the filter ignores both.
  typeInto("files-filter", "LOG ");
  EXPECT_EQ(rows(), QStringList({"c-log.txt", "a-log.txt"}));
  EXPECT_EQ(list()->selected(), QSet<QString>({"/data/b.txt", "/data/a-log.txt"}));
  EXPECT_TRUE(textsIn(harness.find("files-selection")).contains("2 selected")) << "the hidden b.txt counts";

  click(list()->header()->findChild<QWidget*>("list-header-size"));
  EXPECT_EQ(rows(), QStringList({"a-log.txt", "c-log.txt"})) << "descending under the filter";
  // 25 bytes falls between a-log.txt (30) and c-log.txt (20), so the new row must land in the
  // middle and not at an end.
  tree->addFile("/data/e-log.txt", QByteArray(25, 'x'), at);
  click("files-refresh");
  // The listing from before the refresh gives two rows under the filter, so the count of 3 tells
  // the new one apart.
  ASSERT_TRUE(wait([&] { return controller().current().entries && rows().size() == 3; }));
  EXPECT_EQ(rows(), QStringList({"a-log.txt", "e-log.txt", "c-log.txt"}));

  click("files-filter-clear");
  // All five sizes, downwards: 40, 30, 25, 20, 10. The sort chosen under the filter also applies
  // to the rows it hid.
  EXPECT_EQ(rows(), QStringList({"d.txt", "a-log.txt", "e-log.txt", "c-log.txt", "b.txt"}));
}

// The Modified column holds its whole date and time, in this computer's time zone, at either
// density.
TEST_F(FilesPaneTest, TheModifiedColumnShowsTheWholeLocalDateAndTime) {
  // TZ belongs to the whole process, so it is saved here and put back before the first
  // expectation; otherwise later tests would run in this zone.
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Pacific/Kiritimati");  // UTC+14 all year
  // The C library keeps the zone it has read; tzset() makes it read TZ again.
  tzset();
  // 12:38 UTC plus 14 hours is 02:38 the next day, so the day, the month and the year all roll
  // over.
  const QString shown = filesModifiedText(QDateTime(QDate(2026, 12, 31), QTime(12, 38), Qt::UTC));
  qputenv("TZ", zone);
  // qgetenv gives an empty value for an unset variable, and qputenv would leave TZ set but empty,
  // so an empty value is unset again.
  if (zone.isEmpty()) qunsetenv("TZ");
  tzset();
  EXPECT_EQ(shown, "01/01 02:38");

  harness.window->resize(400, 640);
  for (const VoDensity density : {VoDensity::desktop, VoDensity::touch}) {
    // Takes a copy of the window's theme, changes the density alone and installs it, so the other
    // theme values stay as they were.
    Vo vo = Vo::of(harness.window.get());
    vo.type.density = density;
    VoThemeScope::install(harness.window.get(), vo);
    QCoreApplication::processEvents();
    const std::vector<int> columns = list()->visibleColumns();
    ASSERT_EQ(columns.back(), 4) << "Modified is shown at 400 wide";
    // The room for text is the cell's width less the gap between cells. It is compared with the
    // width of each date in the small mono font of the list's current theme, which is read again
    // for each density.
    const int text = list()->cellRect(0, 4).width() - VoDenseListBase::kCellGap;
    const QFontMetricsF metrics(Vo::of(list()).type.mono(Vo::of(list()).type.sizeSm()).font());
    for (const FileItem& entry : *controller().current().entries) {
      EXPECT_GE(text, metrics.horizontalAdvance(filesModifiedText(entry.modified)))
          << entry.name.toStdString() << " at density " << int(density);
    }
    EXPECT_GE(list()->cellRect(0, 0).width(), 100) << "the name keeps room";
  }
}

TEST_F(FilesPaneTest, ARevealClosesTheTrashViewAndSelectsOnlyThatFile) {
  click("files-trash");
  ASSERT_NE(harness.pane->trashView(), nullptr);
  // Selects a file in the old folder first, so the check below shows that the reveal replaces the
  // selection instead of adding to it.
  controller().setSelection({"/home/demo/notes.txt"});
  harness.state.nav().revealInFiles("/srv/app/config.yml");
  ASSERT_TRUE(wait([&] { return controller().current().path == "/srv/app" && controller().current().entries; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(harness.pane->trashView(), nullptr);
  EXPECT_EQ(list()->selected(), QSet<QString>({"/srv/app/config.yml"}));
}

TEST_F(FilesPaneTest, EntryMenuActionsAndTheirToasts) {
  menu("/home/demo/notes.txt", "duplicate");
  // The copy's suffix goes before the extension. This same name serves below as the one the rename
  // runs into.
  ASSERT_TRUE(wait([&] { return toast() == "Copy created: notes (copie).txt"; })) << toast().toStdString();
  // The duplicate changes the folder, so the listing must be back before the next menu is opened
  // on a row.
  ASSERT_TRUE(wait([&] { return controller().current().entries.has_value(); }));
  QCoreApplication::processEvents();
  menu("/home/demo/notes.txt", "copy_path");
  EXPECT_EQ(toast(), "Path copied");

  // Renaming onto a name that exists keeps both.
  menu("/home/demo/notes.txt", "rename");
  ASSERT_NE(route(), nullptr);
  ASSERT_NE(harness.find("entry-name"), nullptr);
  auto* name = qobject_cast<QLineEdit*>(harness.find<VoTextField>("entry-name")->editor());
  // With only "notes" selected, typing replaces the name and leaves ".txt" in place.
  EXPECT_EQ(name->selectedText(), "notes") << "the name before its extension is selected";
  typeInto("entry-name", "notes (copie).txt");
  click("entry-name-ok");
  ASSERT_TRUE(wait([&] { return toast().startsWith("Already exists: "); })) << toast().toStdString();
  EXPECT_TRUE(exists("/home/demo/notes.txt"));
  EXPECT_TRUE(exists("/home/demo/notes (copie).txt"));
}

// Each dialog of an entry, open with something typed, takes another language in place.
TEST_F(FilesPaneTest, AnOpenDialogTakesAnotherLanguageKeepingWhatWasTyped) {
  // One row per dialog: the menu action, the field and what is typed in it, then the title and the
  // confirm button expected in French. The uid 4294967296 is 2^32, one more than 32 bits can hold,
  // so that dialog also has an error on show when the language changes.
  const struct {
    const char* menu;
    const char* field;
    const char* typed;
    const char* title;
    const char* confirm;
    const char* confirmInFrench;
  } cases[] = {
      {"rename", "entry-name", "notes.md", "Renommer", "entry-name-ok", "Terminé"},
      {"move", "move-path", "/srv", "Déplacer 1 éléments", "move-here", "Déplacer ici"},
      {"perm", "perm-octal", "640", "Permissions de « notes.txt »", "perm-apply", "Appliquer"},
      {"owner", "owner-uid", "4294967296", "Propriétaire de « notes.txt »", "owner-apply", "Appliquer"},
  };
  // Static, so it still exists when the fixture's destructor takes the window down, after the
  // locals of this body are gone.
  static const AppLocalizationsFr french;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    // The previous pass left the window in French; each dialog must open in English for the switch
    // to mean anything.
    LocalizationScope::install(harness.window.get(), ShellWindow::english());
    menu("/home/demo/notes.txt", c.menu);
    ASSERT_NE(route(), nullptr);
    typeInto(c.field, c.typed);
    auto* field = harness.find<VoTextField>(c.field);
    ASSERT_NE(field, nullptr);
    if (QString(c.menu) == "owner") click(c.confirm);  // refused: too large for 32 bits
    // Puts the focus in the field before the switch, so that a field rebuilt or robbed of its
    // focus fails the check below.
    field->editor()->setFocus();
    LocalizationScope::install(harness.window.get(), french);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.find<VoText>("files-dialog-title")->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(harness.find<VoButton>(c.confirm)->label(), QString::fromUtf8(c.confirmInFrench));
    EXPECT_EQ(harness.find<VoButton>("files-dialog-cancel")->label(), "Annuler");
    EXPECT_EQ(field->text(), c.typed);
    EXPECT_EQ(QApplication::focusWidget(), field->editor());
    // The error was raised in English, so finding it in French shows that a message already on
    // display is translated too, not only the labels.
    if (QString(c.menu) == "owner") {
      EXPECT_TRUE(textsIn(route()).contains("4294967295 au plus")) << textsIn(route()).join(" | ").toStdString();
    }
    // mkpath succeeds when the folder is already there. The pictures are for people to look at; no
    // check reads them.
    QDir().mkpath("/tmp/quorindal-files-shots");
    harness.window->grab().save(QStringLiteral("/tmp/quorindal-files-shots/dialog-%1-fr.png").arg(c.menu));
    click("files-dialog-cancel");
    // Widgets given to deleteLater() are not freed by processEvents() here, so their delete events
    // are sent by hand. Otherwise the next pass could find the title or a button of the closed
    // dialog, as the names are shared.
    ASSERT_TRUE(wait([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return route() == nullptr && harness.find("files-dialog-title") == nullptr;
    }));
  }
}

TEST_F(FilesPaneTest, TheOpenTrashTakesAnotherLanguageInPlace) {
  click("files-trash");
  TrashView* trash = harness.pane->trashView();
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(harness.find<VoText>("trash-title")->text(), "Trash");
  static const AppLocalizationsFr french;
  LocalizationScope::install(harness.window.get(), french);
  // The same pointer before and after: the view was translated in place, not closed and built
  // again.
  EXPECT_EQ(harness.pane->trashView(), trash);
  EXPECT_EQ(harness.find<VoText>("trash-title")->text(), "Corbeille");
  EXPECT_EQ(harness.find<VoButton>("trash-empty")->label(), "Vider la corbeille");
}

// The pane itself, with rows selected, a filter typed and the list scrolled, takes another
// language in place: what was typed, the focus, the selection and the scroll stay.
TEST_F(FilesPaneTest, ThePaneTakesAnotherLanguageKeepingTheFilterTheSelectionAndTheScroll) {
  // Sixty names, log-00.txt to log-59.txt, padded to two digits. They are more than the window can
  // show, which gives the list something to scroll.
  for (int i = 0; i < 60; ++i) {
    tree->addFile(QStringLiteral("/srv/log-%1.txt").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("x"),
                  MemorySftpBrowser::defaultTime());
  }
  goTo("/srv");
  typeInto("files-filter", "log");
  controller().setSelection({"/srv/log-03.txt", "/srv/log-04.txt"});
  QCoreApplication::processEvents();
  QScrollBar* scroll = list()->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  // Halfway is neither end of the range, so a jump to the top or to the bottom would be noticed.
  scroll->setValue(scroll->maximum() / 2);
  const int scrolled = scroll->value();
  QWidget* filter = harness.find<VoTextField>("files-filter")->editor();
  filter->setFocus();

  // Buttons and column headers are read through their semantic label, which covers those that show
  // an icon and no text.
  const auto tipOf = [&](const char* name) { return harness.find<VoInteractive>(name)->semanticLabel(); };
  const auto columnOf = [&](const char* id) {
    return list()->header()->findChild<VoInteractive*>(QStringLiteral("list-header-") + id)->semanticLabel();
  };
  // Each text is a function and not a stored string, so the same row reads the widget again in
  // English, in French and in English once more.
  const struct {
    const char* what;
    std::function<QString()> said;
    const char* french;
  } texts[] = {
      {"title", [&] { return textsIn(harness.find("files-header")).value(0); }, "Fichiers"},
      {"name column", [&] { return columnOf("name"); }, "Nom"},
      {"modified column", [&] { return columnOf("mod"); }, "Modifié"},
      {"filter hint", [&] { return harness.find<VoTextField>("files-filter")->hintView()->text(); }, "Filtrer"},
      {"path hint", [&] { return harness.find<VoTextField>("files-path-field")->hintView()->text(); },
       "/chemin/sur/le/serveur"},
      {"selection count", [&] { return harness.find<VoText>("files-selected-count")->text(); }, "2 sélectionnés"},
      {"upload", [&] { return tipOf("files-upload"); }, "Envoyer"},
      {"parent folder", [&] { return tipOf("files-up"); }, "Dossier parent"},
      {"clear selection", [&] { return tipOf("files-selection-clear"); }, "Désélectionner"},
      {"filter clear", [&] { return tipOf("files-filter-clear"); }, "Annuler"},
  };
  // The English texts are taken from the pane itself, to compare with after the switch back.
  QStringList english;
  for (const auto& text : texts) english.append(text.said());

  static const AppLocalizationsFr french;
  LocalizationScope::install(harness.window.get(), french);
  QCoreApplication::processEvents();
  for (const auto& text : texts) EXPECT_EQ(text.said(), QString::fromUtf8(text.french)) << text.what;
  EXPECT_EQ(harness.find<VoTextField>("files-filter")->text(), "log");
  EXPECT_EQ(QApplication::focusWidget(), filter);
  EXPECT_EQ(list()->selected(), QSet<QString>({"/srv/log-03.txt", "/srv/log-04.txt"}));
  EXPECT_EQ(scroll->value(), scrolled);
  QDir().mkpath("/tmp/quorindal-files-shots");
  harness.window->grab().save(QStringLiteral("/tmp/quorindal-files-shots/pane-fr.png"));

  // Going back catches a text that is set once and then no longer follows the language.
  LocalizationScope::install(harness.window.get(), ShellWindow::english());
  for (qsizetype i = 0; i < english.size(); ++i) EXPECT_EQ(texts[i].said(), english[i]) << texts[i].what << " and back";
}

TEST_F(FilesPaneTest, PermissionsFollowTheOctalFieldAndKeepSpecialBits) {
  menu("/home/demo/notes.txt", "perm");
  ASSERT_NE(route(), nullptr);
  auto* symbolic = harness.find<VoText>("perm-symbolic");
  EXPECT_EQ(symbolic->text(), "-rw-r--r--");
  EXPECT_EQ(harness.find("perm-recursive"), nullptr) << "a file has no recursive choice";
  // Two digits are an unfinished mode, so the symbolic text keeps the last complete one.
  typeInto("perm-octal", "75");
  EXPECT_EQ(symbolic->text(), "-rw-r--r--") << "two digits change nothing";
  typeInto("perm-octal", "4755x");
  EXPECT_EQ(harness.find<VoTextField>("perm-octal")->text(), "4755") << "letters are dropped";
  // In 4755 the leading 4 is the set-user-id bit. The owner's 7 includes execute, so the two
  // together show as "s" in the owner's third place.
  EXPECT_EQ(symbolic->text(), "-rwsr-xr-x");
  EXPECT_TRUE(harness.find<VoCheckbox>("perm-u-x")->value());
  // Group write is octal 020, so 4755 becomes 4775. A checkbox must change its own bit alone;
  // rebuilding the mode from the nine boxes would lose the 4 in front.
  click("perm-g-w");
  EXPECT_EQ(harness.find<VoTextField>("perm-octal")->text(), "4775");
  EXPECT_EQ(symbolic->text(), "-rwsrwxr-x") << "the set-user-id bit is kept";
  click("perm-apply");
  ASSERT_TRUE(wait([&] { return toast() == "Permissions applied: 4775"; })) << toast().toStdString();
  // The leading zero makes this an octal literal. The comparison covers the whole mode, the
  // special bit included.
  EXPECT_EQ(runTask(tree->stat("/home/demo/notes.txt", false))->mode, 04775);
}

TEST_F(FilesPaneTest, TheOwnerDialogRefusesIdsBeyondThirtyTwoBits) {
  menu("/home/demo/notes.txt", "owner");
  ASSERT_NE(route(), nullptr);
  EXPECT_EQ(harness.find<VoTextField>("owner-uid")->text(), "1000");
  // 4294967296 is 2^32, the first value that no longer fits in an unsigned 32-bit id. It can be
  // typed, and the refusal comes when it is applied.
  typeInto("owner-uid", "4294967296");
  click("owner-apply");
  EXPECT_NE(route(), nullptr) << "the dialog stays open";
  EXPECT_TRUE(textsIn(harness.find("owner-uid")).contains("At most 4294967295"));
  typeInto("owner-uid", "1000");
  EXPECT_FALSE(textsIn(harness.find("owner-uid")).contains("At most 4294967295")) << "typing clears the error";
  click("owner-apply");
  // Only the uid was typed; the second 1000 is the group, left as the dialog had it.
  ASSERT_TRUE(wait([&] { return toast() == "Owner applied: 1000:1000"; })) << toast().toStdString();
}

TEST_F(FilesPaneTest, TheMoveDialogRefusesAFolderIntoItself) {
  goTo("/srv");
  menu("/srv/app", "move");
  ASSERT_NE(route(), nullptr);
  // The folders in the dialog come from a listing that arrives later, so each one is waited for
  // before it is clicked.
  ASSERT_TRUE(wait([&] { return harness.find("move-dir-app") != nullptr; }));
  EXPECT_FALSE(harness.find("move-into-itself")->isVisible());
  // A click on a folder enters it and makes it the destination. Here that is the folder being
  // moved, so the warning appears and the button is disabled.
  click("move-dir-app");
  ASSERT_TRUE(wait([&] { return harness.find<VoTextField>("move-path")->text() == "/srv/app"; }));
  EXPECT_TRUE(harness.find("move-into-itself")->isVisible());
  EXPECT_FALSE(harness.find<VoButton>("move-here")->isActionEnabled());
  EXPECT_TRUE(textsIn(route()).contains("A folder cannot be moved into itself"));
  // Back to /srv, where web is listed beside app, to show that a valid destination lifts the
  // refusal.
  click("move-up");
  ASSERT_TRUE(wait([&] { return harness.find("move-dir-web") != nullptr; }));
  click("move-dir-web");
  ASSERT_TRUE(wait([&] { return harness.find<VoTextField>("move-path")->text() == "/srv/web"; }));
  EXPECT_TRUE(harness.find<VoButton>("move-here")->isActionEnabled());
  click("move-here");
  ASSERT_TRUE(wait([&] { return toast() == "“app” moved to /srv/web"; })) << toast().toStdString();
  // Looks for a file inside the moved folder, so the content must have come along and not just the
  // name.
  EXPECT_TRUE(exists("/srv/web/app/config.yml"));
}

// A name of the server's choosing shows what it holds: an override that would turn
// "gpj.exe" around, and a terminal's escape, appear as escapes, inside an isolate of its own.
TEST_F(FilesPaneTest, NamesShowTheirControlCharactersAsEscapes) {
  // U+202E makes the text after it run from right to left, so "gpj.exe" would read as "exe.jpg"
  // and the program would look like a picture.
  const QString reversed = QString::fromUtf8("photo\u202Egpj.exe");
  tree->addFile("/srv/" + reversed, "x", MemorySftpBrowser::defaultTime());
  tree->addFile("/srv/bell\x07", "x", MemorySftpBrowser::defaultTime());
  goTo("/srv");
  // U+2068 opens an isolate and U+2069 closes it, which keeps a name from reordering the text
  // around it. The doubled backslash stands for one real backslash, so the override is expected as
  // six plain characters.
  EXPECT_EQ(list()->shownText("/srv/" + reversed, 0), QString::fromUtf8("\u2068photo\\u202egpj.exe\u2069"));
  EXPECT_EQ(list()->shownText("/srv/bell\x07", 0), QString::fromUtf8("\u2068bell\\x07\u2069"));
  // An ordinary name gets the isolate too, with nothing escaped.
  EXPECT_EQ(list()->shownText("/srv/readme.md", 0), QString::fromUtf8("\u2068readme.md\u2069"));
}

// Opens /srv and sends drag events straight to the widgets, since no real pointer takes part.
class FilesDragTest : public FilesPaneTest {
 protected:
  // A fatal assertion in SetUp() keeps the test body from running, so the tests can use area
  // without checking it again.
  void SetUp() override {
    goTo("/srv");
    area = harness.find<FilesDropArea>("files-drop-area");
    ASSERT_NE(area, nullptr);
  }
  // The row's centre is in the coordinates of the list's viewport, but the events go to the drop
  // area, so the point is mapped from one to the other.
  QPoint inArea(const QString& row) { return list()->viewport()->mapTo(area, rowCenter(row)); }
  // Posts a drag of `mime` to `target` at `at`: entered, moved, then dropped or left.
  bool drag(QWidget* target, QPoint at, QMimeData* mime, bool drop) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    // The answer is that of the move event, read before the drop. The drop below is sent whatever
    // it says, so a refused drag also tests that the drop handler moves nothing.
    const bool accepted = move.isAccepted();
    if (drop) {
      QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, {});
      QApplication::sendEvent(target, &dropped);
    } else {
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
    }
    QCoreApplication::processEvents();
    return accepted;
  }
  // The caller owns the returned data. The files are really written, 16 bytes each, because the
  // upload reads them after the drop; they stay until the fixture's temporary folder goes.
  QMimeData* desktopFiles(const QStringList& names) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& name : names) {
      QFile file(desktop.filePath(name));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("from the desktop");
      urls.append(QUrl::fromLocalFile(desktop.filePath(name)));
    }
    mime->setUrls(urls);
    return mime;
  }

  FilesDropArea* area = nullptr;
  QTemporaryDir desktop;
};

TEST_F(FilesDragTest, EntriesMoveOntoFoldersAndCrumbsButNeverIntoThemselves) {
  // dragOrigin() marks the paths as dragged from this very list; without it the drop would be
  // refused for that reason and not for the one tested here.
  std::unique_ptr<QMimeData> own(filePathsMime({"/srv/app"}, list()->dragOrigin()));
  EXPECT_FALSE(drag(area, inArea("/srv/app"), own.get(), true)) << "onto its own row";
  EXPECT_TRUE(exists("/srv/app"));
  // /srv/web is both the target and one of the dragged entries. That refuses the whole drag,
  // although /srv/app alone could go there.
  std::unique_ptr<QMimeData> two(filePathsMime({"/srv/app", "/srv/web"}, list()->dragOrigin()));
  EXPECT_FALSE(drag(area, inArea("/srv/web"), two.get(), false));
  // The drag ended with a leave event, so no row may stay highlighted.
  EXPECT_EQ(list()->highlighted(), std::nullopt);

  std::unique_ptr<QMimeData> app(filePathsMime({"/srv/app"}, list()->dragOrigin()));
  auto* root = harness.find("crumb-/");
  // A crumb is a target of its own, so the events go to it and not to the drop area. The toast and
  // the tree tell the outcome.
  drag(root, root->rect().center(), app.get(), true);
  ASSERT_TRUE(wait([&] { return toast() == "“app” moved to /"; })) << toast().toStdString();
  EXPECT_TRUE(exists("/app/config.yml"));
  EXPECT_FALSE(exists("/srv/app"));
}

// Entries of our format that this pane's list did not drag (another program offering the
// format, another session's pane) move nothing, neither onto a folder row nor onto a crumb.
TEST_F(FilesDragTest, EntriesThisPaneDidNotDragAreRefused) {
  // A second list in the same program has an origin of its own, so the check must tell lists apart
  // and not just programs.
  FilesList otherPane;
  const std::pair<const char*, QByteArray> origins[] = {
      {"no origin", QByteArray()}, {"a forged origin", "0123456789abcdef/1"}, {"another pane", otherPane.dragOrigin()}};
  auto* root = harness.find("crumb-/");
  ASSERT_NE(root, nullptr);
  for (const auto& [name, origin] : origins) {
    SCOPED_TRACE(name);
    std::unique_ptr<QMimeData> onRow(filePathsMime({"/srv/app"}, origin));
    EXPECT_FALSE(drag(area, inArea("/srv/web"), onRow.get(), true));
    std::unique_ptr<QMimeData> onCrumb(filePathsMime({"/srv/app"}, origin));
    drag(root, root->rect().center(), onCrumb.get(), true);
  }
  // A move that does not start gives no signal to wait for, so a fixed pause stands in before the
  // tree is checked.
  QTest::qWait(300);  // a move would have ended by now
  EXPECT_TRUE(exists("/srv/app"));
  EXPECT_FALSE(exists("/srv/web/app"));
  EXPECT_FALSE(exists("/app"));
}

// The row under a drag is found in a long, scrolled list too.
TEST_F(FilesDragTest, AFolderAtTheEndOfAScrolledListTakesTheDrop) {
  const QDateTime at = MemorySftpBrowser::defaultTime();
  for (int i = 0; i < 60; ++i) tree->addFile(QString("/srv/log-%1.txt").arg(i, 2, 10, QChar('0')), "x", at);
  tree->addDir("/srv/zz-last", at);
  // SetUp() has already listed /srv; going there again brings in the entries added since.
  goTo("/srv");
  // With the list at its end, the row under the pointer is found only if the scroll offset is
  // taken into account.
  list()->verticalScrollBar()->setValue(list()->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  std::unique_ptr<QMimeData> readme(filePathsMime({"/srv/readme.md"}, list()->dragOrigin()));
  // The first drag leaves without dropping and checks acceptance alone; the second one drops.
  EXPECT_TRUE(drag(area, inArea("/srv/zz-last"), readme.get(), false));
  std::unique_ptr<QMimeData> again(filePathsMime({"/srv/readme.md"}, list()->dragOrigin()));
  drag(area, inArea("/srv/zz-last"), again.get(), true);
  ASSERT_TRUE(wait([&] { return exists("/srv/zz-last/readme.md"); })) << toast().toStdString();
}

TEST_F(FilesDragTest, DesktopFilesUploadAfterTheClashCheck) {
  // Over no folder row: the hint names the folder shown.
  std::unique_ptr<QMimeData> files(desktopFiles({"readme.md", "new.txt"}));
  // A third of the height below the centre, past the three rows of /srv.
  const QPoint below = area->rect().center() + QPoint(0, area->height() / 3);
  QDragEnterEvent enter(below, Qt::CopyAction, files.get(), Qt::LeftButton, {});
  QApplication::sendEvent(area, &enter);
  EXPECT_EQ(area->hintOpacity(), 1.0);
  EXPECT_TRUE(textsIn(area->hint()).contains("Drop to upload into /srv"));
  QDropEvent dropped(below, Qt::CopyAction, files.get(), Qt::LeftButton, {});
  QApplication::sendEvent(area, &dropped);
  ASSERT_TRUE(wait([&] { return route() != nullptr; }));
  EXPECT_EQ(area->hintOpacity(), 0.0);
  // Two files of 16 bytes each make 32 B. The sum counts readme.md too, although it will be
  // skipped unless overwrite is chosen.
  EXPECT_EQ(harness.find<VoText>("drop-confirm")->text(), "Send 2 file(s) (32 B)");
  EXPECT_NE(harness.find("drop-file-readme.md")->findChild<QWidget*>("drop-exists"), nullptr);
  EXPECT_EQ(harness.find("drop-file-new.txt")->findChild<QWidget*>("drop-exists"), nullptr);
  EXPECT_TRUE(textsIn(route()).contains("1 file(s) already carry this name; without overwrite they are skipped."));
  click("drop-send");
  ASSERT_TRUE(wait([&] { return toast() == "1 file(s) already there, skipped."; })) << toast().toStdString();
  // The clash is settled before anything is sent: the skipped file does not even appear as a
  // transfer.
  EXPECT_EQ(service->transfers().value().size(), 1) << "one upload";
  EXPECT_EQ(contentOf(*tree, "/srv/new.txt"), "from the desktop");
  EXPECT_EQ(contentOf(*tree, "/srv/readme.md"), "# srv");

  // Over a folder row: that folder, highlighted, and no hint.
  ASSERT_TRUE(wait([&] { return controller().current().entries.has_value(); }));
  // The rows of the new listing must be in place before inArea() asks where /srv/web is.
  QCoreApplication::processEvents();
  std::unique_ptr<QMimeData> one(desktopFiles({"one.txt"}));
  QDragEnterEvent over(inArea("/srv/web"), Qt::CopyAction, one.get(), Qt::LeftButton, {});
  QApplication::sendEvent(area, &over);
  EXPECT_EQ(list()->highlighted(), "/srv/web");
  EXPECT_EQ(area->hintOpacity(), 0.0);
  QDropEvent onWeb(inArea("/srv/web"), Qt::CopyAction, one.get(), Qt::LeftButton, {});
  QApplication::sendEvent(area, &onWeb);
  ASSERT_TRUE(wait([&] { return route() != nullptr; }));
  // The destination is the folder under the pointer, not the one the pane shows.
  EXPECT_EQ(harness.find<VoText>("drop-destination")->text(), "/srv/web");
  EXPECT_TRUE(textsIn(route()).contains("No name clashes in this folder."));
  click("drop-send");
  ASSERT_TRUE(wait([&] { return toast() == "1 files uploaded into /srv/web"; })) << toast().toStdString();
  EXPECT_TRUE(exists("/srv/web/one.txt"));
}

TEST(DropConfirm, SendIsRefusedOnlyWhenEverythingClashesWithoutOverwrite) {
  PaneHarness harness(serviceOver(memoryTree()), {600, 500});
  // Two levels: the outer optional is empty until the dialog has answered, and the inner one is
  // the answer, empty when the dialog was dismissed.
  std::optional<std::optional<DropChoice>> answer;
  // The lambda captures nothing and takes its pointers as parameters. A coroutine keeps its
  // parameters in its own frame, but captures live in the lambda object, which is a temporary here
  // and is gone before the dialog answers.
  auto asking = [](QWidget* over, std::optional<std::optional<DropChoice>>* out) -> QCoro::Task<void> {
    QCoro::Task<std::optional<DropChoice>> task =
        showDropConfirmDialog(over, "/srv", {"a.txt", "B.txt"}, {{"a.txt", 1000}, {"b.txt", 2048}});
    *out = co_await std::move(task);
  }(harness.window.get(), &answer);
  QCoreApplication::processEvents();
  // 1000 and 2048 bytes make 3048; humanSize() writes it, so the test does not depend on the
  // rounding.
  EXPECT_EQ(harness.find<VoText>("drop-confirm")->text(),
            "Send 2 file(s) (" + humanSize(ShellWindow::english(), 3048) + ")");
  EXPECT_EQ(harness.find("drop-file-b.txt")->findChild<QWidget*>("drop-exists"), nullptr) << "case counts";
  // a.txt clashes but b.txt does not, as only "B.txt" exists, so there is still something to send.
  EXPECT_TRUE(harness.find<VoButton>("drop-send")->isActionEnabled());
  harness.window->route()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::nullopt);

  // Without the reset, the wait below would end at once on the first dialog's answer.
  answer.reset();
  auto all = [](QWidget* over, std::optional<std::optional<DropChoice>>* out) -> QCoro::Task<void> {
    QCoro::Task<std::optional<DropChoice>> task = showDropConfirmDialog(over, "/srv", {"a.txt"}, {{"a.txt", 1}});
    *out = co_await std::move(task);
  }(harness.window.get(), &answer);
  QCoreApplication::processEvents();
  // The only file clashes, so without overwrite nothing would be sent and the button is off. The
  // search starts from the current route, so it cannot pick up a widget of the first dialog.
  EXPECT_FALSE(harness.window->route()->findChild<VoButton*>("drop-send")->isActionEnabled());
  QTest::mouseClick(harness.window->route()->findChild<QWidget*>("drop-overwrite"), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_TRUE(harness.window->route()->findChild<VoButton*>("drop-send")->isActionEnabled());
  QTest::mouseClick(harness.window->route()->findChild<QWidget*>("drop-send"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  // The value true is the overwrite box ticked above, carried out in the answer.
  EXPECT_EQ(*answer, DropChoice{true});
}

}  // namespace
}  // namespace quorindal::test
