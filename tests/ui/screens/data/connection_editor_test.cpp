// The connection editor: its rules without a window (defaults, the port that follows the engine
// until typed, validation, duplicates, tags, which changes clear a test result), and in a shown
// sheet over the real engine: Test against a real PostgreSQL (success, a refused password),
// through the sshd host (refused until its key is pinned, then through), and Save.
#include "db/db_client_factory.h"
#include "db/db_manager.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "support/test_db_server.h"
#include "ui/app/db_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/providers.h"
#include "ui/screens/data/connection_editor_controller.h"
#include "ui/screens/data/connection_editor_dialog.h"
#include "ui/shell/shell_window.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Fixed texts passed to validate(), so the rule tests can compare errors word for word whatever
// the locale.
const ConnectionEditorTexts kTexts{.required = "Required",
                                   .portRange = "Port range",
                                   .succeeded = "Connection succeeded",
                                   .failed = "Connection failed",
                                   .hostKeyUnknown = "Key never checked"};

// Enough for the rule tests, which validate forms but never open a connection.
DbSessionDeps noDeps() {
  return {.clients = dbClientFactory(Clock::system()), .tunnels = {}, .caBundlePath = {}, .caBundle = {}};
}

DbConnectionItemPtr saved(DbConnectionItem::Fields f, QString id = "c1") {
  return std::make_shared<const DbConnectionItem>(id, Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()), f);
}

// Runs validation with a fixed id generator, so a record carrying "new-id" is known to have been
// created rather than edited. On failure it gives nullopt, and the errors are left in the form's
// state.
std::optional<DbConnectionItemPtr> validated(ConnectionEditorController& c) {
  return c.validate(
      kTexts, [] { return QStringLiteral("new-id"); }, Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()));
}

TEST(ConnectionEditorRules, ANewFormStartsOnMySqlAndThePortFollowsTheEngineUntilTyped) {
  // The first argument is the record being edited and the second the one being duplicated; with
  // both null the form is blank.
  ConnectionEditorController form(nullptr, nullptr, "(copy)", noDeps());
  const ConnectionEditorState& s = form.current();
  EXPECT_EQ(s.engine, DbEngine::mysql);
  EXPECT_EQ(s.host, "127.0.0.1");
  EXPECT_EQ(s.port, "3306");
  EXPECT_TRUE(s.username.isEmpty() && s.password.isEmpty() && s.database.isEmpty() && s.tags.isEmpty());
  EXPECT_EQ(s.viaHostId, std::nullopt);
  EXPECT_FALSE(s.tls);
  form.setEngine(DbEngine::postgres);
  EXPECT_EQ(form.current().port, "5432");
  // From here the port belongs to the user: the next engine change would otherwise set it back to
  // 3306.
  form.setPort("6543");
  form.setEngine(DbEngine::mariadb);
  EXPECT_EQ(form.current().port, "6543");

  // An edited connection's port was not typed in this form: it follows.
  ConnectionEditorController edit(saved({.label = "pg", .engine = DbEngine::postgres, .port = 5433}), nullptr, "(copy)",
                                  noDeps());
  EXPECT_EQ(edit.current().port, "5433");
  // 5433 is not the PostgreSQL default, yet it is replaced, because what counts is whether the
  // port was typed here and not whether it differs from a default.
  edit.setEngine(DbEngine::mysql);
  EXPECT_EQ(edit.current().port, "3306");
}

