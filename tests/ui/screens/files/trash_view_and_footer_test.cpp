// The trash view and the transfers footer of the pane, driven as a person would.
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/files/transfers_footer.h"
#include "ui/screens/files/trash_view.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Works the trash view and the transfers footer over a memory tree by clicking their buttons, then
// checks the texts, the toasts and the files left in the tree. The trash fixture deletes five
// entries from /srv, mounts the pane and opens the view, so its tests start from five loaded
// items. Actions end later than the click: a test answers the confirmation if one opens, then
// waits for the toast and the reloaded list before it looks up the next row. The footer test
// starts its uploads without waiting for them and moves a clock by hand, so that one is still
// running when it is cancelled.
class TrashViewTest : public ::testing::Test {
 protected:
  TrashViewTest() {
    const QDateTime at = MemorySftpBrowser::defaultTime();
    // Two bytes in each file, which the total in the question for emptying counts on. The file
    // d.txt is not deleted below and stays behind in /srv.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "x"}) tree->addFile(QString("/srv/") + name, "12", at);
    tree->addDir("/srv/dir", at);
    tree->addFile("/srv/dir/inner", QStringLiteral("0123456789"), at);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "x", "dir"}) {
      runTask(service->trash(QString("/srv/") + name));
      // Each deletion gets a time of its own, which gives the newest-first order one right answer.
      clock.advance(1s);
    }
    harness.mount();
    // The ASSERT macros return from the function they stand in, which a constructor does not
    // allow, so the set-up uses EXPECT.
    EXPECT_TRUE(harness.listed());
    click("files-trash");
    view = harness.pane->trashView();
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(waitUntil([&] { return view->items().has_value(); }));
  }
  // What the last click started (a reload, the trash count) ends before the tree goes.
  ~TrashViewTest() override {
    // The window goes first, so no widget can ask for more while the open answers run out.
    harness.window.reset();
    EXPECT_TRUE(waitUntil([&] { return tree->pendingAnswers() == 0; }));
  }
  // A failed assertion leaves only this helper; the calling test goes on.
  void click(const QString& name) {
    QWidget* widget = harness.find(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // Needs loaded items, since the list is read without a check. An unknown name gives an empty id,
  // and the row or button built from it is then not found.
  QString idOf(const QString& name) {
    for (const TrashItem& item : *view->items()) {
      if (item.name == name) return item.id;
    }
    return {};
  }
  // Answers the open confirmation.
  QString confirm(bool yes) {
    VoModalRoute* route = harness.window->route();
    if (!route) return "no question";
    // The texts are read before the click that closes the question. With no question open the
    // fixed answer above comes back, so a comparison fails with a readable text instead of a
    // crash.
    const QStringList texts = textsIn(route);
    QTest::mouseClick(route->findChild<QWidget*>(yes ? "confirm-ok" : "confirm-cancel"), Qt::LeftButton);
    QCoreApplication::processEvents();
    return texts.join(" | ");
  }
  // Asks the tree and not the view, so it tells what really became of the file.
  bool exists(const QString& path) { return runTask(tree->stat(path, false)).has_value(); }
  QString toast() { return harness.window->toast(); }

  // Declared before the service, which keeps working with its address; the harness comes after
  // both and is destroyed before them.
  ManualClock clock{QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC)};
  std::shared_ptr<MemorySftpBrowser> tree = memoryTree();
  std::shared_ptr<EngineSftpBrowser> service = serviceOver(tree, nullptr, &clock);
  PaneHarness harness{service, {560, 640}};
  // Taken once in the set-up and not refreshed: after a click on trash-back the pane has no trash
  // view, and this pointer is not to be used any more.
  TrashView* view = nullptr;
};

