// The data screen over the real engine and a real PostgreSQL: the rail's Data entry and
// openData() without an id show the connections pane; choosing a connection connects it and
// its tree lists databases and tables with "≈ n"; a table opens in the workspace's Data tab;
// the narrow layout shows the pane or the workspace.
#include "ui/screens/data/data_screen.h"

#include "db/db_manager.h"
#include "support/engine_fixture.h"
#include "support/test_db_server.h"
#include "ui/app/db_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_row.h"
#include "ui/screens/data/connection_workspace.h"
#include "ui/screens/data/data_controller.h"
#include "ui/screens/data/schema_tree.h"
#include "ui/screens/data/table_view.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "vault/db_connection_item.h"
#include "vault/vault_repository.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Opens the data screen on a live PostgreSQL and checks which of its parts are visible for a given
// selection, session state and window width. The server and its two tables are shared by the
// suite, while tests add the connection records they need before they open the screen. They steer
// it either by activating rows and buttons or by calling its DataController directly, then wait
// for the DbManager's session or for a widget to follow. Since shown() returns visible widgets
// only, a null from it is itself the check that a pane or view is hidden.
class DataScreenTest : public EngineWindowTest<ShellWindow> {
 protected:
  static void SetUpTestSuite() {
    server = new TestDbServer(TestDbServer::Kind::postgres, {});
    // The 1200 rows are more than the 100 the grid loads at first. ANALYZE records the row
    // estimate that the tree shows as "≈ 1200"; empty_one is created after it and shows no figure.
    server->sql(
        "CREATE TABLE orders (id int PRIMARY KEY, item text); "
        "INSERT INTO orders SELECT g, 'item ' || g FROM generate_series(1, 1200) g; "
        "ANALYZE orders; CREATE TABLE empty_one (x int)");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // The window's widgets use the manager and its sessions, so they go first.
  ~DataScreenTest() override {
    window.reset();
    state().read(dbManagerProvider)->dispose();
  }

  // An empty password stands for the server's own, so a plain call gives a connection that works;
  // a test passes a wrong one to get a refused login.
  QString addConnection(const QString& label, const QString& password = {}) {
    VaultRepository& vault = *state().read(vaultProvider);
    const QString id = vault.newId();
    runTask(vault.upsert(std::make_shared<const DbConnectionItem>(
        id, Timestamp::now(),
        DbConnectionItem::Fields{.label = label,
                                 .engine = DbEngine::postgres,
                                 .host = server->host(),
                                 .port = server->port(),
                                 .username = server->adminUser(),
                                 .password = password.isEmpty() ? server->adminPassword() : password,
                                 .database = QString("postgres"),
                                 .viaHostId = std::nullopt,
                                 .tls = false,
                                 .tags = {}})));
    return id;
  }

  // Looks for the screen after a single round of events and returns null if it is not there. The
  // window's size at this moment decides which layout the screen starts in.
  DataScreen* openScreen() {
    window->put(new AdaptiveShell);
    nav().openData();
    QCoreApplication::processEvents();
    return window->findChild<DataScreen*>("data-screen");
  }

  // Skips hidden matches and returns the last visible one, or null. A null name, passed as {},
  // matches widgets of any name, which is how the tests find the SchemaTree by its type alone.
  template <class W = QWidget>
  W* shown(const QString& name) {
    W* found = nullptr;
    for (W* w : window->findChildren<W*>(name)) {
      if (w->isVisible()) found = w;
    }
    return found;
  }

  // The session may not exist yet when polling starts, so a missing one counts as not ready. Gives
  // false after 30 seconds.
  bool ready(const QString& id) {
    return waitUntil(
        [&] {
          const DbSession* s = state().read(dbManagerProvider)->sessionOf(id);
          return s && s->state() == DbSessionState::ready;
        },
        30s);
  }

  static TestDbServer* server;
};
TestDbServer* DataScreenTest::server = nullptr;

TEST_F(DataScreenTest, ConnectionsAreSortedByLowerCasedLabelAndAChevronOnlyExpands) {
  // Stored in another order than the expected one, so A, b, c cannot come from the order of
  // insertion.
  for (const char* label : {"b", "A", "c"}) addConnection(label);
  // A controller without a screen: the sorted list is there right after construction, with nothing
  // selected.
  DataController controller(*state().read(vaultProvider), *state().read(dbManagerProvider), std::nullopt);
  QStringList labels;
  for (const DataConnectionRow& row : controller.current().connections) labels << row.record->label();
  EXPECT_EQ(labels, QStringList({"A", "b", "c"}));

  DataScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  const QString id = screen->controller().current().connections.at(0).id();
  auto* toggle = shown<VoInteractive>("data-conn-toggle-" + id);
  ASSERT_NE(toggle, nullptr);
  toggle->activate();
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->controller().current().expanded.contains(id));
  EXPECT_EQ(state().read(dbManagerProvider)->sessionOf(id), nullptr);  // nothing connects
  // Expanding alone creates no session, and without one there is no tree to show.
  EXPECT_EQ(shown<SchemaTree>({}), nullptr);
  // This text belongs to a vault that has connections with none chosen; an empty vault shows "No
  // connection yet" instead.
  EXPECT_EQ(shown<VoEmptyState>("data-empty")->findChild<VoText*>()->text(), "Pick a connection");
}