TEST(ConnectionEditorRules, ValidationSetsEveryErrorAtOnceAndKeepsThePasswordAsTyped) {
  struct Case {
    QString port;
    bool passes;
  };
  // The valid range is 1 to 65535, tested at both ends and one step outside each; an empty port
  // fails too.
  for (const Case& c : std::vector<Case>{{"0", false}, {"65536", false}, {"", false}, {"1", true}, {"65535", true}}) {
    ConnectionEditorController form(nullptr, nullptr, "(copy)", noDeps());
    form.setLabel("db");
    form.setUsername("u");
    form.setPort(c.port);
    EXPECT_EQ(validated(form).has_value(), c.passes) << c.port.toStdString();
    EXPECT_EQ(form.current().portError.has_value(), !c.passes) << c.port.toStdString();
  }

  ConnectionEditorController form(nullptr, nullptr, "(copy)", noDeps());
  // Blanks count as empty, and the user name was never set, so three errors appear together. The
  // port still holds its default of 3306 and passes.
  form.setLabel("   ");
  form.setHost("  ");
  EXPECT_EQ(validated(form), std::nullopt);
  EXPECT_EQ(form.current().nameError, "Required");
  EXPECT_EQ(form.current().hostError, "Required");
  EXPECT_EQ(form.current().userError, "Required");
  EXPECT_EQ(form.current().portError, std::nullopt);
  form.setLabel(" Prod ");
  EXPECT_EQ(form.current().nameError, std::nullopt) << "typing clears only its own error";
  EXPECT_EQ(form.current().hostError, "Required");
  form.setHost(" db.example ");
  form.setUsername(" app ");
  // Spaces can be part of a password, so it alone keeps them, while the name, host and user are
  // trimmed. A blank database becomes no database at all.
  form.setPassword("  pass word  ");
  form.setDatabase("  ");
  const auto record = validated(form);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->id(), "new-id");
  EXPECT_EQ((*record)->label(), "Prod");
  EXPECT_EQ((*record)->host(), "db.example");
  EXPECT_EQ((*record)->username(), "app");
  EXPECT_EQ((*record)->password(), "  pass word  ");
  EXPECT_EQ((*record)->database(), std::nullopt);
}

TEST(ConnectionEditorRules, ADuplicateIsANewRecordAndAnEditKeepsItsId) {
  const auto prod =
      saved({.label = "Prod", .engine = DbEngine::postgres, .host = "h", .port = 5432, .username = "u", .tags = {"db"}},
            "prod-id");
  // The suffix is passed in by the caller and joined to the label with a space. The copy takes its
  // id from the generator, so saving it cannot overwrite "prod-id".
  ConnectionEditorController copy(nullptr, prod, "(copie)", noDeps());
  EXPECT_TRUE(copy.isNew());
  EXPECT_EQ(copy.current().label, "Prod (copie)");
  EXPECT_EQ((*validated(copy))->id(), "new-id");
  ConnectionEditorController edit(prod, nullptr, "(copy)", noDeps());
  EXPECT_EQ(edit.current().label, "Prod");
  EXPECT_EQ((*validated(edit))->id(), "prod-id");
  EXPECT_EQ((*validated(edit))->tags(), QStringList{"db"});

  // addTag() tells whether a tag was added: one already present and a blank one are refused, and "
  // ops " is stored trimmed.
  EXPECT_FALSE(edit.addTag("db"));
  EXPECT_FALSE(edit.addTag("   "));
  EXPECT_TRUE(edit.addTag(" ops "));
  EXPECT_EQ(edit.current().tags, (QStringList{"db", "ops"}));
  edit.removeTag("db");
  EXPECT_EQ(edit.current().tags, QStringList{"ops"});
}