TEST_F(TrashViewTest, RestoresDeletesAndEmptiesWithTheirTexts) {
  auto* badge = harness.find("files-trash-count");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->property("count").toInt(), 5);
  EXPECT_TRUE(textsIn(view).contains("5 in the trash"));
  // Newest first, each with the folder it came from; a folder shows no size.
  QStringList names;
  for (const TrashItem& item : *view->items()) names.append(item.name);
  EXPECT_EQ(names, QStringList({"dir", "x", "c.txt", "b.txt", "a.txt"}));
  const QStringList dirRow = textsIn(harness.find("trash-row-" + idOf("dir")));
  EXPECT_TRUE(dirRow.contains("/srv/dir"));
  // The folder holds one file of 10 bytes, so this is the text its row would carry if it showed a
  // size.
  EXPECT_FALSE(dirRow.contains(humanSize(ShellWindow::english(), 10)));
  EXPECT_TRUE(harness.find("trash-row-" + idOf("dir"))->findChild<QWidget*>("trash-date")->isVisible());

  click("trash-restore-" + idOf("b.txt"));
  ASSERT_TRUE(waitUntil([&] { return toast() == "Restored to /srv/b.txt"; })) << toast().toStdString();
  EXPECT_TRUE(exists("/srv/b.txt"));
  // The items can be unset during a reload, so they are checked before their number is read.
  ASSERT_TRUE(waitUntil([&] { return view->items() && view->items()->size() == 4; }));

  click("trash-forever-" + idOf("x"));
  EXPECT_EQ(confirm(false), "Permanently delete “x”? This cannot be undone.");
  ASSERT_EQ(view->items()->size(), 4) << "cancelled: untouched";
  click("trash-forever-" + idOf("x"));
  confirm(true);
  ASSERT_TRUE(waitUntil([&] { return toast() == "“x” deleted permanently"; })) << toast().toStdString();
  ASSERT_TRUE(waitUntil([&] { return view->items() && view->items()->size() == 3; }));
  EXPECT_TRUE(textsIn(view).contains("3 in the trash"));

  // With b.txt restored and x deleted, the view holds dir, c.txt and a.txt. The two files make up
  // the 4 bytes added below; the folder's share is taken from its item, whatever size was
  // recorded.
  qint64 recorded = 0;
  for (const TrashItem& item : *view->items()) recorded += item.kind == TrashKind::directory ? item.size : 0;
  click("trash-empty");
  // The folder's recorded size counts in the total.
  EXPECT_EQ(confirm(true), "Empty trash | Permanently delete 3 items (" +
                               humanSize(ShellWindow::english(), 4 + recorded) + ")? This cannot be undone.");
  ASSERT_TRUE(waitUntil([&] { return toast() == "Trash emptied (3 items)"; })) << toast().toStdString();
  ASSERT_TRUE(waitUntil([&] { return view->items() && view->items()->isEmpty(); }));
  EXPECT_TRUE(textsIn(view).contains("The trash is empty"));
  EXPECT_FALSE(harness.find<VoButton>("trash-empty")->isActionEnabled());
  // The badge is still found at zero, only hidden, and it may change later than the list, so it
  // gets a wait of its own.
  ASSERT_TRUE(waitUntil([&] { return !harness.find("files-trash-count")->isVisible(); }));

  // Narrow, the date column goes; back returns to the listing.
  click("trash-back");
  EXPECT_EQ(harness.pane->trashView(), nullptr);
}

TEST_F(TrashViewTest, AnItemWithoutOriginRestoresHomeAndNarrowHidesTheDate) {
  harness.window->resize(400, 640);
  QCoreApplication::processEvents();
  // The set-up's window is 560 wide and shows the date, as the other test checks; at 400 the same
  // label is hidden.
  EXPECT_FALSE(harness.find("trash-row-" + idOf("a.txt"))->findChild<QWidget*>("trash-date")->isVisible());
  // An entry put into the trash folder by hand has no recorded origin.
  runTask(static_cast<SftpBrowser&>(*tree).upload("/home/demo/.quorindal/trash/stray.txt", "s"));
  // The file went into the tree behind the view's back, so the list is loaded again by hand before
  // its id can be looked up.
  runTask(view->load());
  const QString id = idOf("stray.txt");
  ASSERT_FALSE(id.isEmpty());
  EXPECT_TRUE(textsIn(harness.find("trash-row-" + id)).contains("Unknown origin: restored to the home directory"));
  click("trash-restore-" + id);
  ASSERT_TRUE(waitUntil([&] { return toast() == "Unknown origin: restored to the home directory"; }))
      << toast().toStdString();
  EXPECT_TRUE(exists("/home/demo/stray.txt"));
}

