// Pictures of the connection editor, the SQL console and the users view, light and dark, for a
// person to look at (QUORINDAL_SCREENSHOTS names the folder).
#include "db/db_client_factory.h"
#include "db/db_manager.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/app/db_providers.h"
#include "ui/screens/data/connection_editor_controller.h"
#include "ui/screens/data/connection_editor_dialog.h"
#include "ui/screens/data/sql_console.h"
#include "ui/screens/data/sql_console_controller.h"
#include "ui/screens/data/users_view.h"
#include "ui/screens/data/users_view_controller.h"
#include "ui/screens/editor/qsci.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text_field.h"

#include <QTest>

#include <QDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Brings the connection editor, the SQL console and the users view into a chosen state one after
// another and saves the window as a picture in two themes. The assertions only make sure that a
// state was reached before its picture is taken. shoot() does the theming and saving, and settle()
// lets the window catch up. One session, opened straight from the DbManager, serves the console
// and then the users view, and each view leaves the window before the next is put in.
class DataViewsScreenshots : public EngineWindowTest<ShellWindow> {
 protected:
  ~DataViewsScreenshots() override {
    window.reset();
    state().read(dbManagerProvider)->dispose();
  }
  void settle() {
    // Handling one event can post further ones, such as a layout followed by a repaint, so one
    // round may not be enough.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // Writes two files for each name, for example data-editor-papier.png and
  // data-editor-graphite.png. The theme is set in the service and also on the window, which has a
  // theme scope of its own and would otherwise keep its old colours.
  void shoot(const QString& folder, const QString& name) {
    const AppTheme before = VoThemeService::instance().theme();
    for (const char* themeId : {"papier", "graphite"}) {
      for (const VoColors& colors : appThemes()) {
        if (colors.id != themeId) continue;
        const AppTheme theme = buildAppTheme(colors, VoDensity::desktop, true, true, "Geist");
        VoThemeService::instance().setTheme(theme);
        VoThemeScope::install(window.get(), theme.vo);
      }
      // Without this the grab could still show the previous theme.
      settle();
      window->grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, themeId)));
    }
    VoThemeService::instance().setTheme(before);
  }
};

TEST_F(DataViewsScreenshots, Screenshots) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  // Started after the skip above, so a run without the variable does not pay for a database
  // server.
  TestDbServer server(TestDbServer::Kind::postgres, {});
  server.sql(
      "CREATE TABLE orders (id int PRIMARY KEY, customer text, total numeric(10,2), placed timestamptz, paid boolean);"
      "INSERT INTO orders SELECT g, 'customer ' || g, g * 12.5, now() - g * interval '1 hour', g % 3 <> 0 "
      "FROM generate_series(1, 60) g; CREATE ROLE reporting LOGIN PASSWORD 'x'");
  window->resize(1280, 800);
  auto* host = window->put(new QWidget);

  // The editor after a refused test.
  addServerHost("bastion");
  // The editor's result is not needed. The statement returns as soon as the dialog waits for the
  // user, and the coroutine keeps the context as a parameter because the lambda object itself does
  // not live on.
  [](QWidget* context) -> QCoro::Task<void> {
    QCoro::Task<std::optional<DbConnectionItemPtr>> showing = openConnectionEditor(context);
    co_await std::move(showing);
  }(host);
  settle();
  auto* editor = window->findChild<DbConnectionEditor*>();
  ASSERT_NE(editor, nullptr);
  editor->controller().setEngine(DbEngine::postgres);
  // Typing replaces the selected text, so whatever the field held before is gone without a
  // separate delete.
  auto type = [&](const char* name, const QString& text) {
    auto* field = window->findChild<VoTextField*>(name);
    field->editor()->setFocus();
    QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field->editor(), text);
  };
  type("db-label", "orders");
  type("db-port", QString::number(server.port()));
  type("db-username", server.adminUser());
  type("db-password", "wrong");
  editor->controller().addTag("prod");
  // Waits until the connection test has ended, so the picture shows its outcome and not a test in
  // progress.
  runTask(editor->test(), 30s);
  shoot(folder, "data-editor");
  // The dialog must be gone before its host is deleted further down and the next view takes the
  // window.
  window->route()->dismiss();
  settle();

  DbConnectionItem::Fields f{.label = "orders",
                             .engine = DbEngine::postgres,
                             .host = server.host(),
                             .port = server.port(),
                             .username = server.adminUser(),
                             .password = server.adminPassword(),
                             .database = QString("postgres"),
                             .viaHostId = std::nullopt,
                             .tls = false,
                             .tags = {}};
  // sessionFor() takes the record itself, so this connection is not stored in the vault and its id
  // can be a plain literal.
  DbSession* session =
      state().read(dbManagerProvider)->sessionFor(std::make_shared<const DbConnectionItem>("c1", Timestamp::now(), f));
  // Opened before either view is built, because both work on this session and start asking the
  // server at once.
  runTask(session->open(), 30s);
  delete host;

  auto* console = window->put(new SqlConsole(*session, QString("postgres")));
  // The totals are id × 12.5. Row 8 gives exactly 100 and drops out, so the rows 9 to 60 remain,
  // 52 in all.
  console->editor().setText("SELECT id, customer, total, placed, paid\nFROM orders\nWHERE total > 100\nORDER BY id");
  console->run();
  ASSERT_TRUE(waitUntil([&] { return console->controller().current().result != nullptr; }, 30s));
  shoot(folder, "data-console");
  // The table does not exist, so the server answers with an error and the console can be pictured
  // in that state.
  console->editor().setText("SELECT * FROM nowhere");
  console->run();
  ASSERT_TRUE(waitUntil([&] { return console->controller().current().error.has_value(); }, 30s));
  shoot(folder, "data-console-error");
  delete console;

  auto* users = window->put(new UsersView(*session));
  // The list comes from a query. The reporting role created above gives it an entry besides the
  // admin.
  ASSERT_TRUE(waitUntil([&] { return users->controller().current().users.has_value(); }, 30s));
  shoot(folder, "data-users");
  users->create();
  settle();
  if (auto* dialog = window->findChild<NewUserDialog*>()) {
    dialog->generate();
    dialog->passwordField();
  }
  shoot(folder, "data-users-new");
  window->route()->dismiss();
  settle();
}

}  // namespace
}  // namespace quorindal::test