// Drives the editor as a user would: open() shows the sheet, type() and fillPostgres() fill it,
// testMessage() presses Test and reads the answer. The window is new for each test, but the
// PostgreSQL server is started once and shared by the suite, so a test must not leave changes in
// it that another would notice.
class ConnectionEditorTest : public EngineWindowTest<ShellWindow> {
 protected:
  static void SetUpTestSuite() { server = new TestDbServer(TestDbServer::Kind::postgres, {}); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // The window goes first, so no widget is left using a session when the manager is disposed. The
  // state is still alive here because the base class is destroyed after this body.
  ~ConnectionEditorTest() override {
    window.reset();
    state().read(dbManagerProvider)->dispose();
  }

  // Opens the editor over the window; `result` gets the sheet's outcome.
  DbConnectionEditor* open(DbConnectionItemPtr item = {}) {
    host = window->put(new QWidget);
    // The coroutine takes its inputs as parameters, not captures: parameters are copied into its
    // frame, whereas captures would die with the temporary lambda at the end of this statement,
    // while the sheet is still open. The out pointer refers to a member, so the fixture must
    // outlive the task.
    [](QWidget* context, DbConnectionItemPtr base,
       std::optional<std::optional<DbConnectionItemPtr>>* out) -> QCoro::Task<void> {
      QCoro::Task<std::optional<DbConnectionItemPtr>> showing = openConnectionEditor(context, base);
      *out = co_await std::move(showing);
    }(host, std::move(item), &result);
    QCoreApplication::processEvents();
    return window->findChild<DbConnectionEditor*>("db-connection-editor");
  }

  // Replaces the field's content through key events, so the form sees it as typed; that matters
  // for the port, which then stops following the engine. A missing field fails the test but
  // returns only from this helper, and the caller goes on.
  void type(const char* field, const QString& text) {
    auto* f = window->findChild<VoTextField*>(field);
    ASSERT_NE(f, nullptr) << field;
    f->editor()->setFocus();
    QTest::keyClick(f->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f->editor(), Qt::Key_Delete);
    QTest::keyClicks(f->editor(), text);
  }

  void fillPostgres(const QString& password) {
    type("db-label", "orders");
    // The engine is set on the controller directly; the port typed next replaces that engine's
    // default with the one the server really listens on.
    window->findChild<DbConnectionEditor*>()->controller().setEngine(DbEngine::postgres);
    type("db-port", QString::number(server->port()));
    type("db-username", server->adminUser());
    type("db-password", password);
  }

  // Presses Test and returns the message shown once the state leaves running. It relies on the
  // click having set running before the wait begins; otherwise the wait would end at once on the
  // previous result.
  QString testMessage() {
    QTest::mouseClick(window->findChild<VoButton*>("db-test"), Qt::LeftButton);
    auto* editor = window->findChild<DbConnectionEditor*>();
    EXPECT_TRUE(waitUntil([&] { return editor->controller().current().test != ConnectionTestState::running; }, 60s));
    // Lets the label take over the final message before its text is read.
    QCoreApplication::processEvents();
    return window->findChild<VoText*>("db-test-message")->text();
  }

  static TestDbServer* server;
  QWidget* host = nullptr;
  // The outer optional stays empty until the sheet closes; the inner one tells whether it handed
  // back a record.
  std::optional<std::optional<DbConnectionItemPtr>> result;
};
TestDbServer* ConnectionEditorTest::server = nullptr;

TEST_F(ConnectionEditorTest, TestSaysSucceededOrTheServersRefusalAndSaveHandsBackTheRecord) {
  DbConnectionEditor* editor = open();
  ASSERT_NE(editor, nullptr);
  fillPostgres("wrong");
  const QString refused = testMessage();
  // 28P01 is PostgreSQL's code for an invalid password, so the connection did reach the server and
  // was refused there.
  EXPECT_TRUE(refused.startsWith("server: 28P01")) << refused.toStdString();
  EXPECT_EQ(editor->controller().current().test, ConnectionTestState::failed);

  // Tags: typed in their field, Enter adds one chip.
  ASSERT_NE(window->findChild<VoTextField*>("db-tag-input"), nullptr);
  ASSERT_TRUE(window->findChild<VoTextField*>("db-tag-input")->isVisible());
  // The surrounding spaces are dropped, as the chip's object name below shows.
  type("db-tag-input", " prod ");
  QTest::keyClick(window->findChild<VoTextField*>("db-tag-input")->editor(), Qt::Key_Return);
  EXPECT_NE(window->findChild<QWidget*>("db-tag-prod"), nullptr);

  // A new message fades in, unless motion is reduced; its text is the new one from the start.
  Vo moving = Vo::of(window.get());
  // Motion is switched on explicitly, so the fade can run whatever theme the fixture installed.
  moving.motion.reduced = false;
  VoThemeScope::install(window.get(), moving);
  auto* message = window->findChild<VoText*>("db-test-message");
  std::optional<bool> fadingIn;
  // The fade is sampled inside the change signal, at the first change that carries the success
  // message, since it could be over by the time testMessage() returns. The optional tells "never
  // seen" from "seen without a fade".
  QObject::connect(&editor->controller().state(), &NotifierSignals::changed, message, [&] {
    if (editor->controller().current().testMessage == QString("Connection succeeded") && !fadingIn) {
      fadingIn = voIsCrossFading(message) && message->text() == "Connection succeeded";
    }
  });
  type("db-password", server->adminPassword());
  EXPECT_EQ(testMessage(), "Connection succeeded");
  EXPECT_EQ(fadingIn, true);
  EXPECT_TRUE(waitUntil([&] { return !voIsCrossFading(message); }));
  // Changed after the successful test, so the saved record must carry TLS although the tested
  // connection did not use it.
  window->findChild<DbConnectionEditor*>()->controller().setTls(true);
  EXPECT_EQ(editor->controller().current().testMessage, "Connection succeeded") << "TLS keeps the result";
  EXPECT_TRUE(state().read(dbManagerProvider)->sessions().empty()) << "the test's session is its own";

  QTest::mouseClick(window->findChild<VoButton*>("db-save"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(result->has_value());
  // Three steps: the sheet's outcome, the record pointer in it, then the record.
  const DbConnectionItem& record = ***result;
  EXPECT_EQ(record.label(), "orders");
  EXPECT_EQ(record.engine(), DbEngine::postgres);
  EXPECT_EQ(record.port(), server->port());
  EXPECT_EQ(record.password(), server->adminPassword());
  EXPECT_TRUE(record.tls());
  EXPECT_EQ(record.tags(), QStringList{"prod"});
}

TEST_F(ConnectionEditorTest, ThroughAHostTheTestIsRefusedUntilItsKeyIsPinnedThenGoesThrough) {
  // The host is known but its key is not pinned yet, which is what the first test must stumble on.
  const QString viaId = addServerHost("bastion");
  DbConnectionEditor* editor = open();
  ASSERT_NE(editor, nullptr);
  fillPostgres(server->adminPassword());
  editor->controller().setViaHost(viaId);
  const QString refused = testMessage();
  EXPECT_TRUE(refused.startsWith("Key never checked") || refused.contains("The SSH host's key was never checked"))
      << refused.toStdString();
  EXPECT_TRUE(refused.contains("tunnel: host_key_unknown")) << refused.toStdString();

  // Nothing in the form changes between the two tests, so the pinned key alone makes the second
  // one pass.
  trustServerKey();
  EXPECT_EQ(testMessage(), "Connection succeeded");
  // The engine is already PostgreSQL: setting it clears the result even when the value stays the
  // same.
  editor->controller().setEngine(DbEngine::postgres);
  EXPECT_EQ(editor->controller().current().testMessage, std::nullopt) << "the engine change clears the result";
}

TEST_F(ConnectionEditorTest, TheCaBundleIsThisComputersSettingTrustedByTheTestAndTheSessions) {
  // A server of this test's own, since the suite's shared one is started without TLS.
  TestDbServer tlsServer(TestDbServer::Kind::postgres, {.tls = true});
  EXPECT_EQ(state().read(deviceSettingsProvider)->settings().dbCaBundle, std::nullopt);
  DbConnectionEditor* editor = open();
  ASSERT_NE(editor, nullptr);
  type("db-label", "tls");
  editor->controller().setEngine(DbEngine::postgres);
  type("db-port", QString::number(tlsServer.port()));
  type("db-username", tlsServer.adminUser());
  type("db-password", tlsServer.adminPassword());
  auto* ca = window->findChild<VoTextField*>("db-ca-bundle");
  // The bundle field shows only while TLS is on.
  EXPECT_FALSE(ca->isVisible());
  editor->controller().setTls(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(ca->isVisible());
  const QString refused = testMessage();
  // The refusal comes while connecting, before the server could answer about the login, hence
  // "network" and not "server".
  EXPECT_TRUE(refused.startsWith("network"))
      << "the system's authorities do not know the test CA: " << refused.toStdString();
  type("db-ca-bundle", tlsServer.certificates().caPath);
  EXPECT_EQ(testMessage(), "Connection succeeded");

  QTest::mouseClick(window->findChild<VoButton*>("db-save"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  // The record arrives through the sheet's result and the bundle path through the device settings,
  // so each is waited for separately.
  ASSERT_TRUE(waitUntil(
      [&] { return state().read(deviceSettingsProvider)->settings().dbCaBundle == tlsServer.certificates().caPath; }));
  // No bundle is passed here: the manager's session can reach ready only by using the saved
  // setting.
  DbSession* session = state().read(dbManagerProvider)->sessionFor(**result);
  runTask(session->open(), 60s);
  EXPECT_EQ(session->state(), DbSessionState::ready) << session->error().value_or("").toStdString();
  // Closed here because the TLS server is a local that stops when this body ends, before the
  // fixture's destructor disposes the manager.
  runTask(state().read(dbManagerProvider)->closeSession((*result)->get()->id()));
}

}  // namespace
}  // namespace quorindal::test