// Six transfers: the four newest, a failure in the danger colour, a cancelled one.
TEST(TransfersFooterTest, ShowsTheFourNewestWithErrorsAndCancel) {
  ManualClock clock;
  // This tree runs on the test's clock, unlike the one from memoryTree(), so the test decides when
  // time passes for the uploads.
  auto tree = std::make_shared<MemorySftpBrowser>("/home/demo", clock);
  auto service = serviceOver(tree);
  PaneHarness harness(service, {480, 300});
  auto* footer = harness.window->put(new TransfersFooter(service));
  EXPECT_EQ(footer->height(), 0) << "no transfer, no room taken";
  // The tasks are kept and not awaited yet, so the six uploads are under way together; they are
  // finished further down, before the final texts are read.
  std::vector<QCoro::Task<void>> running;
  for (int i = 1; i <= 4; ++i) running.push_back(service->uploadBytes("/home/demo", QString("f%1.txt").arg(i), "1234"));
  running.push_back(service->uploadBytes("/nowhere", "failed.txt", "1234"));
  running.push_back(service->uploadBytes("/home/demo", "cut.txt", QByteArray(8192, 'x')));
  QCoreApplication::processEvents();
  ASSERT_GT(footer->height(), 0);
  // Hidden labels are left out, so the list holds the names a person sees, in the order of the
  // rows.
  auto rows = [&] {
    QStringList names;
    for (VoText* name : footer->findChildren<VoText*>("transfer-name")) {
      if (name->isVisibleTo(footer)) names.append(name->text());
    }
    return names;
  };
  // The last started comes first, so of the six uploads f2.txt and f1.txt fall off the end.
  EXPECT_EQ(rows(), QStringList({"cut.txt", "failed.txt", "f4.txt", "f3.txt"}));
  // The row is kept and read again after the cancel and after the change of language, so the test
  // relies on the footer updating its rows in place.
  QWidget* cutRow = footer->findChildren<VoText*>("transfer-name")[0]->parentWidget();
  auto* cancel = cutRow->findChild<VoIconButton*>("transfer-cancel");
  ASSERT_TRUE(cancel->isVisible()) << "running: it can be cancelled";
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Moves the clock 4 seconds in steps of 40 ms and serves events after each, so work woken by one
  // step can set its next wait before the clock moves on.
  for (int i = 0; i < 100; ++i) {
    clock.advance(40ms);
    QCoreApplication::processEvents();
  }
  for (auto& task : running) runTask(std::move(task));
  QCoreApplication::processEvents();
  EXPECT_EQ(textsIn(cutRow).last(), "cancelled");
  EXPECT_FALSE(cancel->isVisible());
  QWidget* failedRow = footer->findChildren<VoText*>("transfer-name")[1]->parentWidget();
  // The service lists transfers in the order they were started, so index 4 is the fifth,
  // failed.txt, which the footer shows second from the top. Should the error be missing, the word
  // none makes the comparison fail.
  EXPECT_EQ(textsIn(failedRow).last(), service->transfers().value()[4].error.value_or("none"));
  EXPECT_EQ(failedRow->findChild<VoText*>("transfer-sizes")->style().color, Vo::of(footer).colors.danger);
  // Looks at the right end of the bar: the danger colour has to reach it although the upload did
  // not complete.
  const QImage bar = failedRow->findChild<QWidget*>("transfer-bar")->grab().toImage();
  const QColor danger = Vo::of(footer).colors.danger;
  EXPECT_EQ(bar.pixelColor(bar.width() - 1, 0).rgb(), danger.rgb()) << "failed: the bar in the danger colour";
  QWidget* doneRow = footer->findChildren<VoText*>("transfer-name")[2]->parentWidget();
  EXPECT_EQ(textsIn(doneRow).last(), "4 B / 4 B");
  EXPECT_FALSE(doneRow->findChild<VoIconButton*>("transfer-cancel")->isVisible());

  // The rows speak the language chosen since: the cancelled mark and the units too.
  static const AppLocalizationsFr french;
  // The language is static and so outlives the harness and its window.
  LocalizationScope::install(harness.window.get(), french);
  QCoreApplication::processEvents();
  EXPECT_EQ(textsIn(cutRow).last(), QString::fromUtf8("annulé"));
  EXPECT_EQ(textsIn(doneRow).last(), "4 o / 4 o");
}

}  // namespace
}  // namespace quorindal::test