TEST_F(DataScreenTest, TheRailsDataEntryShowsThePaneAndAnEmptyVaultSaysSo) {
  window->put(new AdaptiveShell);
  auto* entry = window->findChild<RailFixedEntry*>("rail-data");
  ASSERT_NE(entry, nullptr);
  // Uses the rail's entry instead of nav().openData(), and the checks below show that it leads to
  // a DataTarget without an id.
  entry->activate();
  QCoreApplication::processEvents();
  auto* screen = window->findChild<DataScreen*>("data-screen");
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->isVisible());
  EXPECT_TRUE(std::holds_alternative<DataTarget>(nav().current().target));
  EXPECT_EQ(std::get<DataTarget>(nav().current().target).id, std::nullopt);
  EXPECT_NE(shown<VoText>("data-no-connection"), nullptr);
  auto* empty = shown<VoEmptyState>("data-empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->findChild<VoText*>()->text(), "No connection yet");
  EXPECT_EQ(empty->primaryButton()->label(), "New connection");
}

TEST_F(DataScreenTest, ChoosingAConnectionListsItsTablesAndATableOpensInTheDataTab) {
  const QString id = addConnection("orders db");
  DataScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  shown<ConnectionRowView>("data-conn-row-" + id)->activate();
  ASSERT_TRUE(ready(id));
  EXPECT_EQ(std::get<DataTarget>(nav().current().target).id, id);
  // The session is ready before the workspace has necessarily caught up, so the button gets a wait
  // of its own.
  ASSERT_TRUE(waitUntil([&] { return shown<VoButton>("data-disconnect") != nullptr; }));
  EXPECT_NE(shown<VoTabs>("data-tabs"), nullptr);
  EXPECT_NE(shown("data-no-table"), nullptr);

  // Expanding the database fetches its tables from the server, so the row for orders appears
  // later. The wait stores it in the pointer with each look, which saves a second search.
  shown<SchemaRowView>("data-db-" + id + "-postgres")->activate();
  SchemaRowView* orders = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (orders = shown<SchemaRowView>("data-table-" + id + "-postgres-orders")); }, 30s));
  EXPECT_EQ(orders->row().trailing, "≈ 1200");
  EXPECT_EQ(shown<SchemaRowView>("data-table-" + id + "-postgres-empty_one")->row().trailing, "");
  // The two tables are orders and empty_one from the suite's setup.
  EXPECT_EQ(shown<SchemaRowView>("data-db-" + id + "-postgres")->row().trailing, "2 tables");

  // Leaves the Data tab first; otherwise the check after choosing the table would pass without any
  // switch back.
  screen->controller().setView(id, int(DataView::query));
  orders->activate();
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->controller().viewOf(id), 0);  // a chosen table always shows in the Data tab
  auto* table = shown<TableView>("data-rows-postgres-orders");
  ASSERT_NE(table, nullptr);
  // The result is read only after loading has ended, since the first page arrives asynchronously.
  // It holds 100 of the 1200 rows.
  ASSERT_TRUE(waitUntil([&] { return !table->controller().state().loading; }, 30s));
  EXPECT_EQ(table->controller().state().result->rowCount(), 100);
  EXPECT_TRUE(shown<SchemaRowView>("data-table-" + id + "-postgres-orders")->row().selected);

  shown<VoButton>("data-disconnect")->activate();
  // The session goes; the still selected connection gets a new idle one, not connected.
  ASSERT_TRUE(waitUntil([&] { return shown("data-conn-status-" + id + "-idle") != nullptr; }, 30s));
  EXPECT_EQ(shown<VoTabs>("data-tabs"), nullptr);
  EXPECT_NE(shown("data-state-idle"), nullptr);
  EXPECT_TRUE(screen->controller().current().expanded.contains(id));  // the row stays expanded
}

