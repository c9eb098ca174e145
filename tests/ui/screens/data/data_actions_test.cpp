// Editing and deleting a saved connection from the data screen, over the real engine and a real
// PostgreSQL: an edit of a connected connection keeps it connected, shows at once and takes
// effect at the next connect; a cancelled edit stores nothing; a deletion asks first, and once
// confirmed leaves neither the record nor a session behind.
#include "ui/screens/data/data_actions.h"
#include "db/db_manager.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/app/db_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_row.h"
#include "ui/screens/data/data_controller.h"
#include "ui/screens/data/data_screen.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/db_connection_item.h"
#include "vault/vault_enums.h"
#include "vault/vault_repository.h"

#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives editing and deleting a saved connection through the visible widgets, then checks what the
// vault, the DbManager and the window hold afterwards. The database server is shared by the whole
// suite, while the window and the engine state belong to one test. A test stores a record with
// addConnection(), usually has connected() open the screen and wait for a ready session, acts
// through soon() and type(), and reads the outcome back with record() and sessionOf(). Most
// effects arrive through the event loop, so a test waits for a visible sign of one step before it
// starts the next.
class DataActionsTest : public EngineWindowTest<ShellWindow> {
 protected:
  // One server is enough for the suite because these tests use only its address and admin login
  // and create nothing in its database.
  static void SetUpTestSuite() { server = new TestDbServer(TestDbServer::Kind::postgres, {}); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // The order matters. Toasts are reached through static calls, so one left over could be read by
  // toast() in the next test. The window goes before the manager is disposed, because its widgets
  // work on the manager's sessions. The base class is destroyed after this body, so state() is
  // still usable here.
  ~DataActionsTest() override {
    VoToasts::dismiss();
    window.reset();
    state().read(dbManagerProvider)->dispose();
  }

  // Writes to the vault directly, not through the editor. Apart from the label all values are the
  // server's own, so a connect succeeds until a test changes them. runTask() waits for the write,
  // so record() finds the returned id at once.
  QString addConnection(const QString& label) {
    VaultRepository& vault = *state().read(vaultProvider);
    const QString id = vault.newId();
    runTask(vault.upsert(
        std::make_shared<const DbConnectionItem>(id, Timestamp::now(),
                                                 DbConnectionItem::Fields{.label = label,
                                                                          .engine = DbEngine::postgres,
                                                                          .host = server->host(),
                                                                          .port = server->port(),
                                                                          .username = server->adminUser(),
                                                                          .password = server->adminPassword(),
                                                                          .database = QString("postgres"),
                                                                          .viaHostId = std::nullopt,
                                                                          .tls = false,
                                                                          .tags = {}})));
    return id;
  }

  // Looks the record up anew on each call, so it shows what is stored now. It is null once the
  // record has been deleted.
  DbConnectionItemPtr record(const QString& id) {
    return std::dynamic_pointer_cast<const DbConnectionItem>(
        state().read(vaultProvider)->byId(VaultItemType::dbConnection, id));
  }

  DbManager& manager() { return *state().read(dbManagerProvider); }

  // Opens the data screen on the connection and waits until it is connected.
  DataScreen* connected(const QString& id) {
    window->put(new AdaptiveShell);
    nav().openData();
    QCoreApplication::processEvents();
    auto* screen = window->findChild<DataScreen*>("data-screen");
    if (!screen) return nullptr;
    soon<ConnectionRowView>("data-conn-row-" + id)->activate();
    // Waits for the session's state, not for a widget. No session may exist yet when polling
    // starts, hence the null check first. On a timeout the method returns null, and its callers
    // assert on that.
    const bool ready = waitUntil(
        [&] {
          const DbSession* s = manager().sessionOf(id);
          return s && s->state() == DbSessionState::ready;
        },
        30s);
    return ready ? screen : nullptr;
  }

  // findChildren() also returns hidden widgets, so a name alone does not prove that something is
  // on screen. With several visible matches the last one wins. It looks once and does not wait;
  // soon() is the waiting form.
  template <class W = QWidget>
  W* shown(const QString& name) {
    W* found = nullptr;
    for (W* w : window->findChildren<W*>(name)) {
      if (w->isVisible()) found = w;
    }
    return found;
  }

  // The visible widget of that name once it shows; fails the test (and throws) when it never does,
  // so a slow machine never dereferences a missing widget.
  template <class W = QWidget>
  W* soon(const QString& name) {
    W* found = nullptr;
    waitUntil([&] { return (found = shown<W>(name)) != nullptr; }, 20s);
    // A gtest ASSERT needs a function returning void, so this one throws instead; gtest reports
    // the exception as a failure of the running test.
    if (!found) throw std::runtime_error(("never shown: " + name).toStdString());
    return found;
  }

  // Goes through key events as a user would: select all, delete, then type, so nothing of the
  // earlier text is left. It uses shown(), which does not wait, so the dialog must already be
  // visible.
  void type(const char* field, const QString& text) {
    auto* f = shown<VoTextField>(field);
    ASSERT_NE(f, nullptr) << field;
    f->editor()->setFocus();
    QTest::keyClick(f->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->editor(), Qt::Key_Delete);
    QTest::keyClicks(f->editor(), text);
  }

  // A route that is still closing may remain in the list, so it does not count as open.
  bool dialogOpen() const {
    for (VoModalRoute* route : VoModalRoute::openRoutes(window.get())) {
      if (!route->isClosing()) return true;
    }
    return false;
  }

  // Gives an empty text both when there is no toast and when the current one is not a VoToastView,
  // since the cast yields null in either case.
  static QString toast() {
    auto* view = dynamic_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }

  static TestDbServer* server;
};
TestDbServer* DataActionsTest::server = nullptr;

TEST_F(DataActionsTest, AnEditKeepsTheSessionConnectedShowsAtOnceAndTakesEffectAtTheNextConnect) {
  const QString id = addConnection("orders db");
  DataScreen* screen = connected(id);
  ASSERT_NE(screen, nullptr);
  // Kept to compare identity later: sessionOf() must return this same object after the edit, which
  // rules out a silent reconnect under a new session.
  DbSession* session = manager().sessionOf(id);

  soon<VoInteractive>("data-edit")->activate();
  ASSERT_TRUE(waitUntil([&] { return shown("db-connection-editor") != nullptr; }));
  type("db-label", "billing db");
  // A wrong password shows which values a connect uses: the open session is not disturbed by it,
  // while the next connect must be refused.
  type("db-password", "not the password");
  QTest::mouseClick(soon<VoButton>("db-save"), Qt::LeftButton);
  // Waits for both the closing of the dialog and the stored label, so the checks below do not
  // depend on which comes first.
  ASSERT_TRUE(waitUntil([&] { return !dialogOpen() && record(id)->label() == "billing db"; }));

  EXPECT_EQ(record(id)->password(), "not the password");
  ASSERT_EQ(manager().sessionOf(id), session);
  EXPECT_EQ(session->state(), DbSessionState::ready) << "an open session keeps its connection";
  // The session already carries the edited record, although its live connection was opened with
  // the old password.
  EXPECT_EQ(session->connection().label(), "billing db");
  EXPECT_EQ(toast(), "Connection saved");
  ASSERT_TRUE(waitUntil([&] { return shown("data-conn-row-" + id) != nullptr; }));
  auto* header = shown<VoText>("data-conn-label");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "billing db") << "the workspace shows the edited connection";

