// The data screen over the real engine and a real PostgreSQL: the controller connects a saved
// connection, lists its databases and tables with their estimated rows, reports a refused login
// and disconnects; the shell's Data entry and openData() without an id show the connections pane.
#include "ui/screens/data/data_screen.h"
#include "db/db_manager.h"
#include "support/engine_fixture.h"
#include "support/test_db_server.h"
#include "ui/app/db_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/data/data_controller.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_text.h"
#include "vault/db_connection_item.h"
#include "vault/vault_repository.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class DataScreenTest : public EngineWindowTest<ShellWindow> {
 protected:
  static void SetUpTestSuite() {
    server = new TestDbServer(TestDbServer::Kind::postgres, {});
    server->sql(
        "CREATE TABLE orders (id int PRIMARY KEY); INSERT INTO orders SELECT generate_series(1, 1200); "
        "ANALYZE orders; CREATE TABLE empty_one (x int)");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  ~DataScreenTest() override {
    window.reset();
    state().read(dbManagerProvider)->dispose();
  }

  QString addConnection(const QString& label, const QString& password) {
    VaultRepository& vault = *state().read(vaultProvider);
    const QString id = vault.newId();
    runTask(
        vault.upsert(std::make_shared<const DbConnectionItem>(id, Timestamp::now(),
                                                              DbConnectionItem::Fields{.label = label,
                                                                                       .engine = DbEngine::postgres,
                                                                                       .host = server->host(),
                                                                                       .port = server->port(),
                                                                                       .username = server->adminUser(),
                                                                                       .password = password,
                                                                                       .database = QString("postgres"),
                                                                                       .viaHostId = std::nullopt,
                                                                                       .tls = false,
                                                                                       .tags = {}})));
    return id;
  }

  static TestDbServer* server;
};
TestDbServer* DataScreenTest::server = nullptr;

TEST_F(DataScreenTest, TheControllerConnectsListsTablesWithTheirEstimateAndReportsARefusal) {
  const QString good = addConnection("orders db", server->adminPassword());
  const QString bad = addConnection("wrong password", "nope");
  DataController controller(*state().read(vaultProvider), *state().read(dbManagerProvider), good);
  ASSERT_EQ(controller.current().connections.size(), 2u);
  EXPECT_EQ(controller.current().connections[0].label, "orders db");
  EXPECT_EQ(controller.current().connections[0].endpoint, "PostgreSQL · 127.0.0.1:" + QString::number(server->port()));

  runTask(controller.connectSelected(), 30s);
  const DataState& s = controller.current();
  EXPECT_EQ(s.connections[0].state, DbSessionState::ready);
  EXPECT_TRUE(s.databases.contains("postgres"));
  EXPECT_EQ(s.database, "postgres");
  ASSERT_TRUE(s.tables.has_value());
  EXPECT_EQ(*s.tables, (std::vector<DbTable>{{"empty_one", std::nullopt}, {"orders", 1200}}));

  controller.select(bad);
  runTask(controller.connectSelected(), 30s);
  EXPECT_EQ(controller.current().connections[1].state, DbSessionState::failed);
  EXPECT_TRUE(controller.current().connections[1].error->startsWith("server: 28P01"))
      << controller.current().connections[1].error->toStdString();
  EXPECT_TRUE(controller.current().databases.isEmpty());

  controller.select(good);
  EXPECT_EQ(controller.current().tables, std::nullopt);
  runTask(controller.disconnectSelected());
  EXPECT_EQ(controller.current().connections[0].state, DbSessionState::idle);  // the session is gone
  EXPECT_EQ(state().read(dbManagerProvider)->sessionOf(good), nullptr);
}

TEST_F(DataScreenTest, TheRailsDataEntryAndOpenDataWithoutAnIdShowTheConnectionsPane) {
  addConnection("orders db", server->adminPassword());
  window->put(new AdaptiveShell);
  RailFixedEntry* entry = window->findChild<RailFixedEntry*>("rail-data");
  ASSERT_NE(entry, nullptr);
  nav().openData();
  QCoreApplication::processEvents();
  auto* screen = window->findChild<DataScreen*>("data-screen");
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->isVisible());
  EXPECT_EQ(screen->findChild<VoText*>("data-status")->text(), "Choose a connection on the left.");
  const QString id = screen->controller().current().connections.at(0).id;
  screen->controller().select(id);
  runTask(screen->controller().connectSelected(), 30s);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen->findChild<VoText*>("data-status")->text().endsWith("Connected"));
}

TEST_F(DataScreenTest, Screenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  addConnection("orders db", server->adminPassword());
  addConnection("wrong password", "nope");
  window->put(new AdaptiveShell);
  nav().openData();
  QCoreApplication::processEvents();
  auto* screen = window->findChild<DataScreen*>("data-screen");
  ASSERT_NE(screen, nullptr);
  const auto& rows = screen->controller().current().connections;
  screen->controller().select(rows.at(1).id);
  runTask(screen->controller().connectSelected(), 30s);
  screen->controller().select(rows.at(0).id);
  runTask(screen->controller().connectSelected(), 30s);
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id != themeId) continue;
      const AppTheme theme = buildAppTheme(colors, VoDensity::desktop, true, true, "Geist");
      VoThemeService::instance().setTheme(theme);
      VoThemeScope::install(window.get(), theme.vo);  // the test window holds a theme of its own
    }
    for (const QSize size : {QSize(1280, 800), QSize(820, 700)}) {
      window->resize(size);
      for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
      window->grab().save(QDir(folder).filePath(QStringLiteral("data-%1-%2.png").arg(themeId).arg(size.width())));
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
