// The users and structure views over real PostgreSQL and MariaDB: logins made through the
// new-user dialog (a generated password, and one with a backslash and a quote) really log in,
// dropping asks first and then the login no longer logs in, a superuser cannot be dropped, the
// dialog's checks, and a table's columns with NULL for an absent default.
#include "ui/screens/data/users_view.h"
#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/screens/data/admin_db_session.h"
#include "ui/screens/data/db_result_view.h"
#include "ui/screens/data/users_view_controller.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Checks that logins made and dropped through the users view really work, and stop working, on the
// server. Two tests look at plain functions, the password generator and the check of the new-user
// form; the others each start servers of their own, so the users they make cannot disturb one
// another. The dialog is driven mostly by mouse and keys, and the password read from it is then
// tried in a real login. Toasts tell when a step is done, so an old one has to be dismissed before
// the step whose toast is awaited.
TEST(GeneratedDbPassword, IsTwentyFourCharactersOfTheAlphabetAndNeverTheSameTwice) {
  const QString alphabet = QString::fromLatin1(kDbPasswordAlphabet);
  ASSERT_EQ(alphabet.size(), 63);
  QSet<QString> seen;
  QSet<QChar> used;
  for (int i = 0; i < 200; ++i) {
    const QString p = generateDbPassword();
    ASSERT_EQ(p.size(), 24);
    for (const QChar c : p) {
      ASSERT_TRUE(alphabet.contains(c)) << p.toStdString();
      used.insert(c);
    }
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 200);
  // With even draws, one given character is missed with a chance of (62/63)^4800, which is
  // practically nil. A repeated character in the alphabet would also bring this below 63.
  EXPECT_EQ(used.size(), 63) << "4,800 draws reach every character";
}

TEST(NewUserCheck, BothFieldsAreCheckedAtOnceAndTheHostDefaultsToAnyHost) {
  // The arguments after the engine are name, host, password, grant and the text for a missing
  // field. A name of blanks counts as missing, and the first error does not hide the second.
  const NewUserCheck empty = checkNewUser(DbEngine::mariadb, "  ", "x", "", std::nullopt, "Required");
  EXPECT_EQ(empty.nameError, "Required");
  EXPECT_EQ(empty.passwordError, "Required");
  EXPECT_EQ(empty.spec, std::nullopt);
  // The name is trimmed and a blank host becomes %, but a password of three blanks is kept as
  // typed.
  const NewUserCheck blanks = checkNewUser(DbEngine::mariadb, " app ", "  ", "   ", QString("shop"), "Required");
  ASSERT_TRUE(blanks.spec);
  EXPECT_EQ(*blanks.spec, (NewUserSpec{"app", "%", "   ", QString("shop")}));
  // PostgreSQL logins have no host part, so the one given is dropped for %; MySQL keeps it,
  // trimmed.
  EXPECT_EQ(checkNewUser(DbEngine::postgres, "app", "10.0.0.%", "p", std::nullopt, "R").spec->host, "%");
  EXPECT_EQ(checkNewUser(DbEngine::mysql, "app", " 10.0.0.% ", "p", std::nullopt, "R").spec->host, "10.0.0.%");
}

class UsersViewTest : public EngineWindowTest<ShellWindow> {
 protected:
  // Creates a login through the dialog as a user would; the password is the generated one when
  // `password` is none. Gives the password used.
  QString createThroughDialog(UsersView* view, const QString& name, std::optional<QString> password,
                              std::optional<QString> grant = std::nullopt) {
    // A closed dialog may still be there, waiting for its deletion: take the new one.
    const QList<NewUserDialog*> before = window->findChildren<NewUserDialog*>();
    QTest::mouseClick(view->findChild<VoButton*>("data-user-new"), Qt::LeftButton);
    QCoreApplication::processEvents();
    NewUserDialog* dialog = nullptr;
    for (NewUserDialog* d : window->findChildren<NewUserDialog*>()) {
      if (!before.contains(d)) dialog = d;
    }
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return {};
    QTest::keyClicks(dialog->nameField()->editor(), name);
    if (password) {
      QTest::keyClicks(dialog->passwordField()->editor(), *password);
    } else {
      QTest::mouseClick(dialog->findChild<VoButton*>("data-user-generate"), Qt::LeftButton);
    }
    if (grant) dialog->setGrant(grant);
    // Read before Save, since the dialog and its field may be gone afterwards.
    const QString used = dialog->passwordField()->text();
    // Without this, the toast of an earlier login could end the wait below before this one is
    // made.
    VoToasts::dismiss();
    QTest::mouseClick(dialog->findChild<VoButton*>("data-user-save"), Qt::LeftButton);
    // Any toast ends the wait, so a failed save shows its own message in the next check and does
    // not use up the 30 s.
    EXPECT_TRUE(waitUntil([&] { return !window->toast().isEmpty(); }, 30s));
    EXPECT_EQ(window->toast(), "User created");
    return used;
  }