  // A second edit starts from the stored values, not the first edit's starting point.
  soon<VoInteractive>("data-edit")->activate();
  ASSERT_TRUE(waitUntil([&] { return shown("db-connection-editor") != nullptr; }));
  EXPECT_EQ(soon<VoTextField>("db-label")->text(), "billing db");
  QTest::mouseClick(soon<VoButton>("db-cancel"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));

  // The next connect uses the stored values: the new password is refused.
  soon<VoButton>("data-disconnect")->activate();
  ASSERT_TRUE(waitUntil([&] { return shown<VoButton>("data-connect") != nullptr; }, 30s));
  soon<VoButton>("data-connect")->activate();
  ASSERT_TRUE(waitUntil(
      [&] {
        const DbSession* s = manager().sessionOf(id);
        return s && s->state() == DbSessionState::failed;
      },
      30s));
  // 28P01 is PostgreSQL's code for a wrong password, so the failure comes from the edited value
  // and not from an unreachable server. value_or() turns a missing error into a failed check
  // instead of a read of an empty optional.
  EXPECT_TRUE(manager().sessionOf(id)->error().value_or("").startsWith("server: 28P01"));
}

TEST_F(DataActionsTest, ACancelledEditOrCopyStoresNothingAndSaysNothing) {
  const QString id = addConnection("orders db");
  window->put(new AdaptiveShell);
  nav().openData();
  QCoreApplication::processEvents();
  auto* screen = window->findChild<DataScreen*>("data-screen");
  ASSERT_NE(screen, nullptr);
  const DbConnectionItemPtr before = record(id);
  struct Case {
    const char* name;
    DbConnectionItemPtr item;
    DbConnectionItemPtr templ;
  };
  // An item means an edit, a template means a copy, and neither means a new connection. All three
  // must end alike when cancelled.
  for (const Case& c : {Case{"edit", before, nullptr}, Case{"copy", nullptr, before}, Case{"new", nullptr, nullptr}}) {
    SCOPED_TRACE(c.name);
    // Two kinds of nothing are kept apart: the optional is empty while the dialog is open, and
    // holds a null pointer once it was cancelled.
    std::optional<DbConnectionItemPtr> result;
    // The lambda captures nothing on purpose. Its temporary object is gone after this statement
    // while the coroutine still waits for the dialog; parameters are kept in the coroutine's
    // frame, captures would not be.
    [](QWidget* context, ProviderContainer& state, Case c,
       std::optional<DbConnectionItemPtr>* out) -> QCoro::Task<void> {
      QCoro::Task<DbConnectionItemPtr> editing = editDbConnection(context, state, c.item, c.templ);
      *out = co_await std::move(editing);
    }(screen, state(), c, &result);
    ASSERT_TRUE(waitUntil([&] { return shown("db-connection-editor") != nullptr; }));
    type("db-label", "changed");
    QTest::mouseClick(soon<VoButton>("db-cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, nullptr);
    EXPECT_EQ(toast(), QString());
    const auto all = state().read(vaultProvider)->all(VaultItemType::dbConnection);
    ASSERT_EQ(all.size(), 1u);
    // Compares pointers, so even storing an equal copy of the record would fail here.
    EXPECT_EQ(record(id), before);
  }
}

TEST_F(DataActionsTest, ADeletionAsksFirstAndOnceConfirmedLeavesNoRecordAndNoSession) {
  const QString id = addConnection("orders db");
  DataScreen* screen = connected(id);
  ASSERT_NE(screen, nullptr);
  DbSession* session = manager().sessionOf(id);

  // Declining comes first because it must leave the record and the session in place for the
  // confirmed pass to delete.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "declined");
    std::optional<bool> result;
    [](QWidget* context, ProviderContainer& state, DbConnectionItemPtr item,
       std::optional<bool>* out) -> QCoro::Task<void> {
      QCoro::Task<bool> deleting = deleteDbConnection(context, state, item);
      *out = co_await std::move(deleting);
    }(screen, state(), record(id), &result);
    ASSERT_TRUE(waitUntil([&] { return shown<VoButton>("confirm-ok") != nullptr; }));
    QStringList texts;
    for (VoText* text : window->findChildren<VoText*>()) {
      if (text->isVisible()) texts << text->text();
    }
    EXPECT_TRUE(texts.contains("Delete connection"));
    EXPECT_TRUE(texts.contains("\"orders db\" is removed from the vault on all your devices."));
    EXPECT_EQ(soon<VoButton>("confirm-cancel")->label(), "Cancel");
    EXPECT_EQ(soon<VoButton>("confirm-ok")->label(), "Delete");
    QTest::mouseClick(soon<VoButton>(confirm ? "confirm-ok" : "confirm-cancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(*result, confirm);
    // A change started late would not be visible yet, so pending events run before the test checks
    // that a declined deletion left everything alone.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    if (!confirm) {
      ASSERT_EQ(manager().sessionOf(id), session);
      EXPECT_EQ(session->state(), DbSessionState::ready);
      EXPECT_NE(record(id), nullptr);
    }
  }
  EXPECT_EQ(record(id), nullptr);
  EXPECT_EQ(manager().sessionOf(id), nullptr) << "no session is left for a deleted connection";
  // sessionOf() asks for one id only; the empty list shows that no session is left under another
  // one either.
  EXPECT_TRUE(manager().sessions().empty());
  EXPECT_EQ(shown("data-conn-row-" + id), nullptr);
  EXPECT_NE(shown("data-empty"), nullptr);
}

}  // namespace
}  // namespace quorindal::test