TEST_F(DataScreenTest, AFailedConnectionShowsTheServersTextAndRetry) {
  const QString id = addConnection("wrong password", "nope");
  openScreen();
  shown<ConnectionRowView>("data-conn-row-" + id)->activate();
  QWidget* failed = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (failed = shown("data-state-failed")); }, 30s));
  auto* empty = qobject_cast<VoEmptyState*>(failed);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->primaryButton()->label(), "Retry");
  EXPECT_NE(shown("data-conn-status-" + id + "-failed"), nullptr);
  // For a failed session the tree consists of one row that carries the server's message. The size
  // is asserted first because rows[0] must exist.
  const auto rows = shown<SchemaTree>({})->rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].label.startsWith("server: 28P01")) << rows[0].label.toStdString();
}

TEST_F(DataScreenTest, TheNarrowLayoutShowsThePaneOrTheWorkspace) {
  const QString id = addConnection("orders db");
  // Set before the screen is opened, so it starts out narrow: 600 is below the limit and 1280,
  // used at the end, is above it.
  window->resize(600, 800);
  DataScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->narrow());
  // The narrow layout shows only the pane while nothing is selected, so the workspace's empty
  // state must not be visible.
  EXPECT_EQ(shown("data-empty"), nullptr);
  shown<ConnectionRowView>("data-conn-row-" + id)->activate();
  ASSERT_TRUE(ready(id));
  ASSERT_TRUE(waitUntil([&] { return shown<VoButton>("data-pick-table") != nullptr; }));
  EXPECT_EQ(shown("data-pane"), nullptr);
  shown<VoInteractive>("data-back")->activate();
  QCoreApplication::processEvents();
  EXPECT_NE(shown("data-pane"), nullptr);
  // Going back clears the selection, because in this layout the selection decides whether the pane
  // or the workspace shows.
  EXPECT_EQ(screen->controller().current().selectedId, std::nullopt);
  window->resize(1280, 800);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen->narrow());
}