  // The shown one: a closed dialog may still wait for its deletion.
  QWidget* shown(const char* name) {
    for (QWidget* w : window->findChildren<QWidget*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }

  bool listed(UsersView* view, const QString& display) {
    // The list is absent until it has been loaded; no login counts as listed then.
    const auto& users = view->controller().current().users;
    return users && std::any_of(users->begin(), users->end(), [&](const DbUser& u) { return u.display() == display; });
  }
};

TEST_F(UsersViewTest, LoginsMadeThroughTheDialogLogInAndADropAsksFirst) {
  struct Case {
    const char* name;
    TestDbServer::Kind kind;
    DbEngine engine;
    QString suffix;  // the host part a MariaDB login shows
  };
  for (const Case& c : std::vector<Case>{{"postgres", TestDbServer::Kind::postgres, DbEngine::postgres, ""},
                                         {"mariadb", TestDbServer::Kind::mariadb, DbEngine::mariadb, "@%"}}) {
    // Declared before the session, so the session is destroyed before its server.
    TestDbServer server(c.kind, {});
    auto session = openAdminSession(server, c.engine);
    auto* view = window->put(new UsersView(*session));
    ASSERT_TRUE(waitUntil([&] { return view->controller().current().users.has_value(); }, 30s)) << c.name;
    EXPECT_EQ(window->findChild<QWidget*>("data-user-new")->isVisible(), true);

    const QString generated = createThroughDialog(view, "gen_user", std::nullopt);
    EXPECT_EQ(generated.size(), 24) << c.name;
    EXPECT_TRUE(server.canLogIn("gen_user", generated)) << c.name;
    // In C++ this is the five characters a\b'c. The quote ends a string in SQL, and the backslash
    // is by default an escape in MariaDB's strings but not in PostgreSQL's plain ones, so each
    // engine needs its own escaping.
    const QString tricky = "a\\b'c";
    // The blanks around the name are typed to see them trimmed.
    createThroughDialog(view, " tricky ", tricky);
    EXPECT_TRUE(server.canLogIn("tricky", tricky)) << c.name << ": the password is stored as typed";
    // This is the password with its backslash doubled, which is what would be stored if it were
    // escaped needlessly.
    EXPECT_FALSE(server.canLogIn("tricky", "a\\\\b'c")) << c.name;
    ASSERT_TRUE(waitUntil([&] { return listed(view, "tricky" + c.suffix); })) << c.name;

    // A superuser's delete is disabled; it carries the badge.
    const QString admin = server.adminUser() + (c.engine == DbEngine::postgres ? QString() : QString("@localhost"));
    auto* adminRow = view->findChild<QWidget*>("data-user-" + admin);
    // Only PostgreSQL is held to a row under this exact name; on MariaDB the loop below covers
    // whichever superusers are listed.
    if (c.engine == DbEngine::postgres) {
      ASSERT_NE(adminRow, nullptr) << c.name;
      EXPECT_FALSE(view->findChild<VoIconButton*>("data-user-drop-" + admin)->isEnabled()) << c.name;
    }
    for (const DbUser& u : *view->controller().current().users) {
      if (u.superuser) {
        EXPECT_FALSE(view->findChild<VoIconButton*>("data-user-drop-" + u.display())->isEnabled()) << c.name;
        // The disabled button is not the only guard: the controller, called directly, gives back a
        // value that stands for the refusal.
        EXPECT_TRUE(runTask(view->controller().drop(u)).has_value()) << c.name << ": never dropped";
      }
    }

    // Dropping asks; Cancel keeps the login, Delete drops it.
    const QString display = "tricky" + c.suffix;
    QTest::mouseClick(view->findChild<VoIconButton*>("data-user-drop-" + display), Qt::LeftButton);
    QCoreApplication::processEvents();
    QWidget* cancel = shown("confirm-cancel");
    ASSERT_NE(cancel, nullptr) << c.name;
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The dialog has to be gone before the next click on the view.
    waitUntil([&] { return window->route() == nullptr; });
    EXPECT_TRUE(server.canLogIn("tricky", tricky)) << c.name;
    QTest::mouseClick(view->findChild<VoIconButton*>("data-user-drop-" + display), Qt::LeftButton);
    QCoreApplication::processEvents();
    VoToasts::dismiss();
    ASSERT_NE(shown("confirm-ok"), nullptr) << c.name;
    QTest::mouseClick(shown("confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return window->toast() == "User deleted"; }, 30s)) << c.name;
    // The toast may come before the list is up to date, so the list has a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return !listed(view, display); })) << c.name;
    EXPECT_FALSE(server.canLogIn("tricky", tricky)) << c.name;
    const int count = int(view->controller().current().users->size());
    EXPECT_EQ(view->findChild<VoText*>("data-users-title")->text(), QString::number(count) + " users");
    // The view was built on the session, so it goes first.
    delete view;
    runTask(session->close());
  }
}

TEST_F(UsersViewTest, TheDialogShowsRequiredUnderBothFieldsAndPostgresHasNoHost) {
  TestDbServer server(TestDbServer::Kind::postgres, {});
  auto session = openAdminSession(server, DbEngine::postgres);
  auto* view = window->put(new UsersView(*session));
  QTest::mouseClick(view->findChild<VoButton*>("data-user-new"), Qt::LeftButton);
  QCoreApplication::processEvents();
  auto* dialog = window->findChild<NewUserDialog*>("data-user-dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->hostField(), nullptr);
  dialog->save();
  QCoreApplication::processEvents();
  // Counts the labels that are visible and read Required; a hidden message does not count.
  auto shownErrors = [&] {
    int n = 0;
    for (VoText* t : dialog->findChildren<VoText*>()) n += t->isVisible() && t->text() == "Required";
    return n;
  };
  EXPECT_EQ(shownErrors(), 2);
  QTest::keyClicks(dialog->nameField()->editor(), "x");
  EXPECT_EQ(shownErrors(), 1) << "typing clears only its own message";
  dialog->generate();
  EXPECT_EQ(shownErrors(), 1) << "Generate leaves the message until the next Save";
  const QString first = dialog->passwordField()->text();
  dialog->generate();
  EXPECT_NE(dialog->passwordField()->text(), first);
  // Closes the dialog before the session and the server of this test go.
  window->route()->dismiss();
}

TEST_F(UsersViewTest, TheStructureGridListsTheColumnsWithNullForAnAbsentDefault) {
  TestDbServer server(TestDbServer::Kind::mariadb, {});
  server.sql(
      "CREATE DATABASE shop; CREATE TABLE shop.items (id int AUTO_INCREMENT PRIMARY KEY, name varchar(20), "
      "qty int NOT NULL DEFAULT 3)");
  auto session = openAdminSession(server, DbEngine::mariadb);
  auto* view = window->put(new StructureView(*session, "shop", "items"));
  ASSERT_TRUE(waitUntil([&] { return view->controller().current().columns.has_value(); }, 30s));
  QCoreApplication::processEvents();
  QAbstractItemModel* m = view->grid()->model();
  // One grid row for each column of the table, with six properties across.
  ASSERT_EQ(m->rowCount(), 3);
  ASSERT_EQ(m->columnCount(), 6);
  EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Default");
  auto row = [&](int r) {
    QStringList cells;
    for (int c = 0; c < 6; ++c) cells << m->index(r, c).data().toString();
    return cells;
  };
  // Cells are compared as text: the missing default shows as NULL, while an empty key or extra
  // stays empty.
  EXPECT_EQ(row(0), (QStringList{"id", "int(11)", "NO", "PRI", "NULL", "auto_increment"}));
  EXPECT_EQ(row(2), (QStringList{"qty", "int(11)", "NO", "", "3", ""}));
  EXPECT_EQ(view->findChild<VoText*>("data-structure-count")->text(), "3");

  runTask(session->close());
  // A view made on a closed session has to come up with the error in place of the grid.
  auto* closed = window->put(new StructureView(*session, "shop", "items"));
  ASSERT_TRUE(waitUntil([&] { return closed->controller().current().error.has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(closed->findChild<VoText*>("data-structure-error")->text(), "closed");
  EXPECT_FALSE(closed->grid()->isVisible());
}

}  // namespace
}  // namespace quorindal::test