// A change of view, of connection state or of connection cross-fades unless motion is reduced:
// the new view is in place and under the pointer at once, the old one's picture fades out above
// it, and in the end nothing but the new view is left, fully drawn.
TEST_F(DataScreenTest, ViewsCrossFadeWithTheNewOneInPlaceAtOnce) {
  const QString id = addConnection("orders db");
  DataScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  shown<ConnectionRowView>("data-conn-row-" + id)->activate();
  ASSERT_TRUE(ready(id));
  // The first switch needs a settled starting point: a ready session with no table chosen.
  ASSERT_TRUE(waitUntil([&] { return shown("data-no-table") != nullptr; }));
  QWidget* right = screen->findChild<QWidget*>("data-right");
  // A function and not a stored pointer, because the workspace can be a different object after a
  // change of connection or layout.
  const auto body = [&] { return screen->workspace()->bodyHolder(); };
  DataController& controller = screen->controller();

  struct Switch {
    const char* what;
    std::function<QWidget*()> fading;  // what fades, taken before the change
    std::function<void()> change;
    QString shows;  // the key of the view shown afterwards
  };
  // The order is part of the test, as each step starts from the state the one before it left. The
  // tab steps need a selected connection, and the last step selects it again, so the second pass
  // can start the same way. The narrow steps stand last because the window stays narrow from the
  // first of them on.
  const std::vector<Switch> switches{
      {"tab", body, [&] { controller.setView(id, int(DataView::query)); }, "data-sql-" + id},
      {"tab back", body, [&] { controller.setView(id, int(DataView::rows)); }, "data-no-table"},
      {"no connection", [&] { return right; }, [&] { controller.select(std::nullopt); }, "data-empty"},
      {"connection", [&] { return right; }, [&] { controller.select(id); }, "data-conn-" + id},
      {"narrow: the pane", [&] { return static_cast<QWidget*>(screen); }, [&] { controller.select(std::nullopt); },
       "data-pane"},
      {"narrow: the workspace", [&] { return static_cast<QWidget*>(screen); }, [&] { controller.select(id); },
       "data-conn-" + id},
  };
  for (const bool reduced : {false, true}) {
    // Copies the window's current theme and changes only the motion flag, so the two passes differ
    // in nothing else.
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = reduced;
    VoThemeScope::install(window.get(), vo);
    // The first pass ends narrow, so the wide layout is restored before the steps that need it.
    window->resize(1280, 800);
    QCoreApplication::processEvents();
    for (const Switch& step : switches) {
      SCOPED_TRACE(std::string(step.what) + (reduced ? ", reduced motion" : ""));
      if (QString(step.what).startsWith("narrow") && !screen->narrow()) {
        window->resize(600, 800);  // a new layout shows at once
        QCoreApplication::processEvents();
        ASSERT_TRUE(screen->narrow());
        ASSERT_FALSE(voIsCrossFading(screen));
      }
      QWidget* target = step.fading();
      step.change();
      // Asked before any event is processed: the fade must begin inside the change itself, or the
      // new view would flash up once without it.
      EXPECT_EQ(voIsCrossFading(target), !reduced);
      QCoreApplication::processEvents();  // a widget added to a shown layout shows on the next turn
      QWidget* now = shown(step.shows);
      ASSERT_NE(now, nullptr);
      // The old picture takes no pointer: what lies under it is the new view.
      QWidget* parent = target->parentWidget();
      // childAt() gives the topmost child at the centre of the new view and passes over widgets
      // that are transparent to the mouse. The answer must be the new view or something inside it,
      // even while the old picture still lies above.
      QWidget* under = parent->childAt(now->mapTo(parent, now->rect().center()));
      EXPECT_TRUE(under == now || now->isAncestorOf(under));
      ASSERT_TRUE(waitUntil([&] { return !voIsCrossFading(target); }, 5s));
      // An effect left behind would go on altering how the view is drawn after the fade.
      EXPECT_EQ(target->graphicsEffect(), nullptr);
      // The same widget as at the start of the fade, so the view is not rebuilt when the fade
      // ends.
      EXPECT_EQ(shown(step.shows), now);
    }
  }
  EXPECT_EQ(shown("data-state-idle"), nullptr);  // the session stayed ready throughout
}

TEST_F(DataScreenTest, Screenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  const QString good = addConnection("orders db");
  addConnection("wrong password", "nope");
  DataScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  shown<ConnectionRowView>("data-conn-row-" + good)->activate();
  ASSERT_TRUE(ready(good));
  // Expands the database through the controller with the key its tree row uses, so no row has to
  // be visible yet.
  screen->controller().toggle(databaseKey(good, "postgres"));
  ASSERT_TRUE(waitUntil([&] { return shown("data-table-" + good + "-postgres-orders") != nullptr; }, 30s));
  screen->selectTable(good, {"postgres", "orders"});
  QCoreApplication::processEvents();
  auto* table = shown<TableView>("data-rows-postgres-orders");
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !table->controller().state().loading; }, 30s));
  // The theme service is shared by the whole process, so its theme is remembered here and put back
  // at the end for later tests.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id != themeId) continue;
      const AppTheme theme = buildAppTheme(colors, VoDensity::desktop, true, true, "Geist");
      VoThemeService::instance().setTheme(theme);
      VoThemeScope::install(window.get(), theme.vo);  // the test window holds a theme of its own
    }
    // One width for each layout. The width becomes part of the file name, as in
    // data-papier-640.png.
    for (const QSize size : {QSize(1280, 800), QSize(640, 800)}) {
      window->resize(size);
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      // The narrow layout builds its own workspace: its page loads again.
      auto* rows = shown<TableView>("data-rows-postgres-orders");
      if (rows) waitUntil([&] { return !rows->controller().state().loading; }, 30s);
      window->grab().save(QDir(folder).filePath(QStringLiteral("data-%1-%2.png").arg(themeId).arg(size.width())));
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
